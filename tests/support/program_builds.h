#pragma once
// Builds of the program as the tests of the program folder's refresh use
// them: a build folder laid out as the build lays it out, the real fixed
// templates as the build packs them, the same zipped another way, and
// certificates a school designed itself.

#include "core/platform/docx/zip_package.h"
#include "support/tool_runs.h"

#include <QFile>
#include <QMap>

namespace testing {

// The real fixed template as the build packs it.
inline QByteArray stockTemplate(const QString& name)
{
    return bytesOf(QStringLiteral(FIXED_TEMPLATES_DIR "/") + name);
}

// A package with the parts of `package`, zipped in the reverse order of the
// build's, with `changed` parts put in or replaced: with no change, the
// program's own as an earlier build zipped it (other bytes, the same parts).
inline QByteArray repacked(const QByteArray& package, const QMap<QString, QByteArray>& changed = {})
{
    const auto read = platform::docx::ZipPackage::read(package);
    if (!read)
        return QByteArray();
    QMap<QString, QByteArray> parts = changed;
    for (const auto& entry : read->entries()) {
        if (!parts.contains(entry.name))
            parts.insert(entry.name, read->content(entry).value_or(QByteArray()));
    }
    platform::docx::ZipWriter zip;
    const QStringList names = parts.keys();
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        zip.addStored(*name, parts.value(*name));
    return zip.finish();
}

// A certificate of enrolment the school designed itself, with its own words.
inline QByteArray schoolsCertificate(const QByteArray& words = "شهادة المدرسة")
{
    return repacked(stockTemplate(QStringLiteral("taareef.dotx")),
        { { QStringLiteral("word/document.xml"),
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
            "main\"><w:body><w:p><w:r><w:t>"
                + words + "</w:t></w:r></w:p></w:body></w:document>" } });
}

// A build folder as the build lays it out: the program's own files and their
// list, the fixed templates and, when asked, the program's own database
// maker and refresh beside it (the tools' build for the tests).
class ProgramBuild
{
public:
    // A build as it lies already at `path`.
    enum Existing
    {
        AsItIs
    };
    ProgramBuild(const QString& path, Existing)
        : m_path(path)
    {
    }

    enum Maker
    {
        WithoutMaker,
        WithMaker
    };
    explicit ProgramBuild(const QString& path, const QStringList& ownFiles = { "sinbraq" },
        Maker maker = WithoutMaker)
        : m_path(path)
        , m_ownFiles(ownFiles)
    {
        QByteArray list;
        for (const QString& name : m_ownFiles)
            list += "own\t" + name.toUtf8() + '\n';
        for (const char* name : kTemplates)
            list += QByteArray("template\t") + name + "\tfixed_templates/" + name + '\n';
        writeFile(file(QStringLiteral("program_files.txt")), list);
        setVersion("1");
        if (maker == WithMaker) {
            for (const char* tool : { "vardelio-makedb", "vardelio-update-folder" })
                QVERIFY(QFile::link(QStringLiteral(TOOLS_FOR_TESTS "/") + QLatin1String(tool),
                    file(QLatin1String(tool))));
        }
    }

    // The program's files as another build would make them; the templates
    // of build 1 are the real ones, a later build's hold one part more.
    void setVersion(const QByteArray& version) const
    {
        for (const QString& name : m_ownFiles)
            writeFile(file(name), name.toUtf8() + " of build " + version);
        const QString program = file(QStringLiteral("sinbraq"));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        for (const char* name : kTemplates) {
            const QByteArray stock = stockTemplate(QString::fromLatin1(name));
            writeFile(stockFile(QString::fromLatin1(name)),
                version == "1"
                    ? stock
                    : repacked(stock, { { QStringLiteral("docProps/custom.xml"), version } }));
        }
    }

    QString path() const { return m_path; }
    QString file(const QString& relative) const { return QDir(m_path).filePath(relative); }
    // Where the build packs the fixed template `name`.
    QString stockFile(const QString& name) const
    {
        return file(QStringLiteral("fixed_templates/") + name);
    }

    // The fixed templates a build packs.
    static constexpr const char* kTemplates[] = { "taareef.dotx", "tahweel.dotx" };

private:
    QString m_path;
    QStringList m_ownFiles;
};

} // namespace testing
