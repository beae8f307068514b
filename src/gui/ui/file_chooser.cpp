#include "gui/ui/file_chooser.h"

#include "core/app/config.h"
#include "core/common/bidi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>

#include <algorithm>

namespace ui {

namespace {
bool s_testMode = false;
QStringList s_nextFiles;

// The name of a kind's remembered folder in the per-user settings.
QString settingsName(FileKind kind)
{
    switch (kind) {
    case FileKind::Template:
        return QStringLiteral("templates");
    case FileKind::Logo:
        return QStringLiteral("logo");
    case FileKind::Workbook:
        return QStringLiteral("workbooks");
    }
    return QStringLiteral("other");
}

void rememberFolderOf(FileKind kind, const QString& file)
{
    if (!file.isEmpty())
        app::setLastFolder(settingsName(kind), QFileInfo(file).absolutePath());
}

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

bool hasLatinLetters(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
        [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

// A file's size in Arabic words, in the units of 1,024.
QString arabicSize(qint64 bytes)
{
    static const char* const units[] = { "كيلوبايت", "ميغابايت", "غيغابايت", "تيرابايت" };
    const QLocale locale;
    if (bytes < 1024)
        return QStringLiteral("%1 بايت").arg(locale.toString(bytes));
    double value = bytes / 1024.0;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return locale.toString(value, 'f', 2) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

// The columns of the dialog's file list in Arabic: Qt writes sizes with
// Latin units ("KiB"), a folder's kind in English ("Folder"), and sizes and
// dates in the system's language rather than the program's.
class ArabicFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum Column
    {
        Name,
        Size,
        Kind,
        Modified
    };

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case Size:
            return info.isDir() ? QString() : arabicSize(files->size(source));
        case Kind:
            return kind(info, QIdentityProxyModel::data(index, role).toString());
        case Modified:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static QString kind(const QFileInfo& info, const QString& qtKind)
    {
        if (info.isRoot())
            return QStringLiteral("قرص");
        if (info.isDir())
            return QStringLiteral("مجلد");
        // The desktop's Arabic name of the kind where it has one.
        if (!qtKind.isEmpty() && !hasLatinLetters(qtKind))
            return qtKind;
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("ملف")
                                : QStringLiteral("ملف ") + common::isolated(suffix);
    }
};

// Widens the list's columns, never narrows them, so that each header and
// each size, kind and date the folder shows reads whole.
void fitColumns(QTreeView* view)
{
    QHeaderView* header = view->header();
    const QAbstractItemModel* model = view->model();
    const QFontMetrics metrics(view->font());
    const int padding = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 6;
    for (int column = ArabicFileColumns::Size; column < header->count(); ++column) {
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QString text = model->index(row, column, view->rootIndex()).data().toString();
            width = std::max(width, metrics.horizontalAdvance(text) + padding);
        }
        if (header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }
}
} // namespace

QString FileChooser::firstFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString FileChooser::startFolder(FileKind kind)
{
    const QString last = app::lastFolder(settingsName(kind));
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && QFileInfo(last).isDir())
        return last;
    return firstFolder();
}

std::unique_ptr<QFileDialog> FileChooser::buildOpenDialog(
    QWidget* parent, FileKind kind, const QString& caption, const QString& filter)
{
    // Without a folder of its own Qt's dialog opens in the folder the program
    // was started from: the checkout, for the program scripts/run.sh starts.
    auto dialog = std::make_unique<QFileDialog>(
        parent, caption, startFolder(kind), withIsolatedDescriptions(filter));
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
    // The folder box, its history and the typed name are paths: they read
    // left to right, the leading slash at the left.
    for (const char* name : { "lookInCombo", "fileNameEdit" }) {
        if (auto* box = dialog->findChild<QWidget*>(QString::fromLatin1(name)))
            box->setLayoutDirection(Qt::LeftToRight);
    }
    dialog->setProxyModel(new ArabicFileColumns(dialog.get()));
    // Room for the four columns of the list side by side; the names take
    // what the others leave.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(820, 500)));
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        view->header()->setStretchLastSection(false);
        view->header()->setSectionResizeMode(ArabicFileColumns::Name, QHeaderView::Stretch);
        fitColumns(view);
        // Each folder's entries arrive after it is entered.
        if (auto* files = dialog->findChild<QFileSystemModel*>())
            QObject::connect(
                files, &QFileSystemModel::directoryLoaded, view, [view] { fitColumns(view); },
                Qt::QueuedConnection);
    }
    return dialog;
}

QString FileChooser::chooseOpenFile(
    QWidget* parent, FileKind kind, const QString& caption, const QString& filter)
{
    QString chosen;
    if (s_testMode) {
        chosen = s_nextFiles.isEmpty() ? QString() : s_nextFiles.takeFirst();
    } else {
        const std::unique_ptr<QFileDialog> dialog = buildOpenDialog(parent, kind, caption, filter);
        if (dialog->exec() != QDialog::Accepted)
            return {};
        chosen = dialog->selectedFiles().value(0);
    }
    rememberFolderOf(kind, chosen);
    return chosen;
}

void FileChooser::setNextFileForTests(const QString& path)
{
    s_testMode = true;
    s_nextFiles << path;
}

} // namespace ui
