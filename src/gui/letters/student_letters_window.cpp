/*
 * StudentLettersWindow prints notices or thanks letters for students handed over from an analysis
 * window. NoticesWindow and ThanksLettersWindow fix the kind, and each removes itself from the
 * window registry when closed. receiveStudents disables the analysis window, lists the result's
 * names and records the stage last. The preview and print buttons then check the tick count, the
 * template and the letter date, build a LetterRunSetup whose content reads the stored result by
 * list row, and pass it to the panel. Closing or destroying the window enables the analysis window
 * again only when a hand-off has completed.
 */
#include "gui/letters/student_letters_window.h"

#include "core/calendar/letter_dates.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/people/students.h"
#include "gui/calendar/date_picker.h"
#include "gui/letters/letter_panel.h"
#include "gui/letters/templates_window.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/window_helpers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace letters {

namespace {

const QString kBadDate = QStringLiteral("تاريخ الخطابات غير صحيح: اكتبه بالصيغة سنة/شهر/يوم "
                                        "مثل 1434/05/07، أو اختره من التقويم، أو اتركه فارغًا");
const QString kRowMissing = QStringLiteral("صف الطالب غير موجود في قائمة التحليل");

} // namespace

// Returned by reference to function-local statics, so the reference stays valid for the whole
// program; any kind other than Notice gets the thanks configuration.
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

    m_panel = new LetterPanel(windows, this);

    auto* dateCaption = new QLabel(QStringLiteral("تاريخ الخطابات"), this);
    m_letterDateBox = new QLineEdit(this);
    m_letterDateBox->setObjectName(QStringLiteral("letterDateBox"));
    // Ten characters is the length of yyyy/mm/dd, as in 1434/05/07.
    m_letterDateBox->setMaxLength(10);
    // Digits and "/" only: the date is typed as yyyy/mm/dd or picked.
    m_letterDateBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9/]*")), m_letterDateBox));
    m_dateButton = new QPushButton(QStringLiteral("..."), this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setFixedWidth(40);

    auto* templateCaption = new QLabel(QStringLiteral("اسم النموذج"), this);
    // The lambda reads m_config at each click of the template button; the kind stays the one this
    // window was built with.
    m_template = new TemplateChoice(
        QStringLiteral("templateBox"), windows, this, [this] { return m_config.templateKind; });

    m_previewButton = new QPushButton(QStringLiteral("معاينة"), this);
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    m_printButton = new QPushButton(QStringLiteral("موافق"), this);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    for (QPushButton* button : { m_previewButton, m_printButton })
        button->setMinimumSize(110, 34);

    auto* fields = new QGridLayout;
    fields->addWidget(dateCaption, 0, 0);
    fields->addWidget(m_letterDateBox, 0, 1);
    fields->addWidget(m_dateButton, 0, 2);
    fields->addWidget(templateCaption, 1, 0);
    fields->addWidget(m_template->box(), 1, 1);
    fields->addWidget(m_template->button(), 1, 2);
    fields->setColumnStretch(1, 1);

    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(m_previewButton);
    commands->addWidget(m_printButton);
    commands->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_panel, 1);
    outer->addLayout(fields);
    outer->addLayout(commands);

    // The list and "تحديد الكل" come first, as the panel is made first.
    setTabOrder(m_letterDateBox, m_dateButton);
    setTabOrder(m_dateButton, m_template->box());
    setTabOrder(m_template->box(), m_template->button());
    setTabOrder(m_template->button(), m_previewButton);
    setTabOrder(m_previewButton, m_printButton);

    ui::watchEntryBox(m_letterDateBox);
    ui::watchEntryBox(m_template->box());

    connect(m_dateButton, &QPushButton::clicked, this, &StudentLettersWindow::pickDate);
    connect(m_previewButton, &QPushButton::clicked, this, &StudentLettersWindow::previewLetter);
    connect(m_printButton, &QPushButton::clicked, this, &StudentLettersWindow::printLetters);

    resize(480, 560);
    ui::centreOnScreen(this);
}

StudentLettersWindow::~StudentLettersWindow()
{
    // Also when the window goes without closing (the program ends).
    releaseAnalysisWindow();
}

void StudentLettersWindow::receiveStudents(StudentLettersWindow* window, QWidget* analysisWindow,
    std::optional<app::SchoolStage> stage, const analysis::ResultTable& students)
{
    // The analysis window stays disabled until releaseAnalysisWindow, which the close and the
    // destructor both call.
    window->m_analysisWindow = analysisWindow;
    if (analysisWindow)
        analysisWindow->setEnabled(false);
    // Above the analysis window that waits for it, whatever the desktop.
    ui::setOwner(window, analysisWindow);
    window->show();
    window->m_students = students;
    // Item i stands for the result's row i, whatever its name says.
    QList<people::ListedStudent> listed;
    // Only the name is given, so the items carry no key and no id is shown; the letter finds its
    // student by listRow instead.
    for (int row = 0; row < students.rowCount(); ++row)
        listed.append({ students.text(row, analysis::Column::Name), {} });
    window->m_panel->showStudents(listed);
    // Last: the letters read it when they are made and when the window closes.
    window->m_analysisStage = stage;
}

QString StudentLettersWindow::templatePath() const
{
    return m_template->path();
}

void StudentLettersWindow::receiveTemplate(const QString& name, const QString& path)
{
    m_template->receive(name, path);
}

void StudentLettersWindow::pickDate()
{
    calendar::DatePicker::openFor(m_windows, this, calendar::DatePicker::intoBox(m_letterDateBox));
}

std::optional<QString> StudentLettersWindow::letterDate() const
{
    // nullopt means lettersDate refused the text, and the user is told how to write it; an
    // accepted date goes into every letter of this command.
    std::optional<QString> date = calendar::lettersDate(m_letterDateBox->text());
    if (!date)
        ui::msg(kBadDate, ui::MsgStyle::Ok);
    return date;
}

LetterRunSetup StudentLettersWindow::jobSetup(app::SchoolStage stage, const QString& date) const
{
    // The settings, the result table and the date are captured by value, so the content keeps what
    // they held when this setup was built.
    const app::SchoolSettings school = m_session.settings();
    // Item i of the list stands for the result's row i, whatever its name says.
    const LetterContent content = [kind = m_config.kind, stage, students = m_students, date,
                                      school](const TickedStudent& student) {
        // listRow chooses the result row: ticking list row 4 fills the letter from result row 4.
        return studentLetter(kind, stage, students, student.listRow, date, school);
    };
    return { m_template->path(), schoolLogo(m_session), content, kRowMissing, {} };
}

void StudentLettersWindow::previewLetter()
{
    // No stage means no hand-off has completed, so the button does nothing and shows no message.
    if (!m_analysisStage)
        return;
    // The checks run in order (tick count, template, then date) and stop at the first failure, so
    // at most one message appears.
    if (!m_panel->enoughTicked(LetterCommand::Preview) || !m_template->chosen())
        return;
    if (const std::optional<QString> date = letterDate())
        m_panel->preview(jobSetup(*m_analysisStage, *date));
}

void StudentLettersWindow::printLetters()
{
    if (!m_analysisStage)
        return;
    // The same order as the preview, but a print needs at least one ticked student instead of
    // exactly one.
    if (!m_panel->enoughTicked(LetterCommand::Print) || !m_template->chosen())
        return;
    if (const std::optional<QString> date = letterDate())
        m_panel->print(m_config.progressCaption, jobSetup(*m_analysisStage, *date));
}

void StudentLettersWindow::releaseAnalysisWindow()
{
    // The analysis window is re-enabled only after a completed hand-off; the pointer is then
    // cleared, so a second call (a close, then destruction) does nothing.
    if (m_analysisStage && m_analysisWindow)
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

NoticesWindow::NoticesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : StudentLettersWindow(StudentLetterKind::Notice, session, windows, parent)
{
}

bool NoticesWindow::forgetSelf()
{
    // Comparing with this keeps a window that is not registered from removing the one that is.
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
    // Same rule as NoticesWindow::forgetSelf, applied to the registry's ThanksLettersWindow entry.
    if (m_windows.find<ThanksLettersWindow>() != this)
        return false;
    m_windows.forget(this);
    return true;
}

} // namespace letters
