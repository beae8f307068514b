#pragma once

#include "core/letters/letter_job.h"
#include "core/letters/template_kind.h"
#include "core/parents/parent_letter.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace db {
class Session;
}
namespace ui {
class WindowRegistry;
}
namespace letters {
enum class LetterCommand;
}

namespace parents {

// The letters to parents and the summonses of parents: the user picks a class
// and a section, ticks students, sets the letters date, chooses the template
// and writes the notes (typed or taken from the ready phrases); a summons
// also names the attendance date, its day and the teacher to meet. One
// ticked student's letter is previewed, or every ticked student's printed.
// The window writes nothing to the database.
class ParentLettersWindow : public QWidget
{
    Q_OBJECT
public:
    LetterKind kind() const { return m_kind; }
    // The kind of templates the window prints from.
    letters::TemplateKind templateKind() const;

    QComboBox* classBox = nullptr;
    QComboBox* sectionBox = nullptr;
    QListWidget* studentsList = nullptr; // names, each with a tick; the id in Qt::UserRole
    QCheckBox* tickAllBox = nullptr;
    QLabel* tickedCountLabel = nullptr;
    QLabel* listedCountLabel = nullptr;
    QLineEdit* letterDateBox = nullptr;
    QPushButton* letterDateButton = nullptr;
    QLineEdit* templateNameBox = nullptr;
    QPushButton* templateButton = nullptr;
    QPlainTextEdit* notesBox = nullptr;
    QPushButton* phrasesButton = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* printButton = nullptr;
    // Summonses only (null in the letters window).
    QLineEdit* attendanceDateBox = nullptr;
    QPushButton* attendanceDateButton = nullptr;
    QComboBox* attendanceDayBox = nullptr;
    QComboBox* teacherBox = nullptr;

    // The full path of the chosen template; empty while none is chosen.
    QString templatePath() const { return m_templatePath; }
    // The template chosen in the templates window; an empty path means none.
    void receiveTemplate(const QString& name, const QString& path);

public slots:
    // Lists the sections of the class, then the students of the first one.
    void classPicked();
    // Lists the students of the class and section, none ticked.
    void sectionPicked();
    void tickAll(bool ticked);
    void pickLetterDate();
    void pickAttendanceDate();
    void chooseTemplate();
    void choosePhrases();
    void previewLetter();
    void printLetters();

protected:
    ParentLettersWindow(
        LetterKind kind, db::Session& session, ui::WindowRegistry& windows, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildSelection();
    QWidget* buildStudents();
    QWidget* buildDates();
    QWidget* buildNotes();
    void fillClasses();
    void fillTeachers();
    void recount();
    // The values every letter of a run shares, read now; nothing (after a
    // message) when the letters date box holds no date. The attendance date
    // is free text.
    std::optional<RunValues> runValues() const;
    // The checks before a run, in order: ticks, template, letters date.
    std::optional<RunValues> checkRun(letters::LetterCommand command);
    // How the letters of a run are filled: from each ticked student's row.
    letters::LetterJobSetup jobSetup(const RunValues& run) const;

    LetterKind m_kind;
    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    QString m_templatePath;
};

// The registry opens windows by type: one type for each of the two windows.
class LettersToParentsWindow final : public ParentLettersWindow
{
    Q_OBJECT
public:
    LettersToParentsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
};

class SummonsesWindow final : public ParentLettersWindow
{
    Q_OBJECT
public:
    SummonsesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
};

} // namespace parents
