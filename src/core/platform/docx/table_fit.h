#pragma once

// Fitting the text of a document's tables to their columns
// (Document::fitTables), by the rule of column_fit.h: each number is kept on
// one line with its sign (number_signs.h), each column's widest word is
// measured (word_meter.h), a column too narrow for it has its text set
// smaller, columns of one width read in one size, and a heading too long for
// its column across runs up its cell (text_picture.h). The header rows are
// fitted apart from the rows under them.

namespace platform::docx {

namespace detail {
struct DocumentData;
}

// Fits every table of the document, nested ones included. Fonts are read
// through the running application: without a GUI one this throws
// std::logic_error.
void fitTablesOf(detail::DocumentData& data);

} // namespace platform::docx
