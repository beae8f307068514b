#pragma once

// What the letter windows share: the students of the letters, each with a
// tick, with "تحديد الكل" and the counts under them ("3 من 25"), and the
// commands on the ticked students (the letter of one previewed, the letters
// of all printed). Each window says how a letter is filled and makes its own
// checks (rights, its fields, its dates); the panel runs the letters and
// tells the user what came of them.

#include "core/letters/letter_run.h"
#include "core/letters/template_kind.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace people {
struct ListedStudent;
}
namespace ui {
class WindowRegistry;
}

namespace letters {

enum class LetterCommand
{
    Preview, // the letter of exactly one ticked student
    Print, // the letters of every ticked student
};

// Whether a panel shows each student's identity number beside the name.
enum class StudentIds
{
    Hidden,
    Shown, // in a list of their own, row for row with the names
};

class LetterPanel : public QWidget
{
    Q_OBJECT
public:
    // A panel of the letter window `window`, which the progress of a print
    // run stands over.
    LetterPanel(ui::WindowRegistry& windows, QWidget* window, StudentIds ids = StudentIds::Hidden);

    // Lists `students`, none ticked, from the first, each name on one line.
    void showStudents(const QList<people::ListedStudent>& students);
    // Nothing ticked any more, and "تحديد الكل" unticked.
    void untickAll();

    QList<TickedStudent> ticked() const;
    int listed() const;

    // Whether enough students are ticked for the command: a preview wants
    // exactly one, a print at least one. Says so when not.
    bool enoughTicked(LetterCommand command) const;
    // The letter of the one ticked student opened in the word processor.
    // What went wrong is said. True when the letter was shown.
    bool preview(const LetterRunSetup& setup) const;
    // The letters of the ticked students printed while the progress window
    // shows `caption` and counts the listed names; the outcome is said when
    // it ends. Nothing when the template could not be read (that is said).
    std::optional<PrintOutcome> print(const QString& caption, const LetterRunSetup& setup) const;

private:
    void countTicked();
    void tickAll(bool ticked);

    ui::WindowRegistry& m_windows;
    QWidget* m_window;
    QListWidget* m_studentList = nullptr;
    QListWidget* m_idList = nullptr;
    QCheckBox* m_tickAllBox = nullptr;
    QLabel* m_tickedCountLabel = nullptr;
    QLabel* m_listedCountLabel = nullptr;
};

// The template of a letter window: its name in a read-only box beside a
// button that opens the templates window on the window's kind of templates;
// the chosen template's path is kept for the letters.
class TemplateChoice : public QObject
{
    Q_OBJECT
public:
    TemplateChoice(const QString& boxName, ui::WindowRegistry& windows, QWidget* window,
        std::function<TemplateKind()> kind);

    QLineEdit* box() const { return m_box; }
    QPushButton* button() const { return m_button; }
    // The full path of the chosen template; empty while none is chosen.
    QString path() const { return m_path; }
    // Whether a template is chosen; says "حدد النموذج المستخدم للطباعة" when not.
    bool chosen() const;
    // The template chosen in the templates window; an empty path means none.
    void receive(const QString& name, const QString& path);

private:
    void choose();

    ui::WindowRegistry& m_windows;
    QWidget* m_window;
    std::function<TemplateKind()> m_kind;
    QLineEdit* m_box;
    QPushButton* m_button;
    QString m_path;
};

} // namespace letters
