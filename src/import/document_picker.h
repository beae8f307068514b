#pragma once

class QLabel;
class QWidget;

namespace imports {

// The document picker of the three import windows: asks for a spreadsheet
// and writes its full path into the window's path label; a cancel leaves the
// label as it was.
void pickDocument(QWidget* parent, QLabel* pathLabel);

} // namespace imports
