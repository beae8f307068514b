#pragma once

// The school's settings: the one row of the settings table, typed. Only
// school_settings.cpp knows the table's columns (its glossary is there); the
// rest of the program reads and changes a SchoolSettings, which the session
// keeps (db::Session::settings(), storeSettings()).
//
// The row is stored as it was typed: a number, a stage or a choice the
// program cannot read (an unknown word, a size such as "12pt") is kept as it
// stands, shown by the settings windows as it stands, and written back
// unchanged. A font size that reads is shown as the documents print it
// (FontSize). Storing writes only the columns whose values changed.

#include "core/app/school_stage.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>

namespace db {
class Database;
}

namespace app {

// The settings table's name.
inline const QString kSettingsTable = QStringLiteral("optionform");

// A length in points as the row holds it: a number, nothing, or a text that
// is no number. The settings windows show and store its text as it stands;
// documents take points().
class Points
{
public:
    Points() = default;
    explicit Points(const QString& text)
        : m_text(text)
    {
    }
    explicit Points(int points)
        : m_text(QString::number(points))
    {
    }

    const QString& text() const { return m_text; }
    // The size when the text reads as a positive number, blanks around it
    // allowed; nothing otherwise.
    std::optional<double> points() const;

    bool operator==(const Points&) const = default;

private:
    QString m_text;
};

// The font sizes the word processor takes, in points.
constexpr double kSmallestFontSize = 1;
constexpr double kLargestFontSize = 1638;

// The one reading of a font size, typed in the font dialog or stored in the
// settings row alike: "12", "10.5", or in Arabic digits "١٠٫٥", blanks around
// it allowed, from 1 to 1638. The documents set sizes in half points, so the
// size is the half point nearest the number, a quarter going up: 10.3 and
// 10.25 are 10.5, 10.2 is 10, 10.75 is 11. Nothing for a text that is no
// number (a comma is no decimal point: "10,5" is refused rather than read as
// 105) or a number outside the word processor's sizes.
std::optional<double> readFontSize(const QString& text);
// A font size as the settings hold it: the number in single precision, as
// the font dialog gives it ("12", "10.5").
QString fontSizeText(double points);

// A font size as the row holds it: a number, nothing, or a text that is no
// size. The documents print points(), and the settings windows show it.
class FontSize
{
public:
    FontSize() = default;
    explicit FontSize(const QString& text)
        : m_text(text)
    {
    }
    explicit FontSize(double points)
        : m_text(fontSizeText(points))
    {
    }

    // As stored.
    const QString& text() const { return m_text; }
    // The size it reads as (readFontSize()); nothing when it reads as none.
    std::optional<double> points() const { return readFontSize(m_text); }
    // What the settings windows show: the size as the documents print it
    // ("10.5" for a stored 10.3), or the text as it stands when it reads as
    // no size.
    QString shown() const;

    bool operator==(const FontSize&) const = default;

private:
    QString m_text;
};

// What the letterhead prints opposite the Arabic lines, beside the logo.
enum class ThirdColumn
{
    EnglishLines, // "لا": the five English lines
    ReferenceLabels, // "نعم": the number, date and attachments labels
};
QString thirdColumnWord(ThirdColumn column);
std::optional<ThirdColumn> thirdColumnOfWord(const QString& word);

// The words the settings row stores for a choice.
template <typename Choice> struct ChoiceWords;
template <> struct ChoiceWords<SchoolStage>
{
    static QString wordOf(SchoolStage stage) { return stageWord(stage); }
    static std::optional<SchoolStage> choiceOf(const QString& word) { return stageOfWord(word); }
};
template <> struct ChoiceWords<ThirdColumn>
{
    static QString wordOf(ThirdColumn column) { return thirdColumnWord(column); }
    static std::optional<ThirdColumn> choiceOf(const QString& word)
    {
        return thirdColumnOfWord(word);
    }
};

// A choice the row stores as a word. A word that names none of the choices
// is kept as it stands.
template <typename Choice> class StoredChoice
{
public:
    StoredChoice() = default;
    StoredChoice(Choice choice)
        : m_word(ChoiceWords<Choice>::wordOf(choice))
    {
    }
    static StoredChoice fromWord(const QString& word)
    {
        StoredChoice stored;
        stored.m_word = word;
        return stored;
    }

    // The choice the word names (exactly); nothing for any other word.
    std::optional<Choice> named() const { return ChoiceWords<Choice>::choiceOf(m_word); }
    const QString& word() const { return m_word; }

    bool operator==(const StoredChoice&) const = default;

private:
    QString m_word;
};

// A font of the printed documents: its face name as stored (trimmed by
// whoever needs it so) and its size.
struct PrintFont
{
    QString face;
    FontSize size;
    bool operator==(const PrintFont&) const = default;
};

// One printed line of the letterhead. Its text is nothing when the row holds
// no value at all, which the main window tells from an empty text.
struct LetterheadLine
{
    std::optional<QString> text;
    PrintFont font;
    bool operator==(const LetterheadLine&) const = default;
};

constexpr int kLetterheadLines = 5; // of each language

struct SchoolSettings
{
    // The program's title on the main window; nothing when the row holds no
    // value (the main window then keeps what it showed).
    std::optional<QString> programTitle;
    QString principalName;
    QString principalTitle;
    QString counsellorName;
    QString counsellorTitle;
    QString schoolYear; // as printed: "1448 هـ"
    QString region; // the school's region
    QString gender; // "بنين" or "بنات", as printed
    StoredChoice<SchoolStage> stage;

    Points logoHeight;
    Points logoWidth;
    std::array<LetterheadLine, kLetterheadLines> arabicLines;
    std::array<LetterheadLine, kLetterheadLines> englishLines;
    PrintFont bodyFont; // the rest of a report
    StoredChoice<ThirdColumn> thirdColumn;

    QString period; // the title of the loaded period; empty: none loaded
    std::optional<int> dayCorrection; // days added to today for the Hijri date
    std::optional<int> mainWindowState; // at the last exit: 0 normal, 1 minimised, 2 maximised

    // Not in the row: the school's logo file (data_folder/shear.gif under the
    // program folder), which the session fills in.
    QString logoFile;

    // The ten letterhead lines in the settings windows' order: Arabic 1-5,
    // then English 1-5.
    LetterheadLine& line(int index);
    const LetterheadLine& line(int index) const;
};

// Gives every letterhead line that holds text its default font: 14 points
// for the first line of each language, 10 for the others, "MS Sans Serif";
// a line without text (or without a value) keeps its own. The body always
// becomes 9 points "Arial".
void restoreDefaultFonts(SchoolSettings& settings);

// Reads the settings row (the table's first). Nothing when the table holds
// no row. Throws db::DbError when it cannot be read.
std::optional<SchoolSettings> readSchoolSettings(db::Database& database);

// Writes into the settings row the columns whose values differ between
// `stored` (the row as read) and `changed`. Throws db::DbError.
void writeSchoolSettings(
    db::Database& database, const SchoolSettings& stored, const SchoolSettings& changed);

// The columns of the settings table as its CREATE TABLE names them, in order.
QStringList settingsTableColumns();

// The settings row of a new database, column by column.
SchoolSettings deliveredSchoolSettings();
QList<std::pair<QString, QVariant>> settingsRowValues(const SchoolSettings& settings);

} // namespace app
