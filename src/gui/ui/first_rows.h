#pragma once

class QAbstractItemView;

namespace ui {

// Brings the first rows of a list or grid into view, and its first column:
// a list just filled opens on its beginning, whichever row is current.
void showFirstRows(QAbstractItemView* view);

} // namespace ui
