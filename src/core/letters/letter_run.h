#pragma once

// One run of letters: the letters of the chosen students filled from one
// template, then one of them shown or all of them printed.
//
//   letters::LetterRun run(templatePath, letters::schoolLogo(session));
//   run.preview(studentName, replacements);   // one letter, as a new unsaved document
//
//   for (each ticked student)
//       run.add(studentName, replacementsOfThatStudent);
//   run.print(progress);             // every letter, one printer job each
//
// Each letter added is written to the run's private folder as soon as it is
// filled, so a run holds one letter in memory however many it prints.
// Printing converts all the run's letters to PDF with one start of the
// office suite and hands each to the default printer as one job as soon as
// its PDF is written, in the order the letters were added. A letter that
// cannot be filled, written, converted or sent is reported by its name; the
// others are still printed.

#include "core/common/progress.h"
#include "core/platform/docx/template_fill.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace db {
class Session;
}

namespace letters {

struct LetterFailure
{
    QString name; // the letter's name (the student's)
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

class LetterRun
{
public:
    // Reads the template now. Throws platform::docx::FillError (a message for
    // the user) when the file is missing or is no Word template.
    explicit LetterRun(const QString& templatePath, platform::docx::FillPicture picture = {});
    ~LetterRun();

    // Fills one letter to print and writes it into the run's folder. A letter
    // that cannot be filled (a picture placeholder without a usable picture)
    // or written is kept as a failure under its name.
    void add(const QString& name, const QList<platform::docx::Replacement>& replacements);
    // Keeps a letter that could not be made at all (its student gone) as a
    // failure under its name, in its place among the letters.
    void addUnmade(const QString& name, const QString& reason);

    int count() const { return int(m_letters.size()); }
    QString name(int index) const { return m_letters.at(index).name; }
    // The filled .docx of a letter in the run's folder; empty when it failed.
    // Printing removes it once converted.
    QString documentPath(int index) const { return m_letters.at(index).path; }
    // Why a letter could not be filled or written; empty when it was.
    QString failure(int index) const { return m_letters.at(index).failure; }

    // Fills the letter and opens it as a new, unsaved document in the word
    // processor. Throws common::Error with the message to show when it cannot.
    void preview(const QString& name, const QList<platform::docx::Replacement>& replacements) const;

    // Prints every letter added. `progress` is called with (0, count) before
    // the conversion and with (i + 1, count) once letter i and every letter
    // before it were sent or failed, as the printing goes.
    PrintOutcome print(const common::Progress& progress = {}) const;

private:
    struct Letter
    {
        QString name;
        QString path; // the filled .docx; empty when it failed
        QString failure;
    };
    // Writes a filled letter into the run's folder; its path, or a failure.
    QString write(int number, const QByteArray& bytes, QString* failure);

    platform::docx::TemplateFill m_template;
    platform::docx::FillPicture m_picture;
    QList<Letter> m_letters;
    std::unique_ptr<QTemporaryDir> m_folder; // made for the first letter added
};

// The school's logo for letters: "data_folder/shear.gif" of the program
// folder, to be shown at shear_hig × shear_wid points of the settings row.
// Without the file the logo is absent (its place in a letter stays empty);
// a file there that cannot be read gives empty bytes (a letter that asks for
// the logo then fails with a message); without numbers the size is invalid.
platform::docx::FillPicture schoolLogo(const db::Session& session);

// The logo placeholder "%الشعار%".
platform::docx::Replacement logoReplacement();

// A letter date from a date box: "1434/05/07" gives "07/05/1434", an empty
// box an empty text; anything else is no date (nothing).
std::optional<QString> lettersDate(const QString& box);

} // namespace letters
