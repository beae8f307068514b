#pragma once

// A written .docx read back for checks: its body's tables and orientation.

#include "platform/docx/document.h"

#include <QString>

#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace testing {

struct Opened
{
    pugi::xml_document xml;
    std::vector<pugi::xml_node> tables;
    bool landscape = false;
};

inline std::unique_ptr<Opened> readBack(const QString& path)
{
    auto opened = std::make_unique<Opened>();
    const QByteArray xml = platform::docx::readDocumentXml(path).toUtf8();
    opened->xml.load_buffer(xml.constData(), size_t(xml.size()));
    const pugi::xml_node body = opened->xml.child("w:document").child("w:body");
    for (pugi::xml_node t : body.children("w:tbl"))
        opened->tables.push_back(t);
    opened->landscape
        = std::string_view(body.child("w:sectPr").child("w:pgSz").attribute("w:orient").value())
        == "landscape";
    return opened;
}

// How many children of `node` are named `name`.
inline int countOf(pugi::xml_node node, const char* name)
{
    int count = 0;
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name))
        ++count;
    return count;
}

} // namespace testing
