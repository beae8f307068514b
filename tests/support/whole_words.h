#pragma once

// The words of a written table that do not fit their column: each word of
// each cell measured with the installed font's own metrics at its run's size,
// against the column's width less the cell's side margins. A word wider than
// that is broken inside by the word processor.

#include "support/docx_readback.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>

#include <pugixml.hpp>

namespace testing {

// Whether the face is installed, rather than stood in for by another.
inline bool fontInstalled(const QString& face)
{
    return QFontInfo(QFont(face)).family() == face;
}

// The width in points of a word in the face at the size, unhinted.
inline double wordWidth(const QString& face, double size, const QString& word)
{
    constexpr int pixels = 1000;
    QFont font(face);
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font).horizontalAdvance(word) * size / pixels;
}

// A side margin of a cell in points: its own, else the table's.
inline double sideMargin(pugi::xml_node table, pugi::xml_node tc, const char* side)
{
    const pugi::xml_node own = tc.child("w:tcPr").child("w:tcMar").child(side);
    const pugi::xml_node margin
        = own ? own : table.child("w:tblPr").child("w:tblCellMar").child(side);
    return margin.attribute("w:w").as_int() / 20.0;
}

// The size in points of a run's Arabic text; `inherited` when it sets none.
inline double complexSize(pugi::xml_node run, double inherited)
{
    const pugi::xml_node size = run.child("w:rPr").child("w:szCs");
    return size ? size.attribute("w:val").as_int() / 2.0 : inherited;
}

// "row r, column c: «word» is w points in a column of t", one for each word of
// the table's first `rows` rows (cells spanning one column) that is wider
// than its cell's text; every run in `face`, at `inheritedSize` unless it
// sets its own size.
inline QStringList wordsTooWide(
    pugi::xml_node table, int rows, const QString& face, double inheritedSize)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QList<double> widths = columnWidths(table);
    const std::vector<pugi::xml_node> tableRows = rowsOf(table);
    QStringList tooWide;
    for (int r = 0; r < rows && r < int(tableRows.size()); ++r) {
        int c = 0;
        for (pugi::xml_node tc : tableRows[size_t(r)].children("w:tc")) {
            const int column = c++;
            if (tc.child("w:tcPr").child("w:gridSpan"))
                continue;
            const double room = widths.value(column) - sideMargin(table, tc, "w:left")
                - sideMargin(table, tc, "w:right");
            for (pugi::xml_node p : tc.children("w:p")) {
                for (pugi::xml_node run : p.children("w:r")) {
                    const double size = complexSize(run, inheritedSize);
                    for (const QString& word : textOf(run).split(blanks, Qt::SkipEmptyParts)) {
                        const double width = wordWidth(face, size, word);
                        if (width > room)
                            tooWide << QStringLiteral(
                                "row %1, column %2: «%3» is %4 points in a column of %5")
                                           .arg(r)
                                           .arg(column)
                                           .arg(word)
                                           .arg(width, 0, 'f', 1)
                                           .arg(room, 0, 'f', 1);
                    }
                }
            }
        }
    }
    return tooWide;
}

} // namespace testing
