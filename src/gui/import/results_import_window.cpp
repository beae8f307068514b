#include "import/results_import_window.h"

#include "app/application.h"
#include "db/session.h"
#include "import/document_picker.h"
#include "ui/progress_scope.h"
#include "import/results_period.h"
#include "platform/sheet/workbook.h"
#include "ui/message.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* namedLabel(QLabel** array, int index, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("Label1_%1").arg(index));
    label->setWordWrap(true);
    array[index] = label;
    return label;
}

const QString kWrongCode = QStringLiteral("ربما كتبت رمز خطأ");

} // namespace

ResultsImportWindow::ResultsImportWindow(db::Session& session, ui::WindowRegistry& windows,
    imports::ResultsLayout::Stage stage,
    const QString& caption, const QStringList& periods, const QString& instructions,
    QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
    , m_stage(stage)
{
    setWindowTitle(caption);
    setLayoutDirection(Qt::RightToLeft);

    Combo4[0] = addressBox(QStringLiteral("Combo4_0"), periods, periods.value(0));
    Combo4[0]->setMinimumWidth(300);
    Command2 = new QPushButton(QStringLiteral("حذف النتائج الخاصة بالفترة السابقة"));
    Command2->setObjectName(QStringLiteral("Command2"));
    const auto picker = imports::makeDocumentPicker();
    Command5[0] = picker.button;
    Label2[0] = picker.pathLabel;
    Command1 = new QPushButton(QStringLiteral("إبدأ بجلب البيانات"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setMinimumWidth(200);
    Frame2 = new QGroupBox(QStringLiteral("   بيانات خاصة بالطالب   "));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame1 = new QGroupBox(QStringLiteral("    بيانات خاصة بالنتيجة   "));
    Frame1->setObjectName(QStringLiteral("Frame1"));

    namedLabel(
        Label1, 8, QStringLiteral("أولاً : اختر الفترة أو  احذف النتائج السابقة لعمل دراسة جديدة"));
    namedLabel(Label1, 23,
        QStringLiteral("ثانياً : اختر مستند إكسل ثم قم بالخطوات التالية ( كرر ذلك لكل فصل )"));
    namedLabel(Label1, 25, instructions)->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    namedLabel(Label1, 18, QStringLiteral("ثالثاً : حدد موقع البيانات على مستند الاكسل"));
    namedLabel(Label1, 19,
        QStringLiteral(
            "لا تقم بتغيير هذه الاعدادات فهي متناسبة مع مستند الاكسل الصادر من نظام (نور)"))
        ->setStyleSheet(QStringLiteral("color: #b00000;"));
    namedLabel(Label1, 22, QStringLiteral("رابعاً :  استيراد البيانات  ( كرر ذلك لكل فصل )"));
    namedLabel(Label1, 20, QStringLiteral("يجب استيراد بيانات الطلاب قبل استيراد النتائج"))
        ->setStyleSheet(QStringLiteral("color: #b00000;"));
    namedLabel(Label1, 21, QStringLiteral("الطالب الغير مسجل في البرنامج لن يتم استيراد نتيجته"))
        ->setStyleSheet(QStringLiteral("color: #b00000;"));
    for (int step : { 8, 23, 18, 22 }) {
        QFont bold = Label1[step]->font();
        bold.setBold(true);
        Label1[step]->setFont(bold);
    }

    connect(Command1, &QPushButton::clicked, this, &ResultsImportWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ResultsImportWindow::Command2_Click);
    connect(Command5[0], &QPushButton::clicked, this, &ResultsImportWindow::Command5_Click);
}

QComboBox* ResultsImportWindow::addressBox(
    const QString& name, const QStringList& list, const QString& text)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(list);
    box->setEditText(text);
    return box;
}

QGridLayout* ResultsImportWindow::resultSlotsGrid(const QString& gradeCaption)
{
    auto* results = new QGridLayout;
    for (int i = 0; i < Combo1.size(); ++i) {
        Combo1[i]->setFixedWidth(90);
        Combo2[i]->setFixedWidth(90);
        const int row = i / 2, column = (i % 2) * 4;
        results->addWidget(
            new QLabel(QStringLiteral("%1 - اسم المادة الدراسية").arg(i + 1)), row, column);
        results->addWidget(Combo1[i], row, column + 1);
        results->addWidget(new QLabel(gradeCaption), row, column + 2);
        results->addWidget(Combo2[i], row, column + 3);
    }
    results->setColumnMinimumWidth(3, 110);
    return results;
}

imports::ResultsLayout ResultsImportWindow::resultsLayout() const
{
    imports::ResultsLayout layout;
    layout.stage = m_stage;
    for (QComboBox* box : Combo3)
        layout.studentCells << box->currentText();
    for (int i = 0; i < Combo1.size(); ++i)
        layout.resultSlots << imports::ResultSlot { Combo1[i]->currentText(),
            Combo2[i]->currentText() };
    return layout;
}

void ResultsImportWindow::finishLayout(QLayout* studentCells, QLayout* resultCells)
{
    Frame2->setLayout(studentCells);
    Frame1->setLayout(resultCells);

    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(Combo4[0], 1);
    periodRow->addWidget(Command2);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(Command5[0]);
    pickRow->addWidget(Label2[0], 1);
    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame2, 0, Qt::AlignTop);
    frames->addWidget(Frame1, 1);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(Command1);
    importRow->addStretch(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1[8]);
    layout->addLayout(periodRow);
    layout->addWidget(Label1[23]);
    layout->addLayout(pickRow);
    layout->addWidget(Label1[25]);
    layout->addWidget(Label1[18]);
    layout->addWidget(Label1[19]);
    layout->addLayout(frames, 1);
    layout->addWidget(Label1[22]);
    layout->addLayout(importRow);
    layout->addWidget(Label1[20]);
    layout->addWidget(Label1[21]);

    applyLoadedPeriod();
    resize(sizeHint());
    ui::centreOnScreen(this);
}

void ResultsImportWindow::applyLoadedPeriod()
{
    const QString period = imports::loadedPeriod(m_session);
    if (period.isEmpty()) {
        Combo4[0]->setEnabled(true);
        return;
    }
    Combo4[0]->setEditText(period);
    Combo4[0]->setEnabled(false);
}

void ResultsImportWindow::Command5_Click()
{
    imports::pickDocument(this, Label2[0]);
}

void ResultsImportWindow::Command1_Click()
{
    if (!imports::documentChosen(Label2[0]))
        return;
    try {
        m_session.rs_student.reopen(m_session.db_conn, QStringLiteral("select * from student"));
    } catch (const db::DbError&) {
        ui::msg(kWrongCode);
        return;
    }
    if (m_session.rs_student.recordCount() == 0) {
        ui::msg(QStringLiteral(
            "لا يوجد بيانات للطلاب فضلاً قم باستيراد بيانات الطلاب ثم استيراد نتائجهم"));
        return;
    }
    const QString period = Combo4[0]->currentText();
    if (period.isEmpty()) {
        ui::msg(QStringLiteral("يرجى إدخال عنوان للفترة بشكل صحيح"));
        Combo4[0]->setFocus();
        return;
    }
    // The document is read whole before anything changes, so that a damaged
    // file or one that is no workbook leaves the period and the results as
    // they were.
    std::optional<platform::sheet::Workbook> workbook;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        workbook.emplace(platform::sheet::Workbook::open(Label2[0]->text()));
        QApplication::restoreOverrideCursor();
    } catch (const platform::sheet::SheetError& e) {
        QApplication::restoreOverrideCursor();
        ui::msg(e.message());
        return;
    }

    ui::msg(QStringLiteral("سوف يتم إضافة النتائج التي تم اختيارها للفترة : ") + period);
    ui::ProgressScope progress(m_windows, this, QStringLiteral("استيراد النتائج"));
    imports::ResultsOutcome outcome;
    try {
        imports::setLoadedPeriod(m_session, period);
        Combo4[0]->setEnabled(false);
        outcome = imports::importResults(
            m_session.db_conn, *workbook, resultsLayout(), progress.callback());
    } catch (const std::exception&) {
        // A box that holds no address, or a row the database refuses: the
        // rows added so far stay.
        ui::msg(kWrongCode);
        progress.finish();
        return;
    }
    if (!outcome.unmatched.isEmpty())
        ui::msg(outcome.unmatched);
    progress.finish();
    ui::msg(QStringLiteral("تم الاستيراد بنجاح\r\n عدد النتائج في المستند : %1\r\nتم استيراد : %2")
                .arg(outcome.sheetCount)
                .arg(outcome.studentsGiven));
}

void ResultsImportWindow::Command2_Click()
{
    if (ui::msg(QStringLiteral("هل تريد حذف بيانات الفترة السابقة"), ui::MsgStyle::YesNo)
        != ui::MsgAnswer::Yes)
        return;
    {
        ui::ProgressScope progress(
            m_windows, this, QStringLiteral("جاري حذف نتائج الفترة السابقة"));
        try {
            imports::deletePeriod(m_session, progress.callback());
        } catch (const db::DbError& e) {
            progress.finish();
            applyLoadedPeriod();
            ui::msg(e.message());
            return;
        }
        Combo4[0]->setEditText(QString());
        Combo4[0]->setEnabled(true);
    }
    ui::msg(QStringLiteral("تم حذف النتائج الخاصة بالفترة السابقة بنجاح"));
}

void ResultsImportWindow::closeEvent(QCloseEvent* event)
{
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}
