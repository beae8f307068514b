#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace ui {

// The kinds of file a school hands the program, each looked for in a folder
// of its own.
enum class FileKind
{
    Template, // a letter template
    Logo, // the school's logo
    Workbook // a spreadsheet to import
};

// The one door to the open-file dialog. Tests queue the answers instead:
// once a test has queued an answer no real dialog is ever shown, and an
// empty queue answers as a cancel.
class FileChooser
{
public:
    // The full path of the chosen file, or empty text when the user cancels.
    // `filter` is in Qt's form ("Excel files (*.xls *.xlsx)"); the dialog
    // shows only each filter's description. The dialog opens in
    // startFolder(kind), and the folder of a chosen file (a queued answer's
    // too) is remembered for the next choice of that kind.
    static QString chooseOpenFile(
        QWidget* parent, FileKind kind, const QString& caption, const QString& filter);

    // The dialog chooseOpenFile shows, built but not yet shown: Qt's own,
    // in the program's language and direction, in startFolder(kind).
    static std::unique_ptr<QFileDialog> buildOpenDialog(
        QWidget* parent, FileKind kind, const QString& caption, const QString& filter);

    // Where the dialog of `kind` opens: the folder a file of that kind was
    // last chosen from, while it is still a folder; else firstFolder().
    // Never the folder the program was started from, where a school keeps
    // nothing.
    static QString startFolder(FileKind kind);
    // The folder of a first choice: the user's documents folder where it
    // exists, else the home folder.
    static QString firstFolder();

    // The next dialog answers with `path`; empty text stands for a cancel.
    static void setNextFileForTests(const QString& path);
};

} // namespace ui
