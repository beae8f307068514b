#include "parents/parent_letters_window.h"

#include "app/application.h"
#include "calendar/date_picker.h"
#include "common/skip_on_failure.h"
#include "db/session.h"
#include "db/student_boxes.h"
#include "letters/letter_run.h"
#include "letters/templates_window.h"
#include "parents/phrase_picker.h"
#include "ui/busy_cursor.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/pick_only.h"
#include "ui/progress_scope.h"
#include "ui/window_registry.h"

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
#include <QTimer>
#include <QVBoxLayout>

namespace parents {

namespace {

constexpr int kIdRole = Qt::UserRole;

const QString kTickOne = QStringLiteral("حدد طالب واحد على الأقل");
const QString kTickExactlyOne = QStringLiteral("حدد طالب واحد فقط");
const QString kNoTemplate = QStringLiteral("حدد النموذج المستخدم للطباعة");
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
    setWindowTitle(callerKey());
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
    letterDateBox->setText(m_session.hijri_today());
    if (m_kind == LetterKind::Summons)
        fillTeachers();

    resize(980, 640);
    ui::centreOnScreen(this);
}

QString ParentLettersWindow::callerKey() const
{
    return m_kind == LetterKind::Summons ? QStringLiteral("استدعاءات أولياء الأمور")
                                         : QStringLiteral("مخاطبات أولياء الأمور");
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
            box->installEventFilter(this);
    }
    return box;
}

void ParentLettersWindow::fillClasses()
{
    sectionBox->clear();
    if (db::listClasses(classBox, m_session.db_conn))
        classPicked();
}

void ParentLettersWindow::fillTeachers()
{
    teacherBox->clear();
    common::skipOnFailure([this] {
        m_session.rs_teacher.reopen(
            m_session.db_conn, QStringLiteral("select * from teacher order by nam COLLATE ar"));
        for (auto& rs = m_session.rs_teacher; !rs.eof(); rs.moveNext()) {
            if (!rs.value(QStringLiteral("nam")).isNull())
                teacherBox->addItem(rs.text(QStringLiteral("nam")));
        }
    });
    teacherBox->setCurrentIndex(-1);
    teacherBox->setEditText({});
}

void ParentLettersWindow::classPicked()
{
    tickAllBox->setChecked(false);
    tickedCountLabel->setText(QStringLiteral("0"));
    if (db::listSections(sectionBox, m_session.db_conn, classBox->currentText()))
        sectionPicked();
}

void ParentLettersWindow::sectionPicked()
{
    tickAllBox->setChecked(false);
    tickedCountLabel->setText(QStringLiteral("0"));
    const QSignalBlocker quiet(studentsList);
    studentsList->clear();
    common::skipOnFailure([this] {
        m_session.rs_student.reopen(m_session.db_conn,
            QStringLiteral("select * from student where s_class = ? and s_section = ? "
                           "order by nam COLLATE ar"),
            { classBox->currentText(), sectionBox->currentText() });
        for (auto& rs = m_session.rs_student; !rs.eof(); rs.moveNext()) {
            const QVariant name = rs.value(QStringLiteral("nam"));
            const QVariant id = rs.value(QStringLiteral("id_nom"));
            // The letter of a student is found again by the id: a row
            // without one cannot be listed.
            if (name.isNull() || id.isNull())
                continue;
            auto* item = new QListWidgetItem(name.toString(), studentsList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(kIdRole, id.toString());
        }
    });
    listedCountLabel->setText(QString::number(studentsList->count()));
}

void ParentLettersWindow::tickAll(bool ticked)
{
    {
        const QSignalBlocker quiet(studentsList);
        for (int i = 0; i < studentsList->count(); ++i)
            studentsList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    recount();
}

void ParentLettersWindow::recount()
{
    tickedCountLabel->setText(QString::number(tickedRows().size()));
}

QList<int> ParentLettersWindow::tickedRows() const
{
    QList<int> rows;
    for (int i = 0; i < studentsList->count(); ++i) {
        if (studentsList->item(i)->checkState() == Qt::Checked)
            rows << i;
    }
    return rows;
}

void ParentLettersWindow::receiveTemplate(const QString& name, const QString& path)
{
    templateNameBox->setText(name);
    m_templatePath = path;
}

void ParentLettersWindow::pickLetterDate()
{
    DatePicker::openFor(m_windows, this, callerKey(),
        m_kind == LetterKind::Summons ? QStringLiteral("220102") : QStringLiteral("210102"));
}

void ParentLettersWindow::pickAttendanceDate()
{
    DatePicker::openFor(m_windows, this, callerKey(), QStringLiteral("220103"));
}

void ParentLettersWindow::chooseTemplate()
{
    letters::TemplatesWindow::openFor(this, callerKey(), m_session, m_windows);
}

void ParentLettersWindow::choosePhrases()
{
    PhrasePicker::openFor(this, callerKey(), m_session, m_windows);
}

std::optional<RunValues> ParentLettersWindow::runValues() const
{
    RunValues run;
    run.notes = notesBox->toPlainText();
    const std::optional<QString> lettersDate = letters::lettersDate(letterDateBox->text());
    if (!lettersDate) {
        ui::msg(badDateMessage(QStringLiteral("تاريخ الخطابات")), ui::MsgStyle::Info);
        return std::nullopt;
    }
    run.lettersDate = *lettersDate;
    if (m_kind == LetterKind::Summons) {
        const std::optional<QString> attendance = letters::lettersDate(attendanceDateBox->text());
        if (!attendance) {
            ui::msg(badDateMessage(QStringLiteral("تاريخ الحضور")), ui::MsgStyle::Info);
            return std::nullopt;
        }
        run.attendanceDate = *attendance;
        run.attendanceDay = attendanceDayBox->currentText();
        run.teacher = teacherBox->currentText();
    }
    return run;
}

std::optional<RunValues> ParentLettersWindow::checkRun(bool preview)
{
    const qsizetype ticked = tickedRows().size();
    if (preview ? ticked != 1 : ticked == 0) {
        ui::msg(preview ? kTickExactlyOne : kTickOne, ui::MsgStyle::Info);
        return std::nullopt;
    }
    if (m_templatePath.isEmpty()) {
        ui::msg(kNoTemplate, ui::MsgStyle::Info);
        return std::nullopt;
    }
    return runValues();
}

void ParentLettersWindow::previewLetter()
{
    const std::optional<RunValues> run = checkRun(true);
    if (!run)
        return;
    const QListWidgetItem* item = studentsList->item(tickedRows().first());
    ui::BusyCursor busy;
    try {
        // A template deleted since it was chosen gives its message: no
        // letter is made from an empty document.
        letters::LetterRun letterRun(m_templatePath, letters::schoolLogo(m_session));
        const std::optional<StudentValues> student
            = readStudent(m_session, item->data(kIdRole).toString());
        if (!student) {
            ui::msg(QStringLiteral("%1: %2").arg(item->text(), kStudentGone), ui::MsgStyle::Info);
            return;
        }
        letterRun.add(
            item->text(), letterReplacements(m_kind, *student, *run, schoolValues(m_session)));
        letterRun.preview(0);
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Info);
    }
}

void ParentLettersWindow::printLetters()
{
    const std::optional<RunValues> run = checkRun(false);
    if (!run)
        return;
    std::optional<letters::LetterRun> letterRun;
    try {
        letterRun.emplace(m_templatePath, letters::schoolLogo(m_session));
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Info);
        return;
    }

    const int listed = studentsList->count();
    letters::PrintOutcome outcome;
    QList<letters::LetterFailure> skipped;
    {
        ui::ProgressScope progress(m_windows, this,
            m_kind == LetterKind::Summons ? QStringLiteral("جاري طباعة الاستدعاءات ...")
                                          : QStringLiteral("جاري طباعة الخطابات ..."),
            listed);
        ui::BusyCursor busy;
        // The list row of each letter, so that the bar counts listed
        // students, ticked or not.
        QList<int> rowOfLetter;
        for (int row : tickedRows()) {
            const QListWidgetItem* item = studentsList->item(row);
            try {
                const std::optional<StudentValues> student
                    = readStudent(m_session, item->data(kIdRole).toString());
                // A student deleted since the list was made gets no letter,
                // rather than the previous student's values.
                if (!student) {
                    skipped.append({ item->text(), kStudentGone });
                    continue;
                }
                letterRun->add(item->text(),
                    letterReplacements(m_kind, *student, *run, schoolValues(m_session)));
                rowOfLetter << row;
            } catch (const common::Error& error) {
                skipped.append({ item->text(), error.message() });
            }
        }
        if (!rowOfLetter.isEmpty()) {
            outcome = letterRun->print([&](int done, int total) {
                if (done == 0)
                    progress.setValue(0);
                else if (done < total)
                    progress.setValue(rowOfLetter.at(done - 1) + 1);
            });
        }
        progress.setValue(listed);
    }
    outcome.failures = skipped + outcome.failures;
    ui::msg(outcome.message(), ui::MsgStyle::Info);
}

bool ParentLettersWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        ui::switchKeyboardLayout(QStringLiteral("a"));
        // After the click that gave the focus has placed the cursor.
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            QTimer::singleShot(0, text, &QPlainTextEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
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
