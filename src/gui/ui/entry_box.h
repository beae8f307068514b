#pragma once

#include <QString>

class QWidget;

namespace ui {

// Makes `box` (a QLineEdit or a QPlainTextEdit) a data-entry box: when it
// gets the focus the keyboard switches to `layout` ("a" for Arabic, "e" for
// English, as switchKeyboardLayout takes them) and the box selects its whole
// text, once the click that gave the focus has placed the cursor. The layout
// is kept in the box's "keyboardLayout" property.
void watchEntryBox(QWidget* box, const QString& layout = QStringLiteral("a"));

} // namespace ui
