#include "gui/letters/student_letters_window.h"

#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "gui/calendar/date_picker.h"
#include "gui/letters/letter_commands.h"
#include "gui/letters/templates_window.h"
#include "gui/ui/first_rows.h"
#include "gui/ui/keyboard.h"
#include "gui/ui/message.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace letters {

namespace {

const QString kBadDate = QStringLiteral("تاريخ الخطابات غير صحيح: اكتبه بالصيغة سنة/شهر/يوم "
                                        "مثل 1434/05/07، أو اختره من التقويم، أو اتركه فارغًا");
const QString kRowMissing = QStringLiteral("صف الطالب غير موجود في قائمة التحليل");

} // namespace

const StudentLettersWindow::Configuration& StudentLettersWindow::configuration(
    StudentLetterKind kind)
{
    static const Configuration notices { StudentLetterKind::Notice,
        QStringLiteral("إشعار تأخر دراسي"), TemplateKind::Notice,
        QStringLiteral("جاري طباعة الإشعارات ...") };
    static const Configuration thanks { StudentLetterKind::Thanks,
        QStringLiteral("خطابات و شهادات شكر"), TemplateKind::Thanks,
        QStringLiteral("جاري طباعة الخطابات و الشهادات ...") };
    return kind == StudentLetterKind::Notice ? notices : thanks;
}

StudentLettersWindow::StudentLettersWindow(
    StudentLetterKind kind, db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
    , m_config(configuration(kind))
{
    setWindowTitle(m_config.caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);

    studentsList = new QListWidget(this);
    studentsList->setObjectName(QStringLiteral("studentsList"));
    studentsList->setSortingEnabled(false);
    studentsList->setSelectionMode(QAbstractItemView::SingleSelection);

    selectAllBox = new QCheckBox(QStringLiteral("تحديد الكل"), this);
    selectAllBox->setObjectName(QStringLiteral("selectAllBox"));
    tickedCountLabel = new QLabel(QStringLiteral("0"), this);
    tickedCountLabel->setObjectName(QStringLiteral("tickedCountLabel"));
    auto* ofLabel = new QLabel(QStringLiteral("من"), this);
    totalCountLabel = new QLabel(QStringLiteral("0"), this);
    totalCountLabel->setObjectName(QStringLiteral("totalCountLabel"));

    auto* dateCaption = new QLabel(QStringLiteral("تاريخ الخطابات"), this);
    letterDateBox = new QLineEdit(this);
    letterDateBox->setObjectName(QStringLiteral("letterDateBox"));
    letterDateBox->setMaxLength(10);
    // Digits and "/" only: the date is typed as yyyy/mm/dd or picked.
    letterDateBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9/]*")), letterDateBox));
    dateButton = new QPushButton(QStringLiteral("..."), this);
    dateButton->setObjectName(QStringLiteral("dateButton"));

    auto* templateCaption = new QLabel(QStringLiteral("اسم النموذج"), this);
    templateBox = new QLineEdit(this);
    templateBox->setObjectName(QStringLiteral("templateBox"));
    templateBox->setReadOnly(true);
    templateButton = new QPushButton(QStringLiteral("...."), this);
    templateButton->setObjectName(QStringLiteral("templateButton"));

    previewButton = new QPushButton(QStringLiteral("معاينة"), this);
    previewButton->setObjectName(QStringLiteral("previewButton"));
    printButton = new QPushButton(QStringLiteral("موافق"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    for (QPushButton* button : { previewButton, printButton })
        button->setMinimumSize(110, 34);
    for (QPushButton* button : { dateButton, templateButton })
        button->setFixedWidth(40);

    auto* counters = new QHBoxLayout;
    counters->addWidget(selectAllBox);
    counters->addStretch();
    counters->addWidget(tickedCountLabel);
    counters->addWidget(ofLabel);
    counters->addWidget(totalCountLabel);

    auto* fields = new QGridLayout;
    fields->addWidget(dateCaption, 0, 0);
    fields->addWidget(letterDateBox, 0, 1);
    fields->addWidget(dateButton, 0, 2);
    fields->addWidget(templateCaption, 1, 0);
    fields->addWidget(templateBox, 1, 1);
    fields->addWidget(templateButton, 1, 2);
    fields->setColumnStretch(1, 1);

    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(previewButton);
    commands->addWidget(printButton);
    commands->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(studentsList, 1);
    outer->addLayout(counters);
    outer->addLayout(fields);
    outer->addLayout(commands);

    setTabOrder(studentsList, selectAllBox);
    setTabOrder(selectAllBox, letterDateBox);
    setTabOrder(letterDateBox, dateButton);
    setTabOrder(dateButton, templateBox);
    setTabOrder(templateBox, templateButton);
    setTabOrder(templateButton, previewButton);
    setTabOrder(previewButton, printButton);

    letterDateBox->installEventFilter(this);
    templateBox->installEventFilter(this);

    connect(selectAllBox, &QCheckBox::clicked, this, &StudentLettersWindow::selectAll);
    connect(studentsList, &QListWidget::itemChanged, this, &StudentLettersWindow::countTicked);
    connect(dateButton, &QPushButton::clicked, this, &StudentLettersWindow::pickDate);
    connect(templateButton, &QPushButton::clicked, this, &StudentLettersWindow::chooseTemplate);
    connect(previewButton, &QPushButton::clicked, this, &StudentLettersWindow::previewLetter);
    connect(printButton, &QPushButton::clicked, this, &StudentLettersWindow::printLetters);

    resize(480, 560);
    ui::centreOnScreen(this);
}

StudentLettersWindow::~StudentLettersWindow()
{
    // Also when the window goes without closing (the program ends).
    releaseAnalysisWindow();
}

void StudentLettersWindow::receiveStudents(StudentLettersWindow* window, QWidget* analysisWindow,
    const QString& stage, const analysis::ResultTable& students)
{
    window->m_analysisWindow = analysisWindow;
    if (analysisWindow)
        analysisWindow->setEnabled(false);
    window->show();
    window->m_students = students;
    QListWidget* list = window->studentsList;
    list->clear();
    {
        const QSignalBlocker quiet(list);
        // Item i stands for the result's row i, whatever its name says.
        for (int row = 0; row < students.rowCount(); ++row)
            addTickItem(list, students.text(row, analysis::Column::Name));
    }
    ui::showFirstRows(list);
    window->totalCountLabel->setText(QString::number(list->count()));
    window->tickedCountLabel->setText(QStringLiteral("0"));
    // Last: the letters read it when they are made and when the window closes.
    window->m_analysisStage = stage;
}

void StudentLettersWindow::receiveTemplate(const QString& name, const QString& path)
{
    templateBox->setText(name);
    m_templatePath = path;
}

void StudentLettersWindow::selectAll(bool ticked)
{
    tickAll(studentsList, ticked);
    countTicked();
}

void StudentLettersWindow::countTicked()
{
    tickedCountLabel->setText(QString::number(tickedStudents(studentsList).size()));
}

void StudentLettersWindow::pickDate()
{
    calendar::DatePicker::openFor(m_windows, this, calendar::DatePicker::intoBox(letterDateBox));
}

void StudentLettersWindow::chooseTemplate()
{
    TemplatesWindow::openFor(m_windows, this, m_config.templateKind,
        [this](const ChosenTemplate& chosen) { receiveTemplate(chosen.name, chosen.path); });
}

std::optional<QString> StudentLettersWindow::letterDate() const
{
    std::optional<QString> date = lettersDate(letterDateBox->text());
    if (!date)
        ui::msg(kBadDate, ui::MsgStyle::Info);
    return date;
}

LetterJobSetup StudentLettersWindow::jobSetup(AnalysisStage stage, const QString& date) const
{
    const SchoolValues school = SchoolValues::fromSession(m_session);
    // Item i of the list stands for the result's row i, whatever its name says.
    const LetterContent content = [kind = m_config.kind, stage, students = m_students, date,
                                      school](const TickedStudent& student) {
        return studentLetter(kind, stage, students, student.listRow, date, school);
    };
    return { m_templatePath, schoolLogo(m_session), content, kRowMissing, {} };
}

void StudentLettersWindow::previewLetter()
{
    const std::optional<AnalysisStage> stage = analysisStageOf(m_analysisStage);
    if (!stage)
        return;
    const QList<TickedStudent> ticked = tickedStudents(studentsList);
    if (!enoughTicked(LetterCommand::Preview, ticked.size()) || !templateChosen(m_templatePath))
        return;
    if (const std::optional<QString> date = letterDate())
        letters::previewLetter(jobSetup(*stage, *date), ticked.first());
}

void StudentLettersWindow::printLetters()
{
    const std::optional<AnalysisStage> stage = analysisStageOf(m_analysisStage);
    if (!stage)
        return;
    const QList<TickedStudent> ticked = tickedStudents(studentsList);
    if (!enoughTicked(LetterCommand::Print, ticked.size()) || !templateChosen(m_templatePath))
        return;
    if (const std::optional<QString> date = letterDate())
        letters::printLetters(m_windows, this, m_config.progressCaption, jobSetup(*stage, *date),
            ticked, studentsList->count());
}

void StudentLettersWindow::releaseAnalysisWindow()
{
    if (analysisStageOf(m_analysisStage) && m_analysisWindow)
        m_analysisWindow->setEnabled(true);
    m_analysisWindow.clear();
}

void StudentLettersWindow::closeEvent(QCloseEvent* event)
{
    releaseAnalysisWindow();
    QWidget::closeEvent(event);
    // The close box unloads the window; the next hand-off loads it again.
    if (forgetSelf())
        deleteLater();
}

bool StudentLettersWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            ui::switchKeyboardLayout(QStringLiteral("a"));
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    }
    return QWidget::eventFilter(watched, event);
}

NoticesWindow::NoticesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : StudentLettersWindow(StudentLetterKind::Notice, session, windows, parent)
{
}

bool NoticesWindow::forgetSelf()
{
    if (m_windows.find<NoticesWindow>() != this)
        return false;
    m_windows.forget(this);
    return true;
}

ThanksLettersWindow::ThanksLettersWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : StudentLettersWindow(StudentLetterKind::Thanks, session, windows, parent)
{
}

bool ThanksLettersWindow::forgetSelf()
{
    if (m_windows.find<ThanksLettersWindow>() != this)
        return false;
    m_windows.forget(this);
    return true;
}

} // namespace letters
