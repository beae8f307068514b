#pragma once

// One run of letters: the letters of the ticked students of a letter window
// filled from one template, then the letter of one of them shown or all of
// them printed, and every letter that could not be made or printed reported
// under the student's name.
//
//   letters::LetterRun run({ templatePath, letters::schoolLogo(session), content, reason });
//   run.preview(ticked.first());                   // throws common::Error to show
//   PrintOutcome outcome = run.print(ticked, listed, progress);
//
// The window says how the letter of a ticked student is filled (`content`):
// its placeholders read now, or nothing when the student can no longer be
// found. A run serves one command: one preview or one print. A letter is
// known by its student's name on one line (common::oneLine): the name of
// its print job, of the document shown, and in the messages.
//
// Each letter is written to the run's private folder as soon as it is
// filled, so a run holds one letter in memory however many it prints.
// Printing converts all the run's letters to PDF with one start of the
// office suite and hands each to the default printer as one job as soon as
// its PDF is written, in the order of the list. A letter that cannot be
// filled, written, converted or sent is reported by its name; the others
// are still printed.

#include "core/common/progress.h"
#include "core/platform/docx/template_fill.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace db {
class Session;
}

namespace letters {

struct LetterFailure
{
    QString name; // the letter's name: the student's, on one line
    QString reason;
};

struct PrintOutcome
{
    int sent = 0; // jobs the printer accepted
    QList<LetterFailure> failures; // in the order of the letters
    // The printer the letters went to, when the print server says it is
    // stopped once they were sent: they wait in its queue, unprinted.
    QString stoppedPrinter;
    QString stopReason; // the server's words on why, when it gave any
    bool ok() const { return failures.isEmpty(); }
    // "تم إرسال جميع أوامر الطباعة" when every letter was sent, otherwise the
    // names of the letters that were not, each with its reason; then, when
    // the printer is stopped, that nothing will print until it runs again,
    // and why.
    QString message() const;
};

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

struct LetterRunSetup
{
    QString templatePath;
    platform::docx::FillPicture picture = {}; // the logo, for letters that carry one
    LetterContent content = {}; // how the letter of a ticked student is filled
    // Why a student whose content is nothing gets no letter.
    QString studentMissing = {};
    // Said when no file stands at templatePath; empty: the run's own message.
    QString templateMissing = {};
    // Said when the file at templatePath is no Word template; empty: the
    // run's own message, which speaks of a file the user chose.
    QString templateDamaged = {};
};

class LetterRun
{
public:
    // Reads the template now. Throws common::Error with the message to show
    // when it is missing or is no Word template: the setup's own words when
    // it has them, otherwise platform::docx::FillError with the run's.
    explicit LetterRun(LetterRunSetup setup);
    ~LetterRun();

    // Opens the letter of `student` as a new, unsaved document in the word
    // processor. Throws common::Error with the message to show: the student's
    // name and why there is no letter, or why it could not be shown.
    void preview(const TickedStudent& student) const;

    // Makes the letters of `students` and prints them in that order, one
    // printer job each. `progress` counts the whole list of `listed` names,
    // from 0 to `listed` one step at a time: the first third of the steps
    // as the letters are made, the rest as they are converted and sent. A
    // student without a letter is reported and the others still printed;
    // when no letter was made, nothing goes to the printer.
    PrintOutcome print(
        const QList<TickedStudent>& students, int listed, const common::Progress& progress = {});

private:
    struct Letter
    {
        QString name; // on one line
        QString path; // the filled .docx; empty when it failed
        QString failure;
    };

    // The letter's placeholders, or the reason it has none.
    std::optional<QList<platform::docx::Replacement>> contentOf(
        const TickedStudent& student, QString* reason) const;
    // Fills one letter to print and writes it into the run's folder. A letter
    // that cannot be filled (a picture placeholder without a usable picture)
    // or written is kept as a failure under its name.
    void add(const QString& name, const QList<platform::docx::Replacement>& replacements);
    // Writes a filled letter into the run's folder; its path, or a failure.
    QString write(int number, const QByteArray& bytes, QString* failure);
    // Prints every letter made. `progress` is called with (0, count) before
    // the conversion and with (i + 1, count) once letter i and every letter
    // before it were sent or failed, as the printing goes.
    PrintOutcome printLetters(const common::Progress& progress) const;

    LetterRunSetup m_setup;
    platform::docx::TemplateFill m_template;
    QList<Letter> m_letters;
    std::unique_ptr<QTemporaryDir> m_folder; // made for the first letter written
};

// The school's logo for letters: "data_folder/shear.gif" of the program
// folder, to be shown at shear_hig × shear_wid points of the settings row.
// Without the file the logo is absent (its place in a letter stays empty);
// a file there that cannot be read gives empty bytes (a letter that asks for
// the logo then fails with a message); without numbers the size is invalid.
platform::docx::FillPicture schoolLogo(const db::Session& session);

// The logo placeholder "%الشعار%".
platform::docx::Replacement logoReplacement();

} // namespace letters
