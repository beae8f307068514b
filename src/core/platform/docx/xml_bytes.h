#pragma once

// Collects pugixml's output straight into a byte array, without a stream and
// a copy in between: the XML of a package part is written where it is kept.

#include <QByteArray>

#include <pugixml.hpp>

namespace platform::docx {

class XmlBytesWriter : public pugi::xml_writer
{
public:
    explicit XmlBytesWriter(QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    void write(const void* data, size_t size) override
    {
        m_bytes.append(static_cast<const char*>(data), qsizetype(size));
    }

private:
    QByteArray& m_bytes;
};

} // namespace platform::docx
