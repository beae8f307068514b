// The desktop's opener as the program meets it: xdg-open and xdg-mime are
// replaced by small scripts on PATH that behave as the real ones do on a
// desktop that lacks a program, has a broken one, or opens the file.

#include "core/common/bidi.h"
#include "core/platform/desktop/desktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script's own tools; the program under test sees only the scripts.
    file.write("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + '\n');
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

// The processes this test process has started and not yet reaped, over all
// its threads.
QStringList childProcesses()
{
    QStringList children;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (file.open(QIODevice::ReadOnly))
            children += QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return children;
}

} // namespace

class TestDesktopOpen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOrSaysWhatIsMissing_data();
    void opensOrSaysWhatIsMissing();
    void anOpenerThatKeepsRunningHasOpened();
    void hookReplacesTheDesktop();

private:
    QString bin() const { return m_dir->filePath(QStringLiteral("bin")); }
    QString applications() const { return m_dir->filePath(QStringLiteral("share/applications")); }
    QString fileToOpen(const QString& name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    QByteArray m_dataDirs;
    QByteArray m_dataHome;
};

void TestDesktopOpen::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath(QStringLiteral("bin"));
    QDir(m_dir->path()).mkpath(QStringLiteral("share/applications/vendor"));
    QDir(m_dir->path()).mkpath(QStringLiteral("home"));
    m_path = qgetenv("PATH");
    m_dataDirs = qgetenv("XDG_DATA_DIRS");
    m_dataHome = qgetenv("XDG_DATA_HOME");
    // Only the scripts of the test: no real opener can answer in their place.
    qputenv("PATH", QFile::encodeName(bin()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir->filePath(QStringLiteral("share"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    platform::desktop::setOpenHook({});
}

void TestDesktopOpen::cleanup()
{
    qputenv("PATH", m_path);
    qputenv("XDG_DATA_DIRS", m_dataDirs);
    qputenv("XDG_DATA_HOME", m_dataHome);
    m_dir.reset();
}

QString TestDesktopOpen::fileToOpen(const QString& name) const
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("content");
    return path;
}

void TestDesktopOpen::opensOrSaysWhatIsMissing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("opener"); // the body of xdg-open, or empty for none
    QTest::addColumn<QByteArray>("defaultApplication"); // what xdg-mime answers
    QTest::addColumn<QString>("entry"); // the desktop entry file under applications/
    QTest::addColumn<QByteArray>("entryText");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("told");

    const QByteArray broken = "[Desktop Entry]\nName=Writer\nName[ar]=الكاتب\n"
                              "Exec=/bin/sh -c 'exit 1' %U\n";
    const QStringList noWordProcessor { "لا يوجد على هذا الجهاز برنامج لفتح مستندات وورد",
        "ثبّت برنامج LibreOffice Writer" };

    QTest::newRow("opened") << "تقرير.dotx" << QByteArray("exit 0") << QByteArray() << QString()
                            << QByteArray() << true << QStringList();
    QTest::newRow("no opener") << "تقرير.dotx" << QByteArray() << QByteArray() << QString()
                               << QByteArray() << false
                               << QStringList { "برنامج فتح الملفات (xdg-open)", "xdg-utils" };
    QTest::newRow("no method for the file")
        << "تقرير.dotx" << QByteArray("exit 3") << QByteArray() << QString() << QByteArray()
        << false << noWordProcessor;
    // Without a program set for the kind the opener searches its fallbacks,
    // which takes longer than it takes to start a program.
    QTest::newRow("slow search for a program finds none")
        << "تقرير.dotx" << QByteArray("sleep 2; exit 3") << QByteArray() << QString()
        << QByteArray() << false << noWordProcessor;
    QTest::newRow("no application registered")
        << "تقرير.dotx" << QByteArray("exit 4") << QByteArray() << QString() << QByteArray()
        << false << noWordProcessor;
    QTest::newRow("registered program is gone")
        << "تقرير.dotx" << QByteArray("exit 4") << QByteArray("writer.desktop") << "writer.desktop"
        << QByteArray("[Desktop Entry]\nName=Writer\nExec=/no/such/soffice %U\n") << false
        << noWordProcessor;
    QTest::newRow("registered entry is gone")
        << "تقرير.dotx" << QByteArray("exit 4") << QByteArray("writer.desktop") << QString()
        << QByteArray() << false << noWordProcessor;
    QTest::newRow("program fails")
        << "تقرير.dotx" << QByteArray("exit 4") << QByteArray("vendor-writer.desktop")
        << "vendor/writer.desktop" << broken << false
        << QStringList { "لم يستطع البرنامج «" + common::isolated("الكاتب") + "» فتح الملف" };
    // Where the desktop names no opener of its own, xdg-open reads the file's
    // kind from its content: it may find no program for a file that the
    // program set for its name would open.
    QTest::newRow("opener finds no program for the content")
        << "تقرير.dotx" << QByteArray("exit 3") << QByteArray("writer.desktop") << "writer.desktop"
        << QByteArray("[Desktop Entry]\nName=Writer\nExec=/bin/true %U\n") << false
        << QStringList { "لم يجد برنامج فتح الملفات (xdg-open) برنامجاً يفتح هذا الملف" };
    QTest::newRow("opener crashes") << "تقرير.dotx" << QByteArray("kill -SEGV $$") << QByteArray()
                                    << QString() << QByteArray() << false << noWordProcessor;
    QTest::newRow("pdf") << "Help1.pdf" << QByteArray("exit 3") << QByteArray() << QString()
                         << QByteArray() << false
                         << QStringList { "برنامج لفتح ملفات PDF", "ثبّت برنامجاً لعرض ملفات PDF" };
    QTest::newRow("picture") << "shear.gif" << QByteArray("exit 3") << QByteArray() << QString()
                             << QByteArray() << false
                             << QStringList { "برنامج لفتح الصور", "ثبّت برنامجاً لعرض الصور" };
}

void TestDesktopOpen::opensOrSaysWhatIsMissing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, opener);
    QFETCH(QByteArray, defaultApplication);
    QFETCH(QString, entry);
    QFETCH(QByteArray, entryText);
    QFETCH(bool, opened);
    QFETCH(QStringList, told);
    const QString log = m_dir->filePath(QStringLiteral("opened.log"));
    if (!opener.isEmpty())
        writeScript(QDir(bin()).filePath(QStringLiteral("xdg-open")),
            "printf '%s\\n' \"$1\" >> '" + QFile::encodeName(log) + "'\n" + opener);
    writeScript(QDir(bin()).filePath(QStringLiteral("xdg-mime")),
        "[ \"$1 $2\" = 'query default' ] && printf '%s\\n' '" + defaultApplication + "'");
    if (!entry.isEmpty()) {
        QFile desktopEntry(QDir(applications()).filePath(entry));
        QVERIFY(desktopEntry.open(QIODevice::WriteOnly));
        desktopEntry.write(entryText);
    }
    const QString path = fileToOpen(file);

    const platform::desktop::OpenResult result = platform::desktop::openWithHandler(path);
    QCOMPARE(result.opened, opened);
    if (!opener.isEmpty()) {
        QFile handed(log);
        QVERIFY(handed.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(handed.readAll()).trimmed(), path);
    }
    if (opened) {
        QVERIFY(result.message.isEmpty());
        return;
    }
    for (const QString& words : told)
        QVERIFY2(result.reason.contains(words), qPrintable(result.reason));
    QVERIFY2(result.message.contains(result.reason), qPrintable(result.message));
    // Where the file is, reading left to right inside the Arabic message.
    QVERIFY2(
        result.message.contains(QChar(0x2066) + path + QChar(0x2069)), qPrintable(result.message));
}

void TestDesktopOpen::anOpenerThatKeepsRunningHasOpened()
{
    // Where the desktop has no opener of its own, xdg-open runs the program
    // itself and returns only when the user closes it.
    const QString done = m_dir->filePath(QStringLiteral("closed"));
    writeScript(QDir(bin()).filePath(QStringLiteral("xdg-mime")), "echo writer.desktop");
    QFile entry(QDir(applications()).filePath(QStringLiteral("writer.desktop")));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nName=Writer\nExec=/bin/sh %U\n");
    entry.close();
    writeScript(QDir(bin()).filePath(QStringLiteral("xdg-open")),
        "sleep 4; touch '" + QFile::encodeName(done) + "'");
    const platform::desktop::OpenResult result
        = platform::desktop::openWithHandler(fileToOpen(QStringLiteral("تقرير.dotx")));
    QVERIFY(result.opened);
    QVERIFY(!QFileInfo::exists(done)); // not waited for
    // The program is left running, not stopped with the wait.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), 10000);
    // Once the opener ends, the program lets go of it: nothing of it is
    // left in this process.
    QTRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 5000);
    QTest::qWait(200);
}

void TestDesktopOpen::hookReplacesTheDesktop()
{
    QStringList handed;
    bool answer = true;
    platform::desktop::setOpenHook([&](const QString& path) {
        handed << path;
        return answer;
    });
    const QString path = fileToOpen(QStringLiteral("تقرير.dotx"));
    QVERIFY(platform::desktop::openWithHandler(path).opened);
    answer = false;
    const platform::desktop::OpenResult refused = platform::desktop::openWithHandler(path);
    QVERIFY(!refused.opened);
    QVERIFY(refused.message.contains(QStringLiteral("LibreOffice Writer")));
    QVERIFY(refused.message.contains(path));
    QCOMPARE(handed, (QStringList { path, path }));
    platform::desktop::setOpenHook({});
}

QTEST_GUILESS_MAIN(TestDesktopOpen)
#include "tst_desktop_open.moc"
