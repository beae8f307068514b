#pragma once

// A written .docx read back for checks: its body's tables and orientation.

#include "core/platform/docx/document.h"

#include <QList>
#include <QString>

#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace testing {

struct Opened
{
    QString path;
    pugi::xml_document xml;
    pugi::xml_node body;
    std::vector<pugi::xml_node> tables;
    bool landscape = false;
};

// Writes the document as the program shows it to the user: its tables fitted
// to their columns first (platform::office::showDocument).
inline void saveAsShown(platform::docx::Document& document, const QString& path)
{
    document.fitTables();
    document.save(path);
}

inline void saveAsShown(platform::docx::Document&& document, const QString& path)
{
    saveAsShown(document, path);
}

inline std::unique_ptr<Opened> readBack(const QString& path)
{
    auto opened = std::make_unique<Opened>();
    opened->path = path;
    const QByteArray xml = platform::docx::readDocumentXml(path).toUtf8();
    opened->xml.load_buffer(xml.constData(), size_t(xml.size()));
    opened->body = opened->xml.child("w:document").child("w:body");
    for (pugi::xml_node t : opened->body.children("w:tbl"))
        opened->tables.push_back(t);
    opened->landscape
        = std::string_view(
              opened->body.child("w:sectPr").child("w:pgSz").attribute("w:orient").value())
        == "landscape";
    return opened;
}

// The text of every run under `node`, joined.
inline QString textOf(pugi::xml_node node)
{
    QString text;
    for (pugi::xpath_node t : node.select_nodes(".//w:t"))
        text += QString::fromUtf8(t.node().child_value());
    return text;
}

// The text a reader sees under `node`: its runs' text, a line break or a
// carriage return as "\n", a tab as "\t", and each paragraph ended by "\n".
// What lies between the elements (the indenting of a template written by
// hand) is no text.
inline QString visibleTextOf(pugi::xml_node node)
{
    QString text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = child.name();
        if (name == "w:t")
            text += QString::fromUtf8(child.child_value());
        else if (name == "w:br" || name == "w:cr")
            text += QLatin1Char('\n');
        else if (name == "w:tab" && std::string_view(node.name()) == "w:r")
            text += QLatin1Char('\t');
        else if (child.type() == pugi::node_element)
            text += visibleTextOf(child);
        if (name == "w:p")
            text += QLatin1Char('\n');
    }
    return text;
}

// How many children of `node` are named `name`.
inline int countOf(pugi::xml_node node, const char* name)
{
    int count = 0;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name))
        ++count;
    return count;
}

// The rows of a table, and one cell by row and column (from 0).
inline std::vector<pugi::xml_node> rowsOf(pugi::xml_node table)
{
    std::vector<pugi::xml_node> rows;
    for (pugi::xml_node tr : table.children("w:tr"))
        rows.push_back(tr);
    return rows;
}

inline pugi::xml_node cellOf(pugi::xml_node table, int row, int column)
{
    int c = 0;
    for (pugi::xml_node tc : rowsOf(table).at(size_t(row)).children("w:tc"))
        if (c++ == column)
            return tc;
    return {};
}

// A report table closes with a row across it that holds the signature
// table: that row, and the signature table in it.
inline pugi::xml_node signatureRowOf(pugi::xml_node reportTable)
{
    return rowsOf(reportTable).back();
}

inline pugi::xml_node signaturesOf(pugi::xml_node reportTable)
{
    return signatureRowOf(reportTable).child("w:tc").child("w:tbl");
}

// The table's column widths in points.
inline QList<double> columnWidths(pugi::xml_node table)
{
    QList<double> widths;
    for (pugi::xml_node col : table.child("w:tblGrid").children("w:gridCol"))
        widths << col.attribute("w:w").as_int() / 20.0;
    return widths;
}

// Whether a cell has the reports' grey shading.
inline bool shaded(pugi::xml_node tc)
{
    return QString::fromUtf8(tc.child("w:tcPr").child("w:shd").attribute("w:fill").value())
               .compare(QStringLiteral("E6E6E6"), Qt::CaseInsensitive)
        == 0;
}

} // namespace testing
