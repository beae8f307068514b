#include "ui/file_chooser.h"

#include <QFileDialog>
#include <QStringList>

namespace ui {

namespace {
bool s_testMode = false;
QStringList s_nextFiles;
}

QString FileChooser::chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (s_testMode)
        return s_nextFiles.isEmpty() ? QString() : s_nextFiles.takeFirst();
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void FileChooser::setNextFileForTests(const QString& path)
{
    s_testMode = true;
    s_nextFiles << path;
}

} // namespace ui
