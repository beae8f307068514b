#pragma once

// What an analysis finds, as data: named columns over rows of typed values.
// The window shows it through a model, the reports print it and the letters
// read it; each shows a value as text() gives it, so a document always says
// what the window shows. How a column looks on screen (width, alignment,
// shading) is the view's business, not the table's.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <variant>

namespace analysis {

// What a column of an analysis holds. Code finds a column by its kind,
// never by counting positions.
enum class Column
{
    Serial, // "م": the row's number in the list
    Name, // "الاسم"
    Class, // "الصف"
    Section, // "الفصل"
    Subject, // "المادة"
    Grade, // the grade or level found in the one subject analysed
    SubjectGrade, // the grade or level found in one of the class's subjects
    Students, // "عدد الطلاب": the students counted
    GradeCount, // the students at one grade or level
    GradeShare, // their share of the students counted, "نسبة"
    WeakCount, // "الضعف": the students at a grade of the weakness choice
    WeakShare,
    ExcelCount, // "التفوق": the students at a grade of the excellence choice
    ExcelShare,
    ClassRank, // "الترتيب على الصف"
    SectionRank, // "الترتيب على الفصل"
    ResultsAtGrade, // the number of a student's results at one grade
    OverallGrade, // the student's overall grade
    OverallLevel, // "المستوى العام"
};

struct ResultColumn
{
    ResultColumn(Column kind, const QString& heading, const QString& about = {})
        : kind(kind)
        , heading(heading)
        , about(about)
    {
    }

    Column kind;
    QString heading; // as the grid and the reports head the column
    // The subject (SubjectGrade) or the stored grade word (GradeCount,
    // GradeShare, ResultsAtGrade) the column is about; empty for the others.
    QString about;
};

// One cell: nothing, a whole number, a share in percent, or a text.
class Value
{
public:
    Value() = default;
    explicit Value(qint64 number)
        : m_value(number)
    {
    }
    explicit Value(const QString& text)
        : m_value(text)
    {
    }
    // `count` as a share of `total` in percent; 0 when the total is not positive.
    static Value share(int count, int total);
    // A field the program stores as a whole number, as the database holds
    // it: a number whether it is stored as one or as its text, nothing when
    // it is null, any other value as its text.
    static Value stored(const QVariant& field);

    std::optional<qint64> number() const;
    // As the grid shows it and the documents print it: a number in digits,
    // a share as percentText() writes it ("33.33 %"), nothing as "".
    QString text() const;

    bool operator==(const Value& other) const = default;

private:
    struct Share
    {
        double percent = 0;
        bool operator==(const Share& other) const = default;
    };
    std::variant<std::monostate, qint64, Share, QString> m_value;
};

struct ResultTable
{
    QList<ResultColumn> columns;
    QList<QList<Value>> rows; // a row shorter than the columns is empty past its end

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    // The first column of the kind; -1 when there is none.
    int columnOf(Column kind) const;
    // The text of a cell; empty outside the table.
    QString text(int row, int column) const;
    // The text of the row's first cell of the kind; empty when there is none.
    QString text(int row, Column kind) const;
    QStringList headings() const;
};

} // namespace analysis
