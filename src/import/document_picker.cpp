/*
 * Lets the user pick a spreadsheet and, unless the choice is cancelled, shows its path in the
 * given label with the platform's separators.
 */
#include "import/document_picker.h"

#include "ui/file_chooser.h"

#include <QDir>
#include <QLabel>

namespace imports {

void pickDocument(QWidget* parent, QLabel* pathLabel)
{
    const QString path
        = ui::FileChooser::chooseOpenFile(parent, QStringLiteral("جلب بيانات الموظفين"),
            QStringLiteral("Excel files: ( *.xls,*.xlsx ) (*.xls *.xlsx *.XLS *.XLSX)"));
    if (!path.isEmpty())
        pathLabel->setText(QDir::toNativeSeparators(path));
}

} // namespace imports
