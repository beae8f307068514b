#pragma once

// The steps the letter windows share in their tick lists and their preview
// and print buttons. A window makes its own checks (rights, the fields of the
// letter, the dates) and says how a student's letter is filled; these run
// the letter job and show the user what came of it.

#include "core/letters/letter_job.h"

#include <QList>

#include <optional>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace ui {
class WindowRegistry;
}

namespace letters {

enum class LetterCommand
{
    Preview, // the letter of exactly one ticked student
    Print, // the letters of every ticked student
};

// Adds an unticked student to a tick list: the name shown and, in the item's
// Qt::UserRole, the key the student's letter finds the student by.
QListWidgetItem* addTickItem(QListWidget* list, const QString& name, const QString& key = {});
// The ticked items of a tick list, in list order, each with its row, its text
// and its key.
QList<TickedStudent> tickedStudents(const QListWidget* list);
// Ticks or unticks every item of a tick list, without a signal per item.
void tickAll(QListWidget* list, bool ticked);

// Whether enough students are ticked for the command: a preview wants exactly
// one ("حدد طالب واحد فقط"), a print at least one ("حدد طالب واحد على
// الأقل"). Says so when not.
bool enoughTicked(LetterCommand command, qsizetype ticked);
// Whether a template is chosen (its path not empty); says
// "حدد النموذج المستخدم للطباعة" when not.
bool templateChosen(const QString& templatePath);

// The preview button once the window's checks have passed: the letter of
// `student` opened in the word processor, with the wait cursor meanwhile.
// What went wrong is said. True when the letter was shown.
bool previewLetter(const LetterJobSetup& setup, const TickedStudent& student);

// The print button once the window's checks have passed: the letters of
// `students` printed while the progress window shows `caption` over `window`
// (disabled meanwhile) and counts the `listed` names of the list; the outcome
// is said when it ends. Nothing when the template could not be read (that is
// said instead).
std::optional<PrintOutcome> printLetters(ui::WindowRegistry& windows, QWidget* window,
    const QString& caption, const LetterJobSetup& setup, const QList<TickedStudent>& students,
    int listed);

} // namespace letters
