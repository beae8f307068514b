#include "gui/parents/parent_letters_window.h"

#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/people/students.h"
#include "core/people/teachers.h"
#include "gui/app/application.h"
#include "gui/calendar/date_picker.h"
#include "gui/db/student_boxes.h"
#include "gui/letters/letter_commands.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/phrase_picker.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/window_registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QVBoxLayout>

namespace parents {

namespace {

const QString kStudentGone = QStringLiteral("لم يعد الطالب موجودًا في قاعدة البيانات");

QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QPushButton* dateButton(const QString& name, QWidget* parent)
{
    QPushButton* button = namedButton(name, QStringLiteral("..."), parent);
    button->setFixedWidth(40);
    return button;
}

// The refusal of a date box that holds no date: printing it by character
// positions would scramble it on every letter.
QString badDateMessage(const QString& boxCaption)
{
    return QStringLiteral("%1 غير صحيح: اكتب التاريخ على الصورة 1445/09/07 أو اختره من التقويم")
        .arg(boxCaption);
}

} // namespace

ParentLettersWindow::ParentLettersWindow(
    LetterKind kind, db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(m_kind == LetterKind::Summons ? QStringLiteral("استدعاءات أولياء الأمور")
                                                 : QStringLiteral("مخاطبات أولياء الأمور"));
    setLayoutDirection(Qt::RightToLeft);
    QFont windowFont = font();
    windowFont.setPointSizeF(11);
    setFont(windowFont);

    previewButton = namedButton(QStringLiteral("previewButton"), QStringLiteral("معاينة"), this);
    printButton = namedButton(QStringLiteral("printButton"), QStringLiteral("موافق"), this);
    for (QPushButton* button : { previewButton, printButton })
        button->setMinimumSize(140, 38);

    // Right to left: the students stand on the right, the dates and the notes
    // on the left.
    auto* left = new QVBoxLayout;
    left->addWidget(buildDates());
    left->addWidget(buildNotes(), 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(buildStudents(), 1);
    middle->addLayout(left, 1);

    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(previewButton);
    commands->addWidget(printButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSelection());
    layout->addLayout(middle, 1);
    layout->addLayout(commands);

    connect(classBox, &QComboBox::activated, this, &ParentLettersWindow::classPicked);
    connect(sectionBox, &QComboBox::activated, this, &ParentLettersWindow::sectionPicked);
    connect(tickAllBox, &QCheckBox::toggled, this, &ParentLettersWindow::tickAll);
    connect(studentsList, &QListWidget::itemChanged, this, &ParentLettersWindow::recount);
    connect(letterDateButton, &QPushButton::clicked, this, &ParentLettersWindow::pickLetterDate);
    connect(templateButton, &QPushButton::clicked, this, &ParentLettersWindow::chooseTemplate);
    connect(phrasesButton, &QPushButton::clicked, this, &ParentLettersWindow::choosePhrases);
    connect(previewButton, &QPushButton::clicked, this, &ParentLettersWindow::previewLetter);
    connect(printButton, &QPushButton::clicked, this, &ParentLettersWindow::printLetters);
    if (attendanceDateButton)
        connect(attendanceDateButton, &QPushButton::clicked, this,
            &ParentLettersWindow::pickAttendanceDate);

    fillClasses();
    letterDateBox->setText(m_session.hijriToday());
    if (m_kind == LetterKind::Summons)
        fillTeachers();

    resize(980, 640);
    ui::centreOnScreen(this);
}

letters::TemplateKind ParentLettersWindow::templateKind() const
{
    return m_kind == LetterKind::Summons ? letters::TemplateKind::Summons
                                         : letters::TemplateKind::ParentLetter;
}

QWidget* ParentLettersWindow::buildSelection()
{
    classBox = new QComboBox;
    classBox->setObjectName(QStringLiteral("classBox"));
    sectionBox = new QComboBox;
    sectionBox->setObjectName(QStringLiteral("sectionBox"));
    for (QComboBox* box : { classBox, sectionBox }) {
        box->setMinimumWidth(200);
        ui::makePickOnly(box);
    }
    QGroupBox* box = new QGroupBox(QStringLiteral("الصف و الفصل"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("الصف")));
    row->addWidget(classBox);
    row->addSpacing(24);
    row->addWidget(new QLabel(QStringLiteral("الفصل")));
    row->addWidget(sectionBox);
    row->addStretch(1);
    return box;
}

QWidget* ParentLettersWindow::buildStudents()
{
    studentsList = new QListWidget;
    studentsList->setObjectName(QStringLiteral("studentsList"));
    studentsList->setSelectionMode(QAbstractItemView::SingleSelection);
    tickAllBox = new QCheckBox(QStringLiteral("تحديد الكل"));
    tickAllBox->setObjectName(QStringLiteral("tickAllBox"));
    tickedCountLabel = new QLabel(QStringLiteral("0"));
    tickedCountLabel->setObjectName(QStringLiteral("tickedCountLabel"));
    listedCountLabel = new QLabel(QStringLiteral("0"));
    listedCountLabel->setObjectName(QStringLiteral("listedCountLabel"));

    auto* counters = new QHBoxLayout;
    counters->addWidget(tickAllBox);
    counters->addStretch(1);
    counters->addWidget(tickedCountLabel);
    counters->addWidget(new QLabel(QStringLiteral("من")));
    counters->addWidget(listedCountLabel);

    QGroupBox* box = new QGroupBox(QStringLiteral("الطلاب"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(studentsList, 1);
    layout->addLayout(counters);
    return box;
}

QWidget* ParentLettersWindow::buildDates()
{
    letterDateBox = new QLineEdit;
    letterDateBox->setObjectName(QStringLiteral("letterDateBox"));
    // Digits and "/" only, ten characters at most: "1445/09/07".
    letterDateBox->setMaxLength(10);
    letterDateBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9/]{0,10}")), letterDateBox));
    letterDateButton = dateButton(QStringLiteral("letterDateButton"), this);
    letterDateBox->setAlignment(Qt::AlignCenter);

    templateNameBox = new QLineEdit;
    templateNameBox->setObjectName(QStringLiteral("templateNameBox"));
    templateNameBox->setReadOnly(true);
    templateButton = namedButton(QStringLiteral("templateButton"), QStringLiteral("...."), this);
    templateButton->setFixedWidth(40);

    QGroupBox* box = new QGroupBox(QStringLiteral("التاريخ و النموذج"));
    auto* grid = new QGridLayout(box);
    int row = 0;
    auto addRow = [&](const QString& text, QWidget* field, QWidget* button) {
        grid->addWidget(new QLabel(text), row, 0);
        grid->addWidget(field, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("تاريخ الخطابات"), letterDateBox, letterDateButton);
    if (m_kind == LetterKind::Summons) {
        attendanceDateBox = new QLineEdit;
        attendanceDateBox->setObjectName(QStringLiteral("attendanceDateBox"));
        attendanceDateBox->setAlignment(Qt::AlignCenter);
        attendanceDateButton = dateButton(QStringLiteral("attendanceDateButton"), this);
        attendanceDayBox = new QComboBox;
        attendanceDayBox->setObjectName(QStringLiteral("attendanceDayBox"));
        attendanceDayBox->setEditable(true);
        attendanceDayBox->addItems({ QStringLiteral("الأحد"), QStringLiteral("الاثنين"),
            QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس") });
        teacherBox = new QComboBox;
        teacherBox->setObjectName(QStringLiteral("teacherBox"));
        teacherBox->setEditable(true);
        for (QComboBox* combo : { attendanceDayBox, teacherBox }) {
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCurrentIndex(-1);
            combo->setEditText({});
        }
        addRow(QStringLiteral("تاريخ الحضور"), attendanceDateBox, attendanceDateButton);
        addRow(QStringLiteral("يوم الحضور"), attendanceDayBox, nullptr);
        addRow(QStringLiteral("مقابلة المعلم"), teacherBox, nullptr);
    }
    addRow(QStringLiteral("اسم النموذج"), templateNameBox, templateButton);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* ParentLettersWindow::buildNotes()
{
    notesBox = new QPlainTextEdit;
    notesBox->setObjectName(QStringLiteral("notesBox"));
    notesBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each line reads from the right and starts there, whatever its first
    // word: the plain text box does not take this from the window's direction.
    QTextOption lines = notesBox->document()->defaultTextOption();
    lines.setTextDirection(Qt::RightToLeft);
    lines.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    notesBox->document()->setDefaultTextOption(lines);
    phrasesButton
        = namedButton(QStringLiteral("phrasesButton"), QStringLiteral("عبارات جاهزة"), this);
    phrasesButton->setMinimumWidth(140);

    QGroupBox* box = new QGroupBox(QStringLiteral("الملاحظات على الطالب"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(notesBox, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(phrasesButton);
    row->addStretch(1);
    layout->addLayout(row);

    for (QWidget* box :
        { static_cast<QWidget*>(letterDateBox), static_cast<QWidget*>(templateNameBox),
            static_cast<QWidget*>(notesBox), static_cast<QWidget*>(attendanceDateBox) }) {
        if (box)
            ui::watchEntryBox(box);
    }
    return box;
}

void ParentLettersWindow::fillClasses()
{
    sectionBox->clear();
    if (db::listClasses(classBox, m_session.database()))
        classPicked();
}

void ParentLettersWindow::fillTeachers()
{
    teacherBox->clear();
    common::skipOnFailure(
        [this] { teacherBox->addItems(people::teacherNames(m_session.database())); });
    teacherBox->setCurrentIndex(-1);
    teacherBox->setEditText({});
}

void ParentLettersWindow::classPicked()
{
    tickAllBox->setChecked(false);
    tickedCountLabel->setText(QStringLiteral("0"));
    if (db::listSections(sectionBox, m_session.database(), classBox->currentText()))
        sectionPicked();
}

void ParentLettersWindow::sectionPicked()
{
    tickAllBox->setChecked(false);
    tickedCountLabel->setText(QStringLiteral("0"));
    const QSignalBlocker quiet(studentsList);
    studentsList->clear();
    common::skipOnFailure([this] {
        // The letter of a student is found again by the id kept in the item.
        for (const people::ListedStudent& student : people::sectionStudents(
                 m_session.database(), classBox->currentText(), sectionBox->currentText()))
            letters::addTickItem(studentsList, student.name, student.id);
    });
    listedCountLabel->setText(QString::number(studentsList->count()));
}

void ParentLettersWindow::tickAll(bool ticked)
{
    letters::tickAll(studentsList, ticked);
    recount();
}

void ParentLettersWindow::recount()
{
    tickedCountLabel->setText(QString::number(letters::tickedStudents(studentsList).size()));
}

void ParentLettersWindow::receiveTemplate(const QString& name, const QString& path)
{
    templateNameBox->setText(name);
    m_templatePath = path;
}

void ParentLettersWindow::pickLetterDate()
{
    calendar::DatePicker::openFor(m_windows, this, calendar::DatePicker::intoBox(letterDateBox));
}

void ParentLettersWindow::pickAttendanceDate()
{
    // The day box takes the weekday of the date picked, as the picker names it.
    calendar::DatePicker::openFor(m_windows, this, [this](const calendar::PickedDate& picked) {
        calendar::DatePicker::intoBox(attendanceDateBox)(picked);
        attendanceDayBox->setEditText(picked.weekday);
    });
}

void ParentLettersWindow::chooseTemplate()
{
    letters::TemplatesWindow::openFor(
        m_windows, this, templateKind(), [this](const letters::ChosenTemplate& chosen) {
            receiveTemplate(chosen.name, chosen.path);
        });
}

void ParentLettersWindow::choosePhrases()
{
    PhrasePicker::openFor(m_windows, this, [this](const QStringList& phrases) {
        notesBox->setPlainText(appendPhrases(notesBox->toPlainText(), phrases));
    });
}

std::optional<RunValues> ParentLettersWindow::runValues() const
{
    RunValues run;
    run.notes = notesBox->toPlainText();
    const std::optional<QString> lettersDate = letters::lettersDate(letterDateBox->text());
    if (!lettersDate) {
        ui::msg(badDateMessage(QStringLiteral("تاريخ الخطابات")), ui::MsgStyle::Ok);
        return std::nullopt;
    }
    run.lettersDate = *lettersDate;
    if (m_kind == LetterKind::Summons) {
        run.attendanceDate = attendanceDate(attendanceDateBox->text());
        run.attendanceDay = attendanceDayBox->currentText();
        run.teacher = teacherBox->currentText();
    }
    return run;
}

std::optional<RunValues> ParentLettersWindow::checkRun(letters::LetterCommand command)
{
    if (!letters::enoughTicked(command, letters::tickedStudents(studentsList).size())
        || !letters::templateChosen(m_templatePath))
        return std::nullopt;
    return runValues();
}

letters::LetterJobSetup ParentLettersWindow::jobSetup(const RunValues& run) const
{
    const SchoolValues school = schoolValues(m_session);
    // A student deleted since the list was made gets no letter, rather than
    // another student's values.
    const letters::LetterContent content
        = [this, kind = m_kind, run, school](const letters::TickedStudent& student)
        -> std::optional<QList<platform::docx::Replacement>> {
        const std::optional<StudentValues> values = readStudent(m_session, student.key);
        if (!values)
            return std::nullopt;
        return letterReplacements(kind, *values, run, school);
    };
    // A template deleted since it was chosen gives its message: no letter is
    // made from an empty document.
    return { m_templatePath, letters::schoolLogo(m_session), content, kStudentGone, {} };
}

void ParentLettersWindow::previewLetter()
{
    if (const std::optional<RunValues> run = checkRun(letters::LetterCommand::Preview))
        letters::previewLetter(jobSetup(*run), letters::tickedStudents(studentsList).first());
}

void ParentLettersWindow::printLetters()
{
    const std::optional<RunValues> run = checkRun(letters::LetterCommand::Print);
    if (!run)
        return;
    letters::printLetters(m_windows, this,
        m_kind == LetterKind::Summons ? QStringLiteral("جاري طباعة الاستدعاءات ...")
                                      : QStringLiteral("جاري طباعة الخطابات ..."),
        jobSetup(*run), letters::tickedStudents(studentsList), studentsList->count());
}

void ParentLettersWindow::closeEvent(QCloseEvent* event)
{
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

LettersToParentsWindow::LettersToParentsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ParentLettersWindow(LetterKind::Letter, session, windows, parent)
{
}

SummonsesWindow::SummonsesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ParentLettersWindow(LetterKind::Summons, session, windows, parent)
{
}

} // namespace parents
