#include "core/app/school_settings.h"

#include "core/db/database.h"

#include <QHash>

#include <functional>
#include <vector>

namespace app {

namespace {

// One column of the settings row: its name, its type in the table, what
// the row stores for a SchoolSettings and how a stored value is read back.
struct Column
{
    enum Type
    {
        Text, // compared without regard to Latin letter case
        Integer,
    };
    QString name;
    Type type;
    std::function<QVariant(const SchoolSettings&)> stored;
    std::function<void(SchoolSettings&, const QVariant&)> read;
};

// A field without a value reads as an empty text, as the windows show it.
QString textOf(const QVariant& value)
{
    return value.toString();
}

QVariant storedValue(const QString& text)
{
    return text;
}
void readValue(const QVariant& value, QString& text)
{
    text = textOf(value);
}

QVariant storedValue(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}
void readValue(const QVariant& value, std::optional<QString>& text)
{
    text = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// A size is written as its text, which the INTEGER column keeps as a number
// when it reads as one.
QVariant storedValue(const Points& points)
{
    return points.text();
}
void readValue(const QVariant& value, Points& points)
{
    points = Points(textOf(value));
}

QVariant storedValue(const FontSize& size)
{
    return size.text();
}
void readValue(const QVariant& value, FontSize& size)
{
    size = FontSize(textOf(value));
}

template <typename Choice> QVariant storedValue(const StoredChoice<Choice>& choice)
{
    return choice.word();
}
template <typename Choice> void readValue(const QVariant& value, StoredChoice<Choice>& choice)
{
    choice = StoredChoice<Choice>::fromWord(textOf(value));
}

QVariant storedValue(const std::optional<int>& number)
{
    return number ? QVariant(*number) : QVariant();
}

// `field` gives the SchoolSettings member the column holds, for a const and a
// changeable SchoolSettings alike.
template <typename Field> Column makeColumn(const QString& name, Column::Type type, Field field)
{
    return { name, type, [field](const SchoolSettings& s) { return storedValue(field(s)); },
        [field](SchoolSettings& s, const QVariant& v) { readValue(v, field(s)); } };
}

// A whole number read from its text as `parse` reads it; nothing when it
// reads as none.
template <typename Field, typename Parse>
Column numberColumn(const QString& name, Field field, Parse parse)
{
    return { name, Column::Integer,
        [field](const SchoolSettings& s) { return storedValue(field(s)); },
        [field, parse](SchoolSettings& s, const QVariant& v) {
            bool ok = false;
            const int number = parse(textOf(v), &ok);
            field(s) = ok ? std::optional<int>(number) : std::nullopt;
        } };
}

// The columns in the table's order, and what each holds.
const std::vector<Column>& columns()
{
    static const std::vector<Column> list = [] {
        using T = Column::Type;
        std::vector<Column> c;
        // label_program: the program's title on the main window
        c.push_back(makeColumn(
            QStringLiteral("label_program"), T::Text,
            [](auto& s) -> auto& { return s.programTitle; }));
        // manejar_nam, manejar_manseb: the principal's name and title
        c.push_back(makeColumn(
            QStringLiteral("manejar_nam"), T::Text,
            [](auto& s) -> auto& { return s.principalName; }));
        c.push_back(makeColumn(
            QStringLiteral("manejar_manseb"), T::Text,
            [](auto& s) -> auto& { return s.principalTitle; }));
        // morshed_nam, morshed_manseb: the student counsellor's name and title
        c.push_back(makeColumn(
            QStringLiteral("morshed_nam"), T::Text,
            [](auto& s) -> auto& { return s.counsellorName; }));
        c.push_back(makeColumn(
            QStringLiteral("morshed_manseb"), T::Text,
            [](auto& s) -> auto& { return s.counsellorTitle; }));
        // school_year: the school year as printed ("1448 هـ")
        c.push_back(makeColumn(
            QStringLiteral("school_year"), T::Text, [](auto& s) -> auto& { return s.schoolYear; }));
        // manteka: the school's region
        c.push_back(makeColumn(
            QStringLiteral("manteka"), T::Text, [](auto& s) -> auto& { return s.region; }));
        // boy_girl: the school's gender, "بنين" or "بنات"
        c.push_back(makeColumn(
            QStringLiteral("boy_girl"), T::Text, [](auto& s) -> auto& { return s.gender; }));
        // marhala: the school's stage, "ابتدائي", "متوسط" or "ثانوي"
        c.push_back(makeColumn(
            QStringLiteral("marhala"), T::Text, [](auto& s) -> auto& { return s.stage; }));
        // shear_hig, shear_wid: the logo's printed height and width, points
        c.push_back(makeColumn(
            QStringLiteral("shear_hig"), T::Integer,
            [](auto& s) -> auto& { return s.logoHeight; }));
        c.push_back(makeColumn(
            QStringLiteral("shear_wid"), T::Integer, [](auto& s) -> auto& { return s.logoWidth; }));
        // a_N, sa_N, ka_N: the Arabic letterhead's line N (1-5): its text, its
        // font size in points and its font's face; e_N, se_N, ke_N: the
        // English letterhead's line N
        for (const QString& language : { QStringLiteral("a"), QStringLiteral("e") }) {
            for (int i = 0; i < kLetterheadLines; ++i) {
                const int index = language == QLatin1String("a") ? i : kLetterheadLines + i;
                const QString name = language + QLatin1Char('_') + QString::number(i + 1);
                c.push_back(makeColumn(
                    name, T::Text, [index](auto& s) -> auto& { return s.line(index).text; }));
                c.push_back(makeColumn(
                    QLatin1Char('s') + name,
                    T::Integer, [index](auto& s) -> auto& { return s.line(index).font.size; }));
                c.push_back(makeColumn(
                    QLatin1Char('k') + name,
                    T::Text, [index](auto& s) -> auto& { return s.line(index).font.face; }));
            }
        }
        // mozaf_s, mozaf_k: the font size and face of the rest of a report
        c.push_back(makeColumn(
            QStringLiteral("mozaf_s"), T::Integer,
            [](auto& s) -> auto& { return s.bodyFont.size; }));
        c.push_back(makeColumn(
            QStringLiteral("mozaf_k"), T::Text, [](auto& s) -> auto& { return s.bodyFont.face; }));
        // show_e: "نعم" prints the number, date and attachments labels opposite
        // the Arabic letterhead lines, "لا" the English lines
        c.push_back(makeColumn(
            QStringLiteral("show_e"), T::Text, [](auto& s) -> auto& { return s.thirdColumn; }));
        // fatra: the title of the period whose results are loaded; empty: none
        c.push_back(makeColumn(
            QStringLiteral("fatra"), T::Text, [](auto& s) -> auto& { return s.period; }));
        // sins: the day correction, days added to today for the Hijri date
        c.push_back(numberColumn(
            QStringLiteral("sins"), [](auto& s) -> auto& { return s.dayCorrection; },
            [](const QString& text, bool* ok) { return text.trimmed().toInt(ok); }));
        // Size: the main window's state at the last exit: 0 normal,
        // 1 minimised, 2 maximised
        c.push_back(numberColumn(
            QStringLiteral("Size"), [](auto& s) -> auto& { return s.mainWindowState; },
            [](const QString& text, bool* ok) { return text.toInt(ok); }));
        return c;
    }();
    return list;
}

} // namespace

std::optional<double> Points::points() const
{
    bool ok = false;
    const double value = m_text.trimmed().toDouble(&ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

QString fontSizeText(double points)
{
    return QString::number(double(float(points)), 'g', 7);
}

QString thirdColumnWord(ThirdColumn column)
{
    switch (column) {
    case ThirdColumn::EnglishLines:
        return QStringLiteral("لا");
    case ThirdColumn::ReferenceLabels:
        return QStringLiteral("نعم");
    }
    return {};
}

std::optional<ThirdColumn> thirdColumnOfWord(const QString& word)
{
    for (const ThirdColumn column : { ThirdColumn::EnglishLines, ThirdColumn::ReferenceLabels }) {
        if (word == thirdColumnWord(column))
            return column;
    }
    return std::nullopt;
}

LetterheadLine& SchoolSettings::line(int index)
{
    return index < kLetterheadLines ? arabicLines[size_t(index)]
                                    : englishLines[size_t(index - kLetterheadLines)];
}

const LetterheadLine& SchoolSettings::line(int index) const
{
    return const_cast<SchoolSettings*>(this)->line(index);
}

void restoreDefaultFonts(SchoolSettings& settings)
{
    for (int i = 0; i < 2 * kLetterheadLines; ++i) {
        LetterheadLine& line = settings.line(i);
        if (line.text.value_or(QString()).isEmpty())
            continue;
        const bool firstOfItsLanguage = i % kLetterheadLines == 0;
        line.font = { QStringLiteral("MS Sans Serif"), FontSize(firstOfItsLanguage ? 14 : 10) };
    }
    settings.bodyFont = { QStringLiteral("Arial"), FontSize(9) };
}

std::optional<SchoolSettings> readSchoolSettings(db::Database& database)
{
    const db::QueryResult result
        = database.query(QStringLiteral("select * from ") + kSettingsTable);
    if (result.rows.isEmpty())
        return std::nullopt;
    QHash<QString, int> columnOf; // by lower-case name: the row's columns answer to any case
    for (int c = 0; c < result.columns.size(); ++c)
        columnOf.insert(result.columns.at(c).toLower(), c);
    const QVector<QVariant>& row = result.rows.first();
    SchoolSettings settings;
    for (const Column& column : columns()) {
        const int c = columnOf.value(column.name.toLower(), -1);
        // A column the table lacks reads as one without a value.
        column.read(settings, c < 0 ? QVariant() : row.at(c));
    }
    return settings;
}

void writeSchoolSettings(
    db::Database& database, const SchoolSettings& stored, const SchoolSettings& changed)
{
    QStringList assignments;
    QVariantList values;
    for (const Column& column : columns()) {
        const QVariant value = column.stored(changed);
        if (value == column.stored(stored))
            continue;
        assignments << QStringLiteral("\"%1\" = ?").arg(column.name);
        values << value;
    }
    if (assignments.isEmpty())
        return;
    // The row read is the table's first: the same one is written.
    database.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT rowid FROM %1 LIMIT 1)")
                      .arg(kSettingsTable, assignments.join(QStringLiteral(", "))),
        values);
}

QStringList settingsTableColumns()
{
    QStringList definitions;
    for (const Column& column : columns())
        definitions << column.name
                + (column.type == Column::Integer ? QStringLiteral(" INTEGER")
                                                  : QStringLiteral(" TEXT COLLATE NOCASE"));
    return definitions;
}

SchoolSettings deliveredSchoolSettings()
{
    SchoolSettings s;
    s.programTitle = QStringLiteral("سنبراق");
    s.principalTitle = QStringLiteral("مدير المدرسة");
    s.counsellorTitle = QStringLiteral("الموجه الطلابي");
    s.schoolYear = QStringLiteral("1448 هـ");
    s.gender = QStringLiteral("بنين");
    s.stage = SchoolStage::Intermediate;
    s.logoHeight = Points(80);
    s.logoWidth = Points(80);
    const QStringList arabic { QStringLiteral("المملكة العربية السعودية"),
        QStringLiteral("وزارة التعليم"), QStringLiteral("الإدارة العامة للتعليم"),
        QStringLiteral("المدرسة المتوسطة"), QStringLiteral("شؤون الطلاب") };
    const QStringList english { QStringLiteral("Kingdom of Saudi Arabia"),
        QStringLiteral("Ministry of Education"), QStringLiteral("General Directorate of Education"),
        QStringLiteral("Intermediate School"), QStringLiteral("Student Affairs") };
    for (int i = 0; i < kLetterheadLines; ++i) {
        s.arabicLines[size_t(i)] = { arabic.at(i), { QStringLiteral("Amiri"), FontSize(12) } };
        s.englishLines[size_t(i)]
            = { english.at(i), { QStringLiteral("Liberation Serif"), FontSize(10) } };
    }
    s.bodyFont = { QStringLiteral("Amiri"), FontSize(12) };
    s.thirdColumn = ThirdColumn::ReferenceLabels;
    s.dayCorrection = 0;
    s.mainWindowState = 0;
    return s;
}

QList<std::pair<QString, QVariant>> settingsRowValues(const SchoolSettings& settings)
{
    QList<std::pair<QString, QVariant>> values;
    for (const Column& column : columns())
        values.append({ column.name, column.stored(settings) });
    return values;
}

} // namespace app
