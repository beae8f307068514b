#pragma once
// A stand-in for the office suite, found as "soffice" first in PATH for as
// long as the object lives. Like the office converting documents, it writes
// "<outdir>/<base name>.pdf" for each document on its command line, one after
// the other, in order. It can leave some documents without a file (as when
// the office cannot read one), and it can hold still once it has begun a
// given document until a file appears, so that a test sees what its caller
// did with the earlier files while the conversion was still running. It can
// keep a copy of each document it is given, so that a test reads what was
// sent to be converted.

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace testing {

class FakeOffice
{
public:
    struct Setup
    {
        QStringList unreadable; // base names of the documents it writes nothing for
        int holdAfterBeginning = 0; // from 1: the document it holds at, once begun
        QString until = {}; // the file whose appearance lets it go on
        QString keepIn = {}; // a folder it copies each document it is given into; empty: none
    };

    // Whether it is holding still now, waiting for `until`.
    static bool holding(const Setup& setup)
    {
        return QFile::exists(setup.until + QStringLiteral(".held"));
    }

    explicit FakeOffice(const Setup& setup)
    {
        m_oldPath = qgetenv("PATH");
        const QDir bin(m_dir.path());
        const QString sample = bin.filePath(QStringLiteral("sample.pdf"));
        writeSamplePdf(sample);
        QString unreadable;
        for (const QString& name : setup.unreadable)
            unreadable += QStringLiteral(" '%1'").arg(name);
        // The hold gives up after a minute, so a caller that never lets it go
        // fails the test instead of hanging it.
        const QString script = QStringLiteral(
            "#!/bin/sh\n"
            "echo started >> '%5'\n"
            "out=; previous=\n"
            "for a in \"$@\"; do [ \"$previous\" = --outdir ] && out=$a; previous=$a; done\n"
            "n=0\n"
            "for a in \"$@\"; do\n"
            "  case \"$a\" in *.docx) ;; *) continue ;; esac\n"
            "  n=$((n + 1))\n"
            "  name=$(basename \"$a\" .docx)\n"
            "  [ -n '%6' ] && cp \"$a\" '%6/'\n"
            "  skip=no\n"
            "  for u in %1; do [ \"$u\" = \"$name\" ] && skip=yes; done\n"
            // The hold is marked before the held document's file is
            // written: a caller that learns of the earlier files when that
            // one appears then always finds the office holding.
            "  [ $n -eq %3 ] && : > '%4.held'\n"
            "  [ $skip = no ] && cp '%2' \"$out/$name.pdf\"\n"
            "  if [ $n -eq %3 ]; then\n"
            "    i=0\n"
            "    while [ ! -e '%4' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done\n"
            "    rm -f '%4.held'\n"
            "  fi\n"
            "done\n")
                                   .arg(unreadable, sample)
                                   .arg(setup.holdAfterBeginning)
                                   .arg(setup.until, startsFile(), setup.keepIn);
        QFile file(bin.filePath(QStringLiteral("soffice")));
        if (file.open(QIODevice::WriteOnly) && file.write(script.toUtf8()) > 0) {
            file.close();
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    }
    ~FakeOffice() { qputenv("PATH", m_oldPath); }

    // How many times it was started.
    int starts() const
    {
        QFile file(startsFile());
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    FakeOffice(const FakeOffice&) = delete;
    FakeOffice& operator=(const FakeOffice&) = delete;

private:
    // An empty one-page PDF, which a print server takes as it takes a letter.
    static void writeSamplePdf(const QString& path)
    {
        const QList<QByteArray> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        };
        QByteArray pdf = "%PDF-1.4\n";
        QByteArray offsets;
        for (int i = 0; i < objects.size(); ++i) {
            offsets += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const QByteArray start = QByteArray::number(pdf.size());
        pdf += "xref\n0 4\n0000000000 65535 f \n" + offsets
            + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf);
    }

    QString startsFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("starts")); }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace testing
