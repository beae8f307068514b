#pragma once

#include "core/letters/letter_run.h"
#include "core/letters/parent_letter.h"
#include "core/letters/template_kind.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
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
class LetterPanel;
class TemplateChoice;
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
    letters::ParentLetterKind kind() const { return m_kind; }
    // The kind of templates the window prints from.
    letters::TemplateKind templateKind() const;

    // The full path of the chosen template; empty while none is chosen.
    QString templatePath() const;
    // The template chosen in the templates window; an empty path means none.
    void receiveTemplate(const QString& name, const QString& path);

public slots:
    // Lists the sections of the class, then the students of the first one.
    void classPicked();
    // Lists the students of the class and section, none ticked.
    void sectionPicked();
    void pickLetterDate();
    void pickAttendanceDate();
    void choosePhrases();
    void previewLetter();
    void printLetters();

protected:
    ParentLettersWindow(letters::ParentLetterKind kind, db::Session& session,
        ui::WindowRegistry& windows, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildSelection();
    QWidget* buildStudents();
    QWidget* buildDates();
    QWidget* buildNotes();
    void fillClasses();
    void fillTeachers();
    // The values every letter of a run shares, read now; nothing (after a
    // message) when the letters date box holds no date. The attendance date
    // is free text.
    std::optional<letters::ParentRunValues> runValues() const;
    // The checks before a run, in order: ticks, template, letters date.
    std::optional<letters::ParentRunValues> checkRun(letters::LetterCommand command);
    // How the letters of a run are filled: from each ticked student's row.
    letters::LetterRunSetup jobSetup(const letters::ParentRunValues& run) const;

    letters::ParentLetterKind m_kind;
    db::Session& m_session;
    ui::WindowRegistry& m_windows;

    QComboBox* m_classBox = nullptr;
    QComboBox* m_sectionBox = nullptr;
    letters::LetterPanel* m_panel = nullptr;
    QLineEdit* m_letterDateBox = nullptr;
    QPushButton* m_letterDateButton = nullptr;
    letters::TemplateChoice* m_template = nullptr;
    QPlainTextEdit* m_notesBox = nullptr;
    QPushButton* m_phrasesButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_printButton = nullptr;
    // Summonses only (null in the letters window).
    QLineEdit* m_attendanceDateBox = nullptr;
    QPushButton* m_attendanceDateButton = nullptr;
    QComboBox* m_attendanceDayBox = nullptr;
    QComboBox* m_teacherBox = nullptr;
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
