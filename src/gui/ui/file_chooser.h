#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace ui {

// The one door to the open-file dialog. Tests queue the answers instead:
// once a test has queued an answer no real dialog is ever shown, and an
// empty queue answers as a cancel.
class FileChooser
{
public:
    // The full path of the chosen file, or empty text when the user cancels.
    // `filter` is in Qt's form ("Excel files (*.xls *.xlsx)"); the dialog
    // shows only each filter's description.
    static QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter);

    // The dialog chooseOpenFile shows, built but not yet shown: Qt's own,
    // in the program's language and direction.
    static std::unique_ptr<QFileDialog> buildOpenDialog(
        QWidget* parent, const QString& caption, const QString& filter);

    // The next dialog answers with `path`; empty text stands for a cancel.
    static void setNextFileForTests(const QString& path);
};

} // namespace ui
