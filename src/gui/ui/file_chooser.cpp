#include "gui/ui/file_chooser.h"

#include "core/common/bidi.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

namespace ui {

namespace {
bool s_testMode = false;
QStringList s_nextFiles;

// Each filter with its description isolated, so that a Latin description
// such as "(*.dotx,*.docx)" keeps its brackets and dots in place in the
// right-to-left dialog. The patterns in the last brackets stay as they were,
// at the end, where the dialog reads them.
QString withIsolatedDescriptions(const QString& filter)
{
    static const QRegularExpression parts(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    QStringList filters = filter.split(QStringLiteral(";;"));
    for (QString& one : filters) {
        const QRegularExpressionMatch match = parts.match(one);
        if (!match.hasMatch())
            continue;
        QString description = match.captured(1).trimmed();
        if (description.isEmpty())
            description = QLatin1Char('(') + match.captured(2) + QLatin1Char(')');
        one = common::isolated(description) + QStringLiteral(" (") + match.captured(2)
            + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
} // namespace

std::unique_ptr<QFileDialog> FileChooser::buildOpenDialog(
    QWidget* parent, const QString& caption, const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(
        parent, caption, QString(), withIsolatedDescriptions(filter));
    // Qt's own dialog speaks the program's Arabic whatever the desktop's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Where the desktop gives dialog buttons icons, Qt sets a right-to-left
    // button's text at its left edge and cuts it: the buttons go without.
    for (QDialogButtonBox* buttons : dialog->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons())
            button->setIcon(QIcon());
    }
    return dialog;
}

QString FileChooser::chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (s_testMode)
        return s_nextFiles.isEmpty() ? QString() : s_nextFiles.takeFirst();
    const std::unique_ptr<QFileDialog> dialog = buildOpenDialog(parent, caption, filter);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

void FileChooser::setNextFileForTests(const QString& path)
{
    s_testMode = true;
    s_nextFiles << path;
}

} // namespace ui
