/*
 * Builds and drives a document chooser made of a button and a path label, where the label's text
 * is the only record of the chosen spreadsheet. makeDocumentPicker creates both controls and
 * leaves the wiring and layout to the calling window. pickDocument fills the label from an
 * open-file dialog, and documentChosen reads the label back before an import runs.
 */
#include "gui/import/document_picker.h"

#include "core/import/import_common.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/message.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace imports {

DocumentPickerControls makeDocumentPicker()
{
    DocumentPickerControls controls;
    controls.button = new QPushButton(QStringLiteral("..."));
    controls.button->setObjectName(QStringLiteral("chooseDocumentButton"));
    controls.button->setFixedWidth(40);
    controls.pathLabel = new QLabel;
    controls.pathLabel->setObjectName(QStringLiteral("documentPathLabel"));
    controls.pathLabel->setFrameShape(QFrame::StyledPanel);
    controls.pathLabel->setMinimumWidth(360);
    controls.pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return controls;
}

void pickDocument(QWidget* parent, QLabel* pathLabel)
{
    // The filter lists upper- and lower-case extensions, so either spelling of .xls or .xlsx is
    // offered.
    const QString path = ui::FileChooser::chooseOpenFile(parent, ui::FileKind::Workbook,
        QStringLiteral("جلب بيانات الموظفين"),
        QStringLiteral("Excel files: ( *.xls,*.xlsx ) (*.xls *.xlsx *.XLS *.XLSX)"));
    if (!path.isEmpty())
        pathLabel->setText(QDir::toNativeSeparators(path));
}

bool documentChosen(const QLabel* pathLabel)
{
    // Any non-empty text counts as a chosen document; the file is not checked here.
    if (!pathLabel->text().isEmpty())
        return true;
    ui::msg(kNoDocument);
    return false;
}

} // namespace imports
