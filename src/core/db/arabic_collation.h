#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace db {

// The Arabic order of lists (ICU, tertiary strength): the "ar" collation of
// every connection, and the same order for lists sorted in memory.
class ArabicCollation
{
public:
    ArabicCollation();
    ~ArabicCollation();
    ArabicCollation(const ArabicCollation&) = delete;
    ArabicCollation& operator=(const ArabicCollation&) = delete;

    // False when ICU has no collator to give.
    bool isValid() const;

    // -1, 0 or 1 as `a` sorts before, with or after `b` (UTF-8 texts).
    int compare(QByteArrayView a, QByteArrayView b) const;
    // A key whose byte order is the order of compare(): computed once per
    // text, it spares a sort the collator's work on every comparison. Never
    // empty, so an empty key can stand for a NULL, which sorts first.
    QByteArray sortKey(const QString& text) const;

private:
    struct Collator;
    std::unique_ptr<Collator> m_collator;
};

} // namespace db
