#include "analysis/analysis_window.h"

#include "ui/wheel_scroll.h"

#include "analysis/flex_grid.h"
#include "analysis/ranking.h"
#include "analysis/subjects_analysis.h"
#include "analysis/subjects_chart.h"
#include "analysis/weak_students.h"
#include "app/application.h"
#include "db/session.h"
#include "reports/analysis_exports.h"
#include "ui/message.h"
#include "ui/window_registry.h"
#include "users/check_right.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

using analysis::FlexGrid;

namespace {

const QString kNoData = QStringLiteral("لا يوجد بيانات");

QFrame* frame(const QString& name)
{
    auto* f = new QFrame;
    f->setObjectName(name);
    // Tab pages keep their place while hidden: the grids of every tab lie
    // at the same spot, as the wheel paging expects.
    QSizePolicy policy = f->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    f->setSizePolicy(policy);
    return f;
}

// The window's fonts: "GE SS Two Light" for the tab strips and the commands,
// Tahoma for everything else, all in the light or normal weight, never bold;
// where a family is missing the program's Arabic font stands in.
QFont windowFont(const QString& family, qreal points, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setFamilies(QStringList { family } + QApplication::font().families());
    f.setPointSizeF(points);
    f.setWeight(weight);
    f.setItalic(false);
    return f;
}

QFont bodyFont()
{
    return windowFont(QStringLiteral("Tahoma"), 9.75, QFont::Normal);
}

QLabel* titleLabel()
{
    auto* l = new QLabel;
    l->setAlignment(Qt::AlignCenter);
    // Room for the two lines of a title even while it is empty.
    l->setMinimumHeight(2 * QFontMetrics(bodyFont()).lineSpacing() + 6);
    return l;
}

} // namespace

AnalysisWindow::AnalysisWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("سنبراق ( متوسط - ثانوي )"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(bodyFont());
    buildControls();
    resize(1100, 680);
    ui::centreOnScreen(this);

    MSFlexGrid1->clearGrid();
    MSFlexGrid2->clearGrid();
    MSFlexGrid3->clearGrid();
    MSChart1->clearChart();
    Combo1[0]->clear();
    Combo1[1]->clear();
    fillClasses();
    if (Combo1[0]->count() > 0)
        selectItem(0, 0);
    // A wheel turn over the window pages the grid under the pointer (MouseWheel).
    ui::wheel_hook(this);
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::buildControls()
{
    auto label = [this](int index, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QStringLiteral("Label1_%1").arg(index));
        Label1[index] = l;
        return l;
    };
    auto combo = [this](int index, const QStringList& items) {
        auto* c = new QComboBox;
        c->setObjectName(QStringLiteral("Combo1_%1").arg(index));
        c->setEditable(false);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setMinimumWidth(120);
        c->addItems(items);
        c->installEventFilter(this);
        connect(c, &QComboBox::activated, this, [this, index](int) { Combo1_Click(index); });
        Combo1[index] = c;
        return c;
    };
    auto command = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setFont(windowFont(QStringLiteral("GE SS Two Light"), 14.25, QFont::Light));
        return b;
    };
    auto grid = [](const QString& name) {
        auto* g = new FlexGrid;
        g->setObjectName(name);
        return g;
    };

    // Top bar, shared by the three tabs.
    TabStrip1 = new QTabBar;
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("التأخر الدراسي"));
    TabStrip1->addTab(QStringLiteral("مواد الضعف و مواد التفوق"));
    TabStrip1->addTab(QStringLiteral("الطلاب حسب الترتيب و التقدير"));
    TabStrip1->setExpanding(false);
    TabStrip1->setFont(windowFont(QStringLiteral("GE SS Two Light"), 9.75, QFont::Light));

    Picture1 = new QWidget;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(18);
    auto* bar = new QHBoxLayout(Picture1);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(label(16, QStringLiteral("الصف")));
    bar->addWidget(combo(0, {}));
    bar->addSpacing(16);
    bar->addWidget(label(17, QStringLiteral("الفصل")));
    bar->addWidget(combo(1, {}));
    bar->addSpacing(24);
    bar->addWidget(ProgressBar1, 1);

    // Tab 1: weak students.
    Frame1[0] = frame(QStringLiteral("Frame1_0"));
    Command3 = command(QStringLiteral("Command3"), QStringLiteral("موافق"));
    Command4 = command(QStringLiteral("Command4"), QStringLiteral("تصدير"));
    Command10 = command(QStringLiteral("Command10"), QStringLiteral("تصدير مسودة"));
    Command5 = command(QStringLiteral("Command5"), QStringLiteral("إشعار ولي الأمر"));
    MSFlexGrid1 = grid(QStringLiteral("MSFlexGrid1"));
    {
        auto* row = new QHBoxLayout;
        row->addWidget(label(0, QStringLiteral("المادة")));
        row->addWidget(combo(2, {}));
        row->addSpacing(12);
        row->addWidget(label(1, QStringLiteral("مستوى الضعف")));
        row->addWidget(combo(3,
            { QStringLiteral("ضعيف"), QStringLiteral("مقبول"), QStringLiteral("ضعيف و مقبول") }));
        row->addSpacing(12);
        row->addWidget(Command3);
        row->addStretch(1);
        row->addWidget(Command4);
        row->addWidget(Command10);
        row->addWidget(Command5);
        auto* v = new QVBoxLayout(Frame1[0]);
        v->addLayout(row);
        v->addWidget(titleLabel());
        Label1[9] = static_cast<QLabel*>(v->itemAt(1)->widget());
        Label1[9]->setObjectName(QStringLiteral("Label1_9"));
        v->addWidget(MSFlexGrid1, 1);
    }

    // Tab 2: subjects, counts and chart.
    Frame1[1] = frame(QStringLiteral("Frame1_1"));
    Frame2 = new QFrame;
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    Frame3 = new QFrame;
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame4 = new QFrame;
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame5 = new QFrame;
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setFrameShape(QFrame::StyledPanel);
    Option1[0] = new QRadioButton(QStringLiteral("تجميع مواد الضعف و التفوق"));
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1] = new QRadioButton(QStringLiteral("كل تقدير منفصل"));
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    Option1[1]->setChecked(true);
    Command7 = command(QStringLiteral("Command7"), QStringLiteral("موافق"));
    Command1 = command(QStringLiteral("Command1"), QStringLiteral("تصدير"));
    Command6 = command(QStringLiteral("Command6"), QStringLiteral("تصدير"));
    {
        auto* levels = new QHBoxLayout(Frame3);
        levels->setContentsMargins(0, 0, 0, 0);
        levels->addWidget(label(2, QStringLiteral("مستوى الضعف")));
        levels->addWidget(combo(4, { QStringLiteral("ضعيف"), QStringLiteral("ضعيف و مقبول") }));
        levels->addSpacing(12);
        levels->addWidget(label(3, QStringLiteral("مستوى التفوق")));
        levels->addWidget(combo(5,
            { QStringLiteral("ممتاز"), QStringLiteral("ممتاز و جيد جداً"),
                QStringLiteral("ممتاز و جيد جداً و جيد") }));
        Frame3->setVisible(false);

        auto* settings = new QHBoxLayout(Frame2);
        settings->addWidget(Option1[0]);
        settings->addWidget(Option1[1]);
        settings->addWidget(Frame3);
        settings->addStretch(1);
        settings->addWidget(Command7);
        settings->addWidget(Command1);

        auto* chartBox = new QHBoxLayout(Frame5);
        chartBox->addWidget(label(8, QStringLiteral("نوع الرسم البياني")));
        chartBox->addWidget(combo(8, analysis::SubjectsChart::typeCaptions()));
        chartBox->addWidget(Command6);

        TabStrip2 = new QTabBar;
        TabStrip2->setObjectName(QStringLiteral("TabStrip2"));
        TabStrip2->addTab(QStringLiteral("العدد و النسبة"));
        TabStrip2->addTab(QStringLiteral("الرسم البياني"));
        TabStrip2->setExpanding(false);
        TabStrip2->setFont(TabStrip1->font());
        Frame6[0] = frame(QStringLiteral("Frame6_0"));
        Frame6[1] = frame(QStringLiteral("Frame6_1"));
        MSFlexGrid2 = grid(QStringLiteral("MSFlexGrid2"));
        MSChart1 = new analysis::SubjectsChart;
        MSChart1->setObjectName(QStringLiteral("MSChart1"));
        auto* countsPage = new QVBoxLayout(Frame6[0]);
        countsPage->setContentsMargins(0, 0, 0, 0);
        Label1[11] = titleLabel();
        Label1[11]->setObjectName(QStringLiteral("Label1_11"));
        countsPage->addWidget(Label1[11]);
        countsPage->addWidget(MSFlexGrid2, 1);
        auto* chartPage = new QVBoxLayout(Frame6[1]);
        chartPage->setContentsMargins(0, 0, 0, 0);
        Label1[5] = titleLabel();
        Label1[5]->setObjectName(QStringLiteral("Label1_5"));
        // The one-line title of the chart report; never shown.
        Label1[6] = new QLabel;
        Label1[6]->setObjectName(QStringLiteral("Label1_6"));
        Label1[6]->setVisible(false);
        chartPage->addWidget(Label1[5]);
        chartPage->addWidget(Label1[6]);
        chartPage->addWidget(MSChart1, 1);
        auto* pages = new QGridLayout;
        pages->addWidget(Frame6[0], 0, 0);
        pages->addWidget(Frame6[1], 0, 0);
        Frame6[1]->setVisible(false);
        auto* results = new QVBoxLayout(Frame4);
        results->setContentsMargins(0, 0, 0, 0);
        results->addWidget(TabStrip2);
        results->addLayout(pages, 1);

        auto* top = new QHBoxLayout;
        top->addWidget(Frame2, 1);
        top->addWidget(Frame5);
        auto* v = new QVBoxLayout(Frame1[1]);
        v->addLayout(top);
        v->addWidget(Frame4, 1);
    }

    // Tab 3: ranking.
    Frame1[2] = frame(QStringLiteral("Frame1_2"));
    Command2 = command(QStringLiteral("Command2"), QStringLiteral("موافق"));
    Command8 = command(QStringLiteral("Command8"), QStringLiteral("تصدير"));
    Command9 = command(QStringLiteral("Command9"), QStringLiteral("خطابات و شهادات شكر"));
    MSFlexGrid3 = grid(QStringLiteral("MSFlexGrid3"));
    {
        auto* row = new QHBoxLayout;
        row->addWidget(label(4, QStringLiteral("ترتيب الطلاب")));
        row->addWidget(
            combo(6, { QStringLiteral("الترتيب على الصف"), QStringLiteral("الترتيب على الفصل") }));
        row->addSpacing(12);
        row->addWidget(label(7, QStringLiteral("العدد")));
        row->addWidget(combo(7,
            { QStringLiteral("الكل"), QStringLiteral("العشرة الأوائل"),
                QStringLiteral("الخمسة الأوائل"), QStringLiteral("الثلاثة الأوائل") }));
        row->addSpacing(12);
        row->addWidget(Command2);
        row->addStretch(1);
        row->addWidget(Command8);
        row->addWidget(Command9);
        auto* v = new QVBoxLayout(Frame1[2]);
        v->addLayout(row);
        Label1[10] = titleLabel();
        Label1[10]->setObjectName(QStringLiteral("Label1_10"));
        v->addWidget(Label1[10]);
        v->addWidget(MSFlexGrid3, 1);
    }

    auto* frames = new QGridLayout;
    for (QFrame* f : Frame1)
        frames->addWidget(f, 0, 0);
    Frame1[1]->setVisible(false);
    Frame1[2]->setVisible(false);
    Frame1[1]->setEnabled(false);
    Frame1[2]->setEnabled(false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(TabStrip1);
    main->addWidget(Picture1);
    main->addLayout(frames, 1);

    // Any change of tab, by the mouse or by the arrow keys, shows its frame.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int) { TabStrip1_Click(); });
    connect(TabStrip2, &QTabBar::currentChanged, this, [this](int) { TabStrip2_Click(); });
    connect(Option1[0], &QRadioButton::clicked, this, [this] { Option1_Click(0); });
    connect(Option1[1], &QRadioButton::clicked, this, [this] { Option1_Click(1); });
    connect(Command3, &QPushButton::clicked, this, &AnalysisWindow::Command3_Click);
    connect(Command7, &QPushButton::clicked, this, &AnalysisWindow::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &AnalysisWindow::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &AnalysisWindow::Command4_Click);
    connect(Command10, &QPushButton::clicked, this, &AnalysisWindow::Command10_Click);
    connect(Command5, &QPushButton::clicked, this, &AnalysisWindow::Command5_Click);
    connect(Command1, &QPushButton::clicked, this, &AnalysisWindow::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &AnalysisWindow::Command6_Click);
    connect(Command8, &QPushButton::clicked, this, &AnalysisWindow::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &AnalysisWindow::Command9_Click);
}

void AnalysisWindow::fillClasses()
{
    try {
        const auto rows = m_session.db_conn
                              .query(QStringLiteral("SELECT DISTINCT s_class FROM student "
                                                    "ORDER BY s_class COLLATE ar"))
                              .rows;
        for (const auto& r : rows)
            if (!r.at(0).isNull())
                Combo1[0]->addItem(r.at(0).toString());
    } catch (const db::DbError&) {
        // An unreadable database leaves the class list empty; the window still opens.
    }
}

void AnalysisWindow::fillSections()
{
    Combo1[1]->clear();
    try {
        const auto rows = m_session.db_conn
                              .query(QStringLiteral("SELECT DISTINCT s_section FROM student "
                                                    "WHERE s_class = ? "
                                                    "ORDER BY s_section COLLATE ar"),
                                  { Combo1[0]->currentText() })
                              .rows;
        if (!rows.isEmpty())
            Combo1[1]->addItem(analysis::kAll);
        for (const auto& r : rows)
            if (!r.at(0).isNull())
                Combo1[1]->addItem(r.at(0).toString());
    } catch (const db::DbError&) {
        // A failed list stays empty; the analyses then ask for a section.
    }
    if (Combo1[1]->count() > 0)
        selectItem(1, 0);
}

void AnalysisWindow::fillSubjects()
{
    Combo1[2]->clear();
    try {
        const auto rows = m_session.db_conn
                              .query(QStringLiteral("SELECT DISTINCT subject_nam FROM "
                                                    "student_results WHERE s_class = ? "
                                                    "ORDER BY subject_nam COLLATE ar"),
                                  { Combo1[0]->currentText() })
                              .rows;
        if (!rows.isEmpty())
            Combo1[2]->addItem(analysis::kAll);
        for (const auto& r : rows)
            if (!r.at(0).isNull())
                Combo1[2]->addItem(r.at(0).toString());
    } catch (const db::DbError&) {
        // A failed list stays empty; the weak-students analysis then asks for a subject.
    }
    if (Combo1[2]->count() > 0)
        selectItem(2, 0);
}

void AnalysisWindow::selectItem(int index, int item)
{
    Combo1[index]->setCurrentIndex(item);
    Combo1_Click(index);
}

void AnalysisWindow::Combo1_Click(int index)
{
    switch (index) {
    case 0:
        fillSections();
        clearTab1();
        clearTab2();
        clearTab3();
        fillSubjects();
        break;
    case 1:
        clearTab1();
        clearTab2();
        clearTab3();
        break;
    case 2:
        clearTab1();
        // The draft lists each student's weak subjects from the subject
        // columns, which only the all-subjects layout has.
        Command10->setEnabled(Combo1[2]->currentText() == analysis::kAll);
        break;
    case 3:
        clearTab1();
        break;
    case 4:
    case 5:
        clearTab2();
        break;
    case 6:
    case 7:
        clearTab3();
        break;
    case 8:
        MSChart1->setChartTypeByCaption(Combo1[8]->currentText());
        break;
    default:
        break;
    }
}

void AnalysisWindow::clearTab1()
{
    Label1[9]->setText(QString());
    MSFlexGrid1->clearGrid();
}

void AnalysisWindow::clearTab2()
{
    Label1[5]->setText(QString());
    Label1[6]->setText(QString());
    Label1[11]->setText(QString());
    MSFlexGrid2->clearGrid();
    MSChart1->clearChart();
}

void AnalysisWindow::clearTab3()
{
    Label1[10]->setText(QString());
    MSFlexGrid3->clearGrid();
}

void AnalysisWindow::Option1_Click(int index)
{
    Q_UNUSED(index);
    Label1[5]->setText(QString());
    Label1[6]->setText(QString());
    Label1[11]->setText(QString());
    MSFlexGrid2->clearGrid();
    MSChart1->clearChart();
    Frame3->setVisible(Option1[0]->isChecked());
}

void AnalysisWindow::TabStrip1_Click()
{
    const int k = TabStrip1->currentIndex();
    for (QFrame* f : Frame1) {
        f->setEnabled(false);
        f->setVisible(false);
    }
    Frame1[k]->setEnabled(true);
    Frame1[k]->setVisible(true);
}

void AnalysisWindow::TabStrip2_Click()
{
    const int k = TabStrip2->currentIndex();
    for (QFrame* f : Frame6) {
        f->setEnabled(false);
        f->setVisible(false);
    }
    Frame6[k]->setEnabled(true);
    Frame6[k]->setVisible(true);
}

void AnalysisWindow::setProgress(int value, int maximum)
{
    ProgressBar1->setMaximum(std::max(maximum, 1));
    ProgressBar1->setValue(value);
}

void AnalysisWindow::Command3_Click()
{
    analysis::WeakStudentsChoice choice;
    choice.s_class = Combo1[0]->currentText();
    choice.section = Combo1[1]->currentText();
    choice.subject = Combo1[2]->currentText();
    choice.level = Combo1[3]->currentText();
    for (int i = 1; i < Combo1[2]->count(); ++i)
        choice.subjects << Combo1[2]->itemText(i);
    try {
        const auto result = analysis::WeakStudents::run(
            m_session, choice, [this](int v, int m) { setProgress(v, m); });
        if (!result)
            return;
        if (result->title)
            Label1[9]->setText(*result->title);
        MSFlexGrid1->showTable(result->table);
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
}

void AnalysisWindow::Command7_Click()
{
    analysis::SubjectsChoice choice;
    choice.s_class = Combo1[0]->currentText();
    choice.section = Combo1[1]->currentText();
    choice.aggregate = Option1[0]->isChecked();
    choice.weakLevel = Combo1[4]->currentText();
    choice.excelLevel = Combo1[5]->currentText();
    for (int i = 1; i < Combo1[2]->count(); ++i)
        choice.subjects << Combo1[2]->itemText(i);
    try {
        const auto result = analysis::SubjectsAnalysis::run(
            m_session, choice, [this](int v, int m) { setProgress(v, m); });
        if (!result)
            return;
        Label1[5]->setText(result->title);
        Label1[6]->setText(result->titleOneLine);
        Label1[11]->setText(result->title);
        MSFlexGrid2->showTable(result->table);
        MSChart1->setData(result->chart);
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
}

void AnalysisWindow::Command2_Click()
{
    analysis::RankingChoice choice;
    choice.s_class = Combo1[0]->currentText();
    choice.section = Combo1[1]->currentText();
    choice.basis = Combo1[6]->currentText();
    choice.howMany = Combo1[7]->currentText();
    try {
        const auto result = analysis::Ranking::run(
            m_session, choice, [this](int v, int m) { setProgress(v, m); });
        if (!result)
            return;
        Label1[10]->setText(result->title);
        MSFlexGrid3->showTable(result->table);
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
}

bool AnalysisWindow::exportAllowed(const FlexGrid* grid)
{
    if (!users::check_right(m_session, users::Right::Print, users::Refusal::PrintData))
        return false;
    if (grid->Rows() == 1) {
        ui::msg(kNoData);
        return false;
    }
    return true;
}

// The reports are built by the report writer from what the window shows; the
// letters windows the hand-offs lead to belong to the letters module, so
// here stand the checks they start with.
void AnalysisWindow::Command4_Click()
{
    reports::exportWeakStudents(*this, m_session);
}
void AnalysisWindow::Command10_Click()
{
    reports::exportWeakStudentsDraft(*this, m_session);
}
void AnalysisWindow::Command5_Click()
{
    exportAllowed(MSFlexGrid1);
}
void AnalysisWindow::Command1_Click()
{
    reports::exportSubjects(*this, m_session);
}
void AnalysisWindow::Command6_Click()
{
    reports::exportChart(*this, m_session);
}
void AnalysisWindow::Command8_Click()
{
    reports::exportRanking(*this, m_session);
}
void AnalysisWindow::Command9_Click()
{
    exportAllowed(MSFlexGrid3);
}

void AnalysisWindow::MouseWheel(int keys, int rotation, int x, int y)
{
    Q_UNUSED(keys);
    // Grids on hidden tabs keep their place (their frames retain their size),
    // but their inner layouts only follow when asked.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->layout()) {
            w->layout()->invalidate();
            w->layout()->activate();
        }
    }
    for (FlexGrid* grid : { MSFlexGrid1, MSFlexGrid2, MSFlexGrid3 }) {
        if (ui::is_over(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()), x, y))
            grid->pageScroll(rotation);
    }
}

bool AnalysisWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        Q_UNUSED(box);
        if (event->type() == QEvent::KeyPress) {
            // Pick-only boxes: no typed character and no key changes the
            // shown text; only the keys that move the focus or open the list pass.
            const auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_F4:
                return false;
            case Qt::Key_Down:
            case Qt::Key_Up:
                return !(key->modifiers() & Qt::AltModifier);
            default:
                return true;
            }
        }
        if (event->type() == QEvent::Wheel)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AnalysisWindow::closeEvent(QCloseEvent* event)
{
    // The wheel goes back to the controls before the main window returns.
    ui::wheel_unhook(this);
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}
