#pragma once
// The kind of a file as the desktop's opener reads it from the file's content
// where the desktop names no opener of its own: xdg-open asks `file
// --mime-type`, that is libmagic, which knows a Word document only by the
// entries its zip file starts with.

#include <QByteArray>
#include <QString>

#ifdef HAVE_LIBMAGIC
#include <magic.h>
#endif

namespace testing {

inline const QString kWordDocumentKind
    = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

// The MIME type libmagic reads from the bytes; a text naming the missing
// package when the tests were built without libmagic, so that a check of it
// fails and says why.
inline QString fileKindOf(const QByteArray& bytes)
{
#ifdef HAVE_LIBMAGIC
    magic_t cookie = magic_open(MAGIC_MIME_TYPE);
    if (!cookie)
        return QStringLiteral("(libmagic did not start)");
    QString kind = QStringLiteral("(libmagic has no database)");
    if (magic_load(cookie, nullptr) == 0) {
        const char* found = magic_buffer(cookie, bytes.constData(), size_t(bytes.size()));
        kind = found ? QString::fromLatin1(found) : QStringLiteral("(unreadable)");
    }
    magic_close(cookie);
    return kind;
#else
    Q_UNUSED(bytes);
    return QStringLiteral("(built without libmagic: install libmagic-dev)");
#endif
}

} // namespace testing
