// Packs a fixed letter template from its parts, run as its usage (below)
// says. The parts of every folder named go into the package, a part of a later
// folder taking the place of one of the same name in an earlier folder. The
// package is zipped as the word processors zip theirs (the content types
// first, then the package's relations, then the main document, then the
// other parts by name; no folder entries), so that a desktop reading a file's
// kind from its content knows it for a Word document. Every part carries the
// same time and no owner or permission: the same parts give the same bytes,
// whoever builds them and whenever, so that a template the school replaced
// is told from the program's own by its bytes.
#include "core/platform/docx/zip_package.h"
#include "usage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// The packer's usage, as --help prints it.
const char kUsage[] = "usage: vardelio-pack-template <template.dotx> <parts folder>...\n";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (const auto exit = tools::answerToUsage(argc, argv, kUsage, argc >= 3))
        return *exit;
    const QString mainPart = QStringLiteral("word/document.xml");
    std::map<QString, QString> parts; // by name in the package: the file
    for (int i = 2; i < argc; ++i) {
        const QDir root(QString::fromLocal8Bit(argv[i]));
        if (!root.exists()) {
            std::fprintf(stderr, "%s is not a folder\n", argv[i]);
            return 1;
        }
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            parts[root.relativeFilePath(file)] = file;
        }
    }
    std::vector<QString> names;
    for (const auto& [name, file] : parts)
        names.push_back(name);
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return platform::docx::partRank(a, mainPart) < platform::docx::partRank(b, mainPart);
    });

    platform::docx::ZipWriter writer;
    for (const QString& name : names) {
        QFile part(parts[name]);
        if (!part.open(QIODevice::ReadOnly)) {
            std::fprintf(
                stderr, "%s: %s\n", qPrintable(part.fileName()), qPrintable(part.errorString()));
            return 1;
        }
        writer.addStored(name, part.readAll());
    }
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(writer.finish()) < 0 || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(out.fileName()), qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
