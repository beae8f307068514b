#pragma once

class QLabel;
class QWidget;

namespace imports {

// The document picker of the three import windows: asks for a spreadsheet
// and writes its full path into the window's path label; a cancel leaves the
// label as it was.
void pickDocument(QWidget* parent, QLabel* pathLabel);

// True when a document has been chosen; otherwise tells the user so and
// returns false. Every import command checks this before anything else.
bool documentChosen(const QLabel* pathLabel);

} // namespace imports
