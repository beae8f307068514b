#pragma once

class QLabel;
class QPushButton;
class QWidget;

namespace imports {

// The picker's controls: the "..." button and the label that shows the
// chosen document's full path.
struct DocumentPickerControls
{
    QPushButton* button = nullptr;
    QLabel* pathLabel = nullptr;
};
DocumentPickerControls makeDocumentPicker();

// The document picker of the three import windows: asks for a spreadsheet
// and writes its full path into the window's path label; a cancel leaves the
// label as it was.
void pickDocument(QWidget* parent, QLabel* pathLabel);

// True when a document has been chosen; otherwise tells the user so and
// returns false. Every import command checks this before anything else.
bool documentChosen(const QLabel* pathLabel);

} // namespace imports
