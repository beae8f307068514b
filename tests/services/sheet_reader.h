#pragma once
// Reads a saved follow-up sheet back from its file: the first table's rows
// and cells as a word processor sees them, with each cell's borders named by
// the side of the page they stand on.

#include "core/platform/docx/document.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace testing {

struct SheetCell
{
    pugi::xml_node node;
    int span = 1;

    QString text() const
    {
        QString all;
        for (const pugi::xpath_node& t : node.select_nodes(".//w:t"))
            all += QString::fromUtf8(t.node().child_value());
        return all;
    }
    // What a heading cell says: its text, or what the picture of its text
    // turned to run up the cell shows.
    QString heading() const
    {
        const QString written = text();
        if (!written.isEmpty())
            return written;
        return QString::fromUtf8(node.select_node(".//wp:docPr").node().attribute("descr").value());
    }
    // The picture of a heading turned to run up the cell; none when the
    // heading is written across.
    pugi::xml_node turnedPicture() const { return node.select_node(".//wp:inline").node(); }
    QString shading() const
    {
        return QString::fromUtf8(node.child("w:tcPr").child("w:shd").attribute("w:fill").value());
    }
};

class ReadSheet
{
public:
    explicit ReadSheet(const QString& path)
    {
        const QByteArray xml = platform::docx::readDocumentXml(path).toUtf8();
        m_xml.load_buffer(xml.constData(), size_t(xml.size()));
        body = m_xml.child("w:document").child("w:body");
        table = body.child("w:tbl");
        rightToLeft = bool(table.child("w:tblPr").child("w:bidiVisual"));
        for (pugi::xml_node tr : table.children("w:tr")) {
            std::vector<SheetCell> row;
            for (pugi::xml_node tc : tr.children("w:tc"))
                row.push_back({ tc,
                    std::max(
                        1, tc.child("w:tcPr").child("w:gridSpan").attribute("w:val").as_int(1)) });
            rows.push_back(row);
        }
        for (pugi::xml_node col : table.child("w:tblGrid").children("w:gridCol"))
            columnWidths.push_back(col.attribute("w:w").as_int());
    }

    int tableCount() const { return int(body.select_nodes("w:tbl").size()); }

    // The cell of row r standing over grid column c (both from 0).
    SheetCell at(int r, int c) const
    {
        int start = 0;
        for (const SheetCell& cell : rows.at(size_t(r))) {
            if (c < start + cell.span)
                return cell;
            start += cell.span;
        }
        return {};
    }

    // The line of a cell's own border on the page side "top", "bottom",
    // "left" or "right": "double", "single", "nil", or empty when the cell has
    // none of its own. A right-to-left table names its sides from the start
    // of the line, so the page's left is its "right".
    QString border(const SheetCell& cell, const QString& side) const
    {
        QString name = side;
        if (rightToLeft && side == QLatin1String("left"))
            name = QStringLiteral("right");
        else if (rightToLeft && side == QLatin1String("right"))
            name = QStringLiteral("left");
        const QByteArray element = "w:" + name.toLatin1();
        return QString::fromUtf8(cell.node.child("w:tcPr")
                                     .child("w:tcBorders")
                                     .child(element.constData())
                                     .attribute("w:val")
                                     .value());
    }

    QStringList rowTexts(int r) const
    {
        QStringList texts;
        for (const SheetCell& cell : rows.at(size_t(r)))
            texts << cell.text();
        return texts;
    }

    QStringList rowHeadings(int r) const
    {
        QStringList headings;
        for (const SheetCell& cell : rows.at(size_t(r)))
            headings << cell.heading();
        return headings;
    }

    QStringList paragraphTexts() const
    {
        QStringList texts;
        for (pugi::xml_node p : body.children("w:p")) {
            QString text;
            for (const pugi::xpath_node& t : p.select_nodes(".//w:t"))
                text += QString::fromUtf8(t.node().child_value());
            texts << text;
        }
        return texts;
    }

    bool landscape() const
    {
        return QByteArray(body.child("w:sectPr").child("w:pgSz").attribute("w:orient").value())
            == "landscape";
    }

    pugi::xml_node body;
    pugi::xml_node table;
    bool rightToLeft = false;
    std::vector<std::vector<SheetCell>> rows;
    std::vector<int> columnWidths; // twips

private:
    pugi::xml_document m_xml;
};

} // namespace testing
