#pragma once
// Pictures of windows and charts for a person to look at: saved only when the
// environment variable RENDER_DIR names a folder.

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace testing {

// The folder pictures go to, or empty when none was asked for.
inline QString renderDir()
{
    const QString dir = qEnvironmentVariable("RENDER_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

// Saves the picture as <RENDER_DIR>/<name>.png; true when nothing was asked.
inline bool saveRender(const QImage& image, const QString& name)
{
    const QString dir = renderDir();
    return dir.isEmpty() || image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

inline bool saveRender(QWidget* widget, const QString& name)
{
    return saveRender(widget->grab().toImage(), name);
}

} // namespace testing
