/*
 * Builds the window that makes letters or summonses to parents for the ticked students of one
 * class section. The constructor lays out the selection, students, dates and notes groups and
 * wires their boxes and buttons. It then fills the classes, which cascades to the sections and
 * students, and puts today's Hijri date in the letter date box. Preview and print both go through
 * checkRun, which needs enough ticked students and a chosen template, then reads the boxes into
 * ParentRunValues. jobSetup turns those values into a LetterRunSetup whose content looks each
 * student up again when that student's letter is made. Only the summons kind creates the
 * attendance and teacher widgets; for letters their pointers stay null.
 */
#include "gui/parents/parent_letters_window.h"

#include "core/calendar/letter_dates.h"
#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/people/students.h"
#include "core/people/teachers.h"
#include "gui/app/application.h"
#include "gui/calendar/date_picker.h"
#include "gui/db/student_boxes.h"
#include "gui/letters/letter_panel.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/phrase_picker.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/stored_items.h"
#include "gui/ui/window_registry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QVBoxLayout>

namespace parents {

namespace {

// Passed with every run's setup, alongside a content function that gives no letter for a student
// who can no longer be found.
const QString kStudentGone = QStringLiteral("لم يعد الطالب موجودًا في قاعدة البيانات");

QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QPushButton* dateButton(const QString& name, QWidget* parent)
{
    // A narrow button standing beside a date box; it opens the date picker.
    QPushButton* button = namedButton(name, QStringLiteral("..."), parent);
    button->setFixedWidth(40);
    return button;
}

// The refusal of a date box that holds no date: printing it by character
// positions would scramble it on every letter.
QString badDateMessage(const QString& boxCaption)
{
    // The box's caption is put in place of %1, so each date box is named in its own refusal.
    return QStringLiteral("%1 غير صحيح: اكتب التاريخ على الصورة 1445/09/07 أو اختره من التقويم")
        .arg(boxCaption);
}

} // namespace

ParentLettersWindow::ParentLettersWindow(letters::ParentLetterKind kind, db::Session& session,
    ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_session(session)
    , m_windows(windows)
{
    // The kind decides the title here, and later the template kind, the extra date rows and the
    // print caption.
    setWindowTitle(m_kind == letters::ParentLetterKind::Summons
            ? QStringLiteral("استدعاءات أولياء الأمور")
            : QStringLiteral("مخاطبات أولياء الأمور"));
    setLayoutDirection(Qt::RightToLeft);
    // The 11-point font is set on the window, so the child widgets built below take it too.
    QFont windowFont = font();
    windowFont.setPointSizeF(11);
    setFont(windowFont);

    m_previewButton = namedButton(QStringLiteral("previewButton"), QStringLiteral("معاينة"), this);
    m_printButton = namedButton(QStringLiteral("printButton"), QStringLiteral("موافق"), this);
    for (QPushButton* button : { m_previewButton, m_printButton })
        button->setMinimumSize(140, 38);

    // Right to left: the students stand on the right, the dates and the notes
    // on the left.
    auto* left = new QVBoxLayout;
    // buildDates must run before buildNotes. buildNotes watches m_letterDateBox and
    // m_template->box(), both created in buildDates, and would dereference a null m_template
    // otherwise.
    left->addWidget(buildDates());
    left->addWidget(buildNotes(), 1);
    auto* middle = new QHBoxLayout;
    // buildStudents creates m_panel, which fillClasses uses below through classPicked and
    // sectionPicked.
    middle->addWidget(buildStudents(), 1);
    middle->addLayout(left, 1);

    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(m_previewButton);
    commands->addWidget(m_printButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSelection());
    layout->addLayout(middle, 1);
    layout->addLayout(commands);

    // Only a user's pick triggers these slots; fillClasses and classPicked call the next step
    // themselves when the lists are filled in code.
    connect(m_classBox, &QComboBox::activated, this, &ParentLettersWindow::classPicked);
    connect(m_sectionBox, &QComboBox::activated, this, &ParentLettersWindow::sectionPicked);
    connect(m_letterDateButton, &QPushButton::clicked, this, &ParentLettersWindow::pickLetterDate);
    connect(m_phrasesButton, &QPushButton::clicked, this, &ParentLettersWindow::choosePhrases);
    connect(m_previewButton, &QPushButton::clicked, this, &ParentLettersWindow::previewLetter);
    connect(m_printButton, &QPushButton::clicked, this, &ParentLettersWindow::printLetters);
    // The attendance date button exists only for summonses, so it is connected only then.
    if (m_attendanceDateButton)
        connect(m_attendanceDateButton, &QPushButton::clicked, this,
            &ParentLettersWindow::pickAttendanceDate);

    // Runs after the connections and the panel exist, since filling the classes goes on to untick
    // and list the students.
    fillClasses();
    m_letterDateBox->setText(m_session.hijriToday());
    // m_teacherBox exists only for summonses; for letters it is null.
    if (m_kind == letters::ParentLetterKind::Summons)
        fillTeachers();

    resize(980, 640);
    ui::centreOnScreen(this);
}

letters::TemplateKind ParentLettersWindow::templateKind() const
{
    // TemplateChoice receives this through a callback, so the kind is read each time the templates
    // window is opened.
    return m_kind == letters::ParentLetterKind::Summons ? letters::TemplateKind::Summons
                                                        : letters::TemplateKind::ParentLetter;
}

QWidget* ParentLettersWindow::buildSelection()
{
    // The boxes are made without a parent and get one when the group box's layout takes them.
    m_classBox = new QComboBox;
    m_classBox->setObjectName(QStringLiteral("classBox"));
    m_sectionBox = new QComboBox;
    m_sectionBox->setObjectName(QStringLiteral("sectionBox"));
    for (QComboBox* box : { m_classBox, m_sectionBox }) {
        box->setMinimumWidth(200);
        ui::makePickOnly(box);
    }
    QGroupBox* box = new QGroupBox(QStringLiteral("الصف و الفصل"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("الصف")));
    row->addWidget(m_classBox);
    row->addSpacing(24);
    row->addWidget(new QLabel(QStringLiteral("الفصل")));
    row->addWidget(m_sectionBox);
    row->addStretch(1);
    return box;
}

QWidget* ParentLettersWindow::buildStudents()
{
    m_panel = new letters::LetterPanel(m_windows, this);
    QGroupBox* box = new QGroupBox(QStringLiteral("الطلاب"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_panel, 1);
    return box;
}

QWidget* ParentLettersWindow::buildDates()
{
    m_letterDateBox = new QLineEdit;
    m_letterDateBox->setObjectName(QStringLiteral("letterDateBox"));
    // Digits and "/" only, ten characters at most: "1445/09/07".
    m_letterDateBox->setMaxLength(10);
    // The validator also accepts partial input while typing. runValues checks that the text really
    // is a date through calendar::lettersDate.
    m_letterDateBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9/]{0,10}")), m_letterDateBox));
    m_letterDateButton = dateButton(QStringLiteral("letterDateButton"), this);
    m_letterDateBox->setAlignment(Qt::AlignCenter);

    m_template = new letters::TemplateChoice(
        QStringLiteral("templateNameBox"), m_windows, this, [this] { return templateKind(); });

    QGroupBox* box = new QGroupBox(QStringLiteral("التاريخ و النموذج"));
    auto* grid = new QGridLayout(box);
    int row = 0;
    // Each row puts its label in column 0, its field in column 1 and an optional button in column
    // 2. For summonses, letter date, attendance date, day, teacher and template take rows 0 to 4;
    // for letters the template takes row 1.
    auto addRow = [&](const QString& text, QWidget* field, QWidget* button) {
        grid->addWidget(new QLabel(text), row, 0);
        grid->addWidget(field, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("تاريخ الخطابات"), m_letterDateBox, m_letterDateButton);
    if (m_kind == letters::ParentLetterKind::Summons) {
        m_attendanceDateBox = new QLineEdit;
        m_attendanceDateBox->setObjectName(QStringLiteral("attendanceDateBox"));
        m_attendanceDateBox->setAlignment(Qt::AlignCenter);
        m_attendanceDateButton = dateButton(QStringLiteral("attendanceDateButton"), this);
        m_attendanceDayBox = new QComboBox;
        m_attendanceDayBox->setObjectName(QStringLiteral("attendanceDayBox"));
        // The day box is editable so a day can be typed or set from the picker. NoInsert keeps
        // typed text out of the list.
        m_attendanceDayBox->setEditable(true);
        m_attendanceDayBox->addItems({ QStringLiteral("الأحد"), QStringLiteral("الاثنين"),
            QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس") });
        m_teacherBox = new QComboBox;
        m_teacherBox->setObjectName(QStringLiteral("teacherBox"));
        m_teacherBox->setEditable(true);
        for (QComboBox* combo : { m_attendanceDayBox, m_teacherBox }) {
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Both boxes start with no selection and no text, so nothing is printed for them
            // unless the user gives a value.
            combo->setCurrentIndex(-1);
            combo->setEditText({});
        }
        addRow(QStringLiteral("تاريخ الحضور"), m_attendanceDateBox, m_attendanceDateButton);
        addRow(QStringLiteral("يوم الحضور"), m_attendanceDayBox, nullptr);
        addRow(QStringLiteral("مقابلة المعلم"), m_teacherBox, nullptr);
    }
    addRow(QStringLiteral("اسم النموذج"), m_template->box(), m_template->button());
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* ParentLettersWindow::buildNotes()
{
    m_notesBox = new QPlainTextEdit;
    m_notesBox->setObjectName(QStringLiteral("notesBox"));
    m_notesBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each line reads from the right and starts there, whatever its first
    // word: the plain text box does not take this from the window's direction.
    QTextOption lines = m_notesBox->document()->defaultTextOption();
    lines.setTextDirection(Qt::RightToLeft);
    lines.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_notesBox->document()->setDefaultTextOption(lines);
    m_phrasesButton
        = namedButton(QStringLiteral("phrasesButton"), QStringLiteral("عبارات جاهزة"), this);
    m_phrasesButton->setMinimumWidth(140);

    QGroupBox* box = new QGroupBox(QStringLiteral("الملاحظات على الطالب"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_notesBox, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_phrasesButton);
    row->addStretch(1);
    layout->addLayout(row);

    // The static_casts give the initializer list one element type. m_attendanceDateBox is null for
    // letters, and the null check skips it.
    for (QWidget* box :
        { static_cast<QWidget*>(m_letterDateBox), static_cast<QWidget*>(m_template->box()),
            static_cast<QWidget*>(m_notesBox), static_cast<QWidget*>(m_attendanceDateBox) }) {
        if (box)
            ui::watchEntryBox(box);
    }
    return box;
}

void ParentLettersWindow::fillClasses()
{
    // The sections are cleared first. classPicked runs only when listClasses returns true;
    // otherwise the section box stays empty.
    m_sectionBox->clear();
    if (db::listClasses(m_classBox, m_session.database()))
        classPicked();
}

void ParentLettersWindow::fillTeachers()
{
    m_teacherBox->clear();
    common::skipOnFailure(
        [this] { ui::addStoredItems(m_teacherBox, people::teacherNames(m_session.database())); });
    // No teacher is preselected after the list is filled.
    m_teacherBox->setCurrentIndex(-1);
    m_teacherBox->setEditText({});
}

void ParentLettersWindow::classPicked()
{
    // Ticks are cleared before relisting, so no tick carries over from the previous class.
    m_panel->untickAll();
    if (db::listSections(m_sectionBox, m_session.database(), ui::storedText(m_classBox)))
        sectionPicked();
}

void ParentLettersWindow::sectionPicked()
{
    m_panel->untickAll();
    // students stays empty unless the read completes, so the panel then shows no students.
    QList<people::ListedStudent> students;
    common::skipOnFailure([&] {
        students = people::sectionStudents(
            m_session.database(), ui::storedText(m_classBox), ui::storedText(m_sectionBox));
    });
    m_panel->showStudents(students);
}

QString ParentLettersWindow::templatePath() const
{
    return m_template->path();
}

void ParentLettersWindow::receiveTemplate(const QString& name, const QString& path)
{
    m_template->receive(name, path);
}

void ParentLettersWindow::pickLetterDate()
{
    // intoBox gives a receiver that writes the picked date into the letter date box.
    calendar::DatePicker::openFor(m_windows, this, calendar::DatePicker::intoBox(m_letterDateBox));
}

void ParentLettersWindow::pickAttendanceDate()
{
    // The day box takes the weekday of the date picked, as the picker names it.
    calendar::DatePicker::openFor(m_windows, this, [this](const calendar::PickedDate& picked) {
        calendar::DatePicker::intoBox(m_attendanceDateBox)(picked);
        m_attendanceDayBox->setEditText(picked.weekday);
    });
}

void ParentLettersWindow::choosePhrases()
{
    PhrasePicker::openFor(m_windows, this, [this](const QStringList& phrases) {
        // The chosen phrases are added to the notes already typed, and the result replaces the
        // box's text.
        m_notesBox->setPlainText(letters::appendPhrases(m_notesBox->toPlainText(), phrases));
    });
}

std::optional<letters::ParentRunValues> ParentLettersWindow::runValues() const
{
    letters::ParentRunValues run;
    run.notes = m_notesBox->toPlainText();
    // A text that is not a date refuses the whole run with a message naming the letter date box.
    const std::optional<QString> lettersDate = calendar::lettersDate(m_letterDateBox->text());
    if (!lettersDate) {
        ui::msg(badDateMessage(QStringLiteral("تاريخ الخطابات")), ui::MsgStyle::Ok);
        return std::nullopt;
    }
    run.lettersDate = *lettersDate;
    if (m_kind == letters::ParentLetterKind::Summons) {
        run.attendanceDate = calendar::attendanceDate(m_attendanceDateBox->text());
        run.attendanceDay = m_attendanceDayBox->currentText();
        // A teacher picked from the list is printed as stored.
        run.teacher = ui::storedText(m_teacherBox);
    }
    return run;
}

std::optional<letters::ParentRunValues> ParentLettersWindow::checkRun(
    letters::LetterCommand command)
{
    // The template is checked only when enough students are ticked. runValues is read only after
    // both checks pass.
    if (!m_panel->enoughTicked(command) || !m_template->chosen())
        return std::nullopt;
    return runValues();
}

letters::LetterRunSetup ParentLettersWindow::jobSetup(const letters::ParentRunValues& run) const
{
    // The settings are read once per run and captured by value together with run, so every letter
    // uses the same copy.
    const app::SchoolSettings school = m_session.settings();
    // A student deleted since the list was made gets no letter, rather than
    // another student's values.
    const letters::LetterContent content
        = [this, kind = m_kind, run, school](const letters::TickedStudent& student)
        -> std::optional<QList<platform::docx::Replacement>> {
        const std::optional<people::StudentRecord> values
            = people::findStudent(m_session.database(), student.key);
        if (!values)
            return std::nullopt;
        return letters::parentLetterReplacements(kind, *values, run, school);
    };
    // A template deleted since it was chosen gives its message: no letter is
    // made from an empty document.
    return { m_template->path(), letters::schoolLogo(m_session), content, kStudentGone, {} };
}

void ParentLettersWindow::previewLetter()
{
    if (const std::optional<letters::ParentRunValues> run
        = checkRun(letters::LetterCommand::Preview))
        m_panel->preview(jobSetup(*run));
}

void ParentLettersWindow::printLetters()
{
    const std::optional<letters::ParentRunValues> run = checkRun(letters::LetterCommand::Print);
    if (!run)
        return;
    // Only the progress caption differs by kind; the ticked students and the setup come from the
    // same checks as preview.
    m_panel->print(m_kind == letters::ParentLetterKind::Summons
            ? QStringLiteral("جاري طباعة الاستدعاءات ...")
            : QStringLiteral("جاري طباعة الخطابات ..."),
        jobSetup(*run));
}

void ParentLettersWindow::closeEvent(QCloseEvent* event)
{
    // The main window is shown again before the base handler finishes the close.
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

// The parents' letters configuration: no attendance or teacher rows, and the parent-letter
// templates.
LettersToParentsWindow::LettersToParentsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ParentLettersWindow(letters::ParentLetterKind::Letter, session, windows, parent)
{
}

// The summons configuration: adds the attendance date, day and teacher rows, and uses the summons
// templates.
SummonsesWindow::SummonsesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ParentLettersWindow(letters::ParentLetterKind::Summons, session, windows, parent)
{
}

} // namespace parents
