#include "core/letters/letter_job.h"
#include "core/common/bidi.h"

#include "core/platform/desktop/desktop.h"

#include <algorithm>

namespace letters {

using platform::docx::Replacement;

namespace {

// The fixed templates of the program folder have a message of their own for
// a missing file; a chosen template is read by the run, which says its own.
QString checkedTemplate(const LetterJobSetup& setup)
{
    if (!setup.templateMissing.isEmpty()
        && !platform::desktop::ordinaryFileExists(setup.templatePath))
        throw common::Error(setup.templateMissing);
    return setup.templatePath;
}

// The run that reads the job's template. A damaged template is told with the
// job's own message when it has one (a fixed template of the program folder).
LetterRun openRun(const LetterJobSetup& setup)
{
    try {
        return LetterRun(checkedTemplate(setup), setup.picture);
    } catch (const platform::docx::FillError& error) {
        if (error.isDamage() && !setup.templateDamaged.isEmpty())
            throw common::Error(setup.templateDamaged);
        throw;
    }
}

} // namespace

LetterJob::LetterJob(LetterJobSetup setup)
    : m_setup(std::move(setup))
    , m_run(openRun(m_setup))
{
}

std::optional<QList<Replacement>> LetterJob::contentOf(
    const TickedStudent& student, QString* reason) const
{
    try {
        std::optional<QList<Replacement>> content = m_setup.content(student);
        if (!content)
            *reason = m_setup.studentMissing;
        return content;
    } catch (const common::Error& error) {
        *reason = error.message();
        return std::nullopt;
    }
}

void LetterJob::preview(const TickedStudent& student)
{
    QString reason;
    const std::optional<QList<Replacement>> content = contentOf(student, &reason);
    if (!content)
        throw common::Error(QStringLiteral("%1: %2").arg(common::isolated(student.name), reason));
    m_run.preview(student.name, *content);
}

PrintOutcome LetterJob::print(
    const QList<TickedStudent>& students, int listed, const common::Progress& progress)
{
    // The bar counts each listed student once, spread over the run's two
    // passes through the list: a third of the way as the letters are made,
    // the other two thirds as they are converted and sent, which go on
    // together letter by letter. `made` and `printed` are the rows of the
    // list each pass has gone past; every step moves the bar by one.
    qint64 made = 0;
    qint64 printed = 0;
    int shown = -1;
    const auto advance = [&] {
        const int reached = int((made + 2 * printed) / 3);
        while (shown < reached) {
            ++shown;
            if (progress)
                progress(shown, listed);
        }
    };
    advance();
    // The list row of each letter of the run. A student without a letter
    // keeps a place in the run, so failures are told in the order of the
    // list.
    QList<int> rowOfLetter;
    for (const TickedStudent& student : students) {
        QString reason;
        const std::optional<QList<Replacement>> content = contentOf(student, &reason);
        if (content)
            m_run.add(student.name, *content);
        else
            m_run.addUnmade(student.name, reason);
        const int row = std::clamp(student.listRow, 0, std::max(0, listed - 1));
        rowOfLetter << row;
        made = std::max(made, qint64(row) + 1);
        advance();
    }
    made = listed;
    advance();
    const PrintOutcome outcome = m_run.print([&](int done, int) {
        if (done > 0) {
            printed = std::max(printed, qint64(rowOfLetter.at(done - 1)) + 1);
            advance();
        }
    });
    printed = listed;
    advance();
    return outcome;
}

} // namespace letters
