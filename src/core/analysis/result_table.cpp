/*
 * Turns analysis cells into the text the grid shows and the documents print, and looks up columns
 * and cells of a ResultTable. A Value holds nothing, a whole number, a share in percent or a text.
 * text() writes each kind, a share through percentWritten, so every reader of a table gets the
 * same string. stored() turns a database field into a Value. The table's lookups go through
 * columnOf and the row's own value list, and give empty text outside the table.
 */
#include "core/analysis/result_table.h"

#include <cmath>

namespace analysis {

namespace {

// Two decimals, a tie going to the even digit, no trailing zeros, then " %".
QString percentWritten(double percent)
{
    // nearbyint rounds a tie to the even neighbour in the default rounding mode.
    const double hundredths = std::nearbyint(percent * 100.0);
    // Example: 12.5 becomes 1250 hundredths, is written "12.50", loses its zeros to "12.5" and
    // returns "12.5 %"; 100/3 gives 3333 hundredths and "33.33 %".
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative percent can round to negative zero and be chopped to "-0"; it is written as
    // plain 0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text + QStringLiteral(" %");
}

} // namespace

Value Value::share(int count, int total)
{
    Value value;
    // A total of zero or below gives 0 rather than dividing; 1 of 3 gives 33.333..., written
    // "33.33 %".
    value.m_value = Share { total <= 0 ? 0.0 : count * 100.0 / total };
    return value;
}

Value Value::stored(const QVariant& field)
{
    if (field.isNull())
        return {};
    // Fields already typed as whole numbers become numbers with no text step.
    if (field.typeId() == QMetaType::LongLong || field.typeId() == QMetaType::Int)
        return Value(field.toLongLong());
    const QString text = field.toString();
    if (field.typeId() == QMetaType::QString) {
        // Only the text the number itself writes: "07" or "+7" stay as typed.
        bool whole = false;
        const qint64 number = text.toLongLong(&whole);
        // The number must write back to the very same text: "-5" gives -5 and "-5" again, so it
        // becomes a number.
        if (whole && QString::number(number) == text)
            return Value(number);
    }
    // Any other type, or a text that is not exactly a number, is kept as its text.
    return Value(text);
}

std::optional<qint64> Value::number() const
{
    if (const qint64* number = std::get_if<qint64>(&m_value))
        return *number;
    return std::nullopt;
}

QString Value::text() const
{
    if (const qint64* number = std::get_if<qint64>(&m_value))
        return QString::number(*number);
    if (const Share* share = std::get_if<Share>(&m_value))
        return percentWritten(share->percent);
    if (const QString* text = std::get_if<QString>(&m_value))
        return *text;
    // The empty alternative gives empty text.
    return {};
}

int ResultTable::columnOf(Column kind) const
{
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).kind == kind)
            return c;
    }
    // The scan stops at the first match, so of two columns of one kind the leftmost wins.
    return -1;
}

QString ResultTable::text(int row, int column) const
{
    // QList::value gives an empty Value past the row's end, so a short row reads empty; a negative
    // column, as columnOf gives for a missing kind, reads empty as well.
    if (row < 0 || row >= rows.size() || column < 0)
        return {};
    return rows.at(row).value(column).text();
}

QString ResultTable::text(int row, Column kind) const
{
    return text(row, columnOf(kind));
}

QStringList ResultTable::headings() const
{
    QStringList list;
    list.reserve(columns.size());
    for (const ResultColumn& column : columns)
        list << column.heading;
    return list;
}

} // namespace analysis
