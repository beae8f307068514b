#pragma once

#include <QString>

namespace common {

// A name, or any short value, as one line: the way a name is shown in lists
// and messages, filled into letters and sent as a print job's or a file's
// name. A spreadsheet cell may hold it over several lines (Alt+Enter), or
// with a tab. Every run of blanks that holds a line break (CR, LF, CR LF, a
// vertical tab, a form feed, a line or paragraph separator) or a tab becomes
// one blank, and the blanks at either end go; blanks between two words of a
// line are kept as they are. What is stored is never changed: this is only
// how the value is shown and sent.
QString oneLine(const QString& text);

// A value as a document prints it: on one line, as oneLine() makes it, when
// it holds a line break or a tab; otherwise exactly as it is, its blanks at
// either end included (a text a letter composes may end with one).
QString printedOnOneLine(const QString& text);

} // namespace common
