#pragma once
// Where the analysis tests leave the pictures of what they drew, for a look.

#include <QDir>
#include <QString>

namespace testing {

inline QString renderDir()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("vardelio-analysis-renders"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace testing
