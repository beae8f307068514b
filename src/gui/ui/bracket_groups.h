#pragma once

#include <QString>

namespace ui {

// The text with each bracketed group kept from breaking across lines where
// a label wraps it: a short group ("( 1 )", "( اختر الكل )") stays whole on
// one line, and a longer one at least keeps its brackets beside the words
// they hold. The spaces concerned become no-break spaces, which read the
// same.
QString withBracketGroupsUnbroken(const QString& text);

} // namespace ui
