#pragma once

// One command of a letter window: the letters of the ticked students filled
// from one template, then the letter of one of them shown or all of them
// printed, and every letter that could not be made or printed reported under
// the student's name.
//
//   letters::LetterJob job({ templatePath, letters::schoolLogo(session), content, reason });
//   job.preview(ticked.first());               // throws common::Error to show
//   PrintOutcome outcome = job.print(ticked, listed, progress);
//
// The window says how the letter of a ticked student is filled (`content`):
// its placeholders read now, or nothing when the student can no longer be
// found. A job runs one command: one preview or one print.

#include "core/common/progress.h"
#include "core/letters/letter_run.h"
#include "core/platform/docx/template_fill.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace letters {

// A ticked student of a letter window's list.
struct TickedStudent
{
    int listRow = 0; // the student's place in the list, from 0
    QString name; // the name shown, which the letter is known by
    QString key; // what finds the student again (the identity number), when the list keeps one
};

// The placeholders of a student's letter, read at the time of the command.
// Nothing when the student can no longer be found. Throws common::Error with
// the message to show when they cannot be read.
using LetterContent
    = std::function<std::optional<QList<platform::docx::Replacement>>(const TickedStudent&)>;

struct LetterJobSetup
{
    QString templatePath;
    platform::docx::FillPicture picture; // the logo, for letters that carry one
    LetterContent content;
    // Why a student whose content is nothing gets no letter.
    QString studentMissing;
    // Said when no file stands at templatePath; empty: the run's own message.
    QString templateMissing = {};
    // Said when the file at templatePath is no Word template; empty: the
    // run's own message, which speaks of a file the user chose.
    QString templateDamaged = {};
};

class LetterJob
{
public:
    // Reads the template now. Throws common::Error with the message to show
    // when it is missing or is no Word template.
    explicit LetterJob(LetterJobSetup setup);

    // Opens the letter of `student` as a new, unsaved document in the word
    // processor. Throws common::Error with the message to show: the student's
    // name and why there is no letter, or why it could not be shown.
    void preview(const TickedStudent& student);

    // Makes the letters of `students` and prints them in that order, one
    // printer job each. `progress` counts the whole list of `listed` names,
    // from 0 to `listed` one step at a time: the first third of the steps
    // as the letters are made, the rest as they are converted and sent. A
    // student without a letter is reported and the others still printed;
    // when no letter was made, nothing goes to the printer.
    PrintOutcome print(
        const QList<TickedStudent>& students, int listed, const common::Progress& progress = {});

private:
    // The letter's placeholders, or the reason it has none.
    std::optional<QList<platform::docx::Replacement>> contentOf(
        const TickedStudent& student, QString* reason) const;

    LetterJobSetup m_setup;
    LetterRun m_run;
};

} // namespace letters
