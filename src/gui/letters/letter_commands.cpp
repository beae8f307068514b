/*
 * Free functions that fill and read a checkable student list, check the tick count and the
 * template before a command, and run one letter job for a preview or a print. Each check shows its
 * message and returns false, so a caller stops at the first false. previewLetter and printLetters
 * turn a common::Error from the job into a message instead of letting it leave. A student's key
 * travels in Qt::UserRole from addTickItem to tickedStudents, which puts it in each TickedStudent
 * beside its row and text.
 */
#include "gui/letters/letter_commands.h"

#include "gui/ui/busy_cursor.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_scope.h"

#include <QListWidget>

namespace letters {

QListWidgetItem* addTickItem(QListWidget* list, const QString& name, const QString& key)
{
    auto* item = new QListWidgetItem(name, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // An empty key is not stored, so tickedStudents reads an empty string back for that item.
    if (!key.isEmpty())
        item->setData(Qt::UserRole, key);
    return item;
}

QList<TickedStudent> tickedStudents(const QListWidget* list)
{
    QList<TickedStudent> ticked;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (item->checkState() == Qt::Checked)
            ticked.append({ row, item->text(), item->data(Qt::UserRole).toString() });
    }
    return ticked;
}

void tickAll(QListWidget* list, bool ticked)
{
    // Listeners of the list's own signals, such as a tick counter, see none of these changes and
    // must be updated by the caller.
    const QSignalBlocker quiet(list);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    list->viewport()->update();
}

bool enoughTicked(LetterCommand command, qsizetype ticked)
{
    // A preview with 0 or 2 ticked fails here; a print passes any count from 1 up.
    if (command == LetterCommand::Preview && ticked != 1) {
        ui::msg(QStringLiteral("حدد طالب واحد فقط"), ui::MsgStyle::Ok);
        return false;
    }
    if (command == LetterCommand::Print && ticked == 0) {
        ui::msg(QStringLiteral("حدد طالب واحد على الأقل"), ui::MsgStyle::Ok);
        return false;
    }
    return true;
}

bool templateChosen(const QString& templatePath)
{
    if (!templatePath.isEmpty())
        return true;
    ui::msg(QStringLiteral("حدد النموذج المستخدم للطباعة"), ui::MsgStyle::Ok);
    return false;
}

bool previewLetter(const LetterJobSetup& setup, const TickedStudent& student)
{
    // The message is shown only after the busy cursor's scope has ended, so the wait cursor is
    // gone while the user reads it.
    QString failure;
    {
        ui::BusyCursor busy;
        try {
            LetterJob(setup).preview(student);
            return true;
        } catch (const common::Error& error) {
            failure = error.message();
        }
    }
    ui::msg(failure, ui::MsgStyle::Ok);
    return false;
}

std::optional<PrintOutcome> printLetters(ui::WindowRegistry& windows, QWidget* window,
    const QString& caption, const LetterJobSetup& setup, const QList<TickedStudent>& students,
    int listed)
{
    std::optional<LetterJob> job;
    try {
        // Building the job can throw; that ends here with a message and nullopt, before any
        // progress window opens.
        job.emplace(setup);
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Ok);
        return std::nullopt;
    }
    PrintOutcome outcome;
    {
        // The progress maximum is `listed`, the whole list's count, not the number ticked; the
        // callback passes `done` straight to setValue and ignores its second argument.
        ui::ProgressScope progress(windows, window, caption, listed);
        ui::BusyCursor busy;
        outcome = job->print(students, listed, [&](int done, int) { progress.setValue(done); });
    }
    ui::msg(outcome.message(), ui::MsgStyle::Ok);
    return outcome;
}

} // namespace letters
