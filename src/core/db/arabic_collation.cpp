/*
 * Wraps an ICU collator for the Arabic locale at tertiary strength, kept inside the Collator
 * struct. It compares UTF-8 byte strings and builds binary sort keys from QString text. isValid
 * tells whether the collator was created, since a failed creation leaves it null.
 */
#include "core/db/arabic_collation.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

namespace db {

struct ArabicCollation::Collator
{
    std::unique_ptr<icu::Collator> icu;
};

ArabicCollation::ArabicCollation()
    : m_collator(std::make_unique<Collator>())
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale("ar"), status));
    // On failure icu stays null; compare and sortKey need a collator, so isValid must hold before
    // they are called.
    if (U_FAILURE(status) || !collator)
        return;
    // Tertiary strength tells apart base letters, marks and case.
    collator->setStrength(icu::Collator::TERTIARY);
    m_collator->icu = std::move(collator);
}

ArabicCollation::~ArabicCollation() = default;

bool ArabicCollation::isValid() const
{
    return m_collator->icu != nullptr;
}

int ArabicCollation::compare(QByteArrayView a, QByteArrayView b) const
{
    UErrorCode status = U_ZERO_ERROR;
    const auto result = m_collator->icu->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
        icu::StringPiece(b.data(), int32_t(b.size())), status);
    // An ICU error makes the two strings compare as equal.
    if (U_FAILURE(status))
        return 0;
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

QByteArray ArabicCollation::sortKey(const QString& text) const
{
    const icu::UnicodeString unicode(
        false, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    // A 64-byte buffer is tried first; getSortKey returns the full length it needs, so a longer
    // key is handled by one resize and a second call.
    QByteArray key(64, Qt::Uninitialized);
    int32_t length = m_collator->icu->getSortKey(
        unicode, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = m_collator->icu->getSortKey(
            unicode, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    // ICU ends the key with a zero byte, which adds nothing to the order.
    key.resize(length > 0 ? length - 1 : 0);
    // An empty key (from empty text or a failure) becomes the single byte 0x01, so that every key
    // is non-empty.
    if (key.isEmpty())
        key = QByteArray(1, '\1');
    return key;
}

} // namespace db
