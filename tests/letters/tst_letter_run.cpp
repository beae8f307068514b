// The letter run of the letter windows: the ticked students' letters made,
// printed to a private CUPS server in list order or one of them previewed;
// a student without a letter is named with the reason, the others still
// printed; the progress counts the whole list. How the run's letters are
// filled, written one at a time, converted and sent one printer job each,
// the names they are known by, and the school's logo and letterhead values
// they are filled with.

#include "core/common/bidi.h"
#include "core/letters/letter_run.h"
#include "core/letters/school_placeholders.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/office/pdf_converter.h"
#include "core/platform/office/run_folders.h"
#include "support/fake_office.h"
#include "support/private_cups.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/word_template.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using letters::LetterRun;
using letters::LetterRunSetup;
using letters::TickedStudent;
using platform::docx::FillPicture;
using platform::docx::Replacement;
using testing::paragraph;
using testing::run;

namespace {

QByteArray logoGif()
{
    QFile file(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString letterTemplate(const QString& folder)
{
    testing::WordTemplate word;
    word.header = paragraph(run(QStringLiteral("%الشعار%")));
    word.body
        = paragraph(run(QStringLiteral("المكرم ولي أمر الطالب: "), QStringLiteral("<w:b/>"))
              + run(QStringLiteral("%الا")) + run(QStringLiteral("سم%"), QStringLiteral("<w:i/>")))
        + paragraph(run(QStringLiteral("نفيدكم بأن ابنكم متأخر في المواد: %مواد الضعف%")))
        + testing::cellTable({ QStringLiteral("الصف"), QStringLiteral("%الصف%") });
    return word.save(folder, QStringLiteral("notice.dotx"));
}

QList<Replacement> letterOf(const QString& name, bool withLogo = true)
{
    QList<Replacement> replacements = { Replacement::text(QStringLiteral("%الاسم%"), name),
        Replacement::text(QStringLiteral("%الصف%"), QStringLiteral("الثاني المتوسط")),
        Replacement::text(QStringLiteral("%مواد الضعف%"),
            QStringLiteral("( الرياضيات / ضعيف ) ( العلوم / مقبول ) ").repeated(12)) };
    if (withLogo)
        replacements << letters::logoReplacement();
    return replacements;
}

// A run of the letter above with `picture` for its logo: each student's
// letter carries the logo unless the student is one of `withoutLogo`.
LetterRunSetup runOf(
    const QString& templatePath, const FillPicture& picture, const QStringList& withoutLogo = {})
{
    LetterRunSetup setup { templatePath, picture };
    setup.content = [withoutLogo](const TickedStudent& student) {
        return std::optional(letterOf(student.name, !withoutLogo.contains(student.name)));
    };
    return setup;
}

// The students of `names` as ticked in a list of as many, in that order.
QList<TickedStudent> ticked(const QStringList& names)
{
    QList<TickedStudent> students;
    for (int row = 0; row < names.size(); ++row)
        students.append({ row, names[row], {} });
    return students;
}

QStringList tenStudents()
{
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("الطالب رقم %1").arg(i);
    return names;
}

// The filled letters a run of this process holds on the disk now, in the
// order they were written, each read as the text of its body.
QStringList lettersOnDisk()
{
    const QString pattern
        = QFileInfo(platform::office::runFolderPattern(QStringLiteral("print"))).fileName();
    const QString prefix = pattern.left(pattern.indexOf(QLatin1Char('X')));
    QStringList letters;
    const QDir temp(QDir::tempPath());
    for (const QString& folder :
        temp.entryList({ prefix + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir run(temp.filePath(folder));
        for (const QString& name :
            run.entryList({ QStringLiteral("letter-*.docx") }, QDir::Files, QDir::Name)) {
            QFile file(run.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                letters << testing::visibleText(
                    testing::packagePart(file.readAll(), QStringLiteral("word/document.xml")));
        }
    }
    return letters;
}

} // namespace

class TestLetterRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printsTheChosenLettersInOrder();
    void conversionFailureIsReportedNotCounted();
    void eachLetterIsSentWhileTheNextAreConverted();
    void refusedJobsAreReportedByName();
    void noDefaultPrinterIsReported();
    void stoppedPrinterIsToldAfterTheClosingMessage();
    void letterThatCannotBeFilledIsNamed();
    void logoNeverChosenLeavesItsPlaceEmpty_data();
    void logoNeverChosenLeavesItsPlaceEmpty();
    void previewOpensANewUnsavedDocument();
    void missingTemplateIsAMessage();
    void filledLetterConvertsToPdf();
    void schoolValuesComeFromTheSettingsRow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<testing::PrivateCups> m_cups;
    QString m_template;
};

void TestLetterRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_template = letterTemplate(m_dir->path());
    QVERIFY(!m_template.isEmpty());
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (function == QLatin1String("missingTemplateIsAMessage"))
        return;
    m_cups = std::make_unique<testing::PrivateCups>();
    QString error;
    QVERIFY2(m_cups->start(&error), qPrintable(error));
}

void TestLetterRun::cleanup()
{
    m_cups.reset();
    platform::desktop::setOpenHook({});
}

void TestLetterRun::printsTheChosenLettersInOrder()
{
    // Ten students listed, the 2nd, 5th and 9th chosen.
    const QStringList students = tenStudents();
    const QList<TickedStudent> chosen
        = { { 1, students[1], {} }, { 4, students[4], {} }, { 8, students[8], {} } };
    // Each letter is on the disk as soon as it is made, before the next one
    // is, and nowhere after the printing.
    LetterRunSetup setup = runOf(m_template, { logoGif(), QSizeF(60, 30) });
    QList<QStringList> onDiskBeforeEach;
    setup.content = [&, content = setup.content](const TickedStudent& student) {
        onDiskBeforeEach << lettersOnDisk();
        return content(student);
    };
    LetterRun letterRun(setup);
    QList<QPair<int, int>> steps;
    const letters::PrintOutcome outcome
        = letterRun.print(chosen, int(students.size()), [&](int done, int total) {
              steps.append({ done, total });
          });
    QCOMPARE(onDiskBeforeEach.size(), 3);
    for (int letter = 0; letter < 3; ++letter) {
        const QStringList& onDisk = onDiskBeforeEach[letter];
        QCOMPARE(onDisk.size(), letter);
        for (int before = 0; before < letter; ++before)
            QVERIFY2(onDisk[before].contains(QStringLiteral("الطالب: ") + chosen[before].name),
                qPrintable(onDisk[before]));
    }
    QVERIFY(lettersOnDisk().isEmpty());
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    QCOMPARE(outcome.sent, 3);
    QCOMPARE(outcome.message(), QStringLiteral("تم إرسال جميع أوامر الطباعة"));
    QCOMPARE(m_cups->jobTitles(), (QStringList { students[1], students[4], students[8] }));
    QCOMPARE(steps.first(), qMakePair(0, 10));
    QCOMPARE(steps.last(), qMakePair(10, 10));
}

void TestLetterRun::conversionFailureIsReportedNotCounted()
{
    LetterRun letterRun(runOf(m_template, { logoGif(), QSizeF(60, 30) }));
    // No office suite to be found: nothing can be converted.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    const letters::PrintOutcome outcome
        = letterRun.print(ticked({ QStringLiteral("سعد"), QStringLiteral("فهد") }), 2);
    qputenv("PATH", path);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.sent, 0);
    QCOMPARE(outcome.failures.size(), 2);
    QCOMPARE(outcome.failures[0].name, QStringLiteral("سعد"));
    QCOMPARE(outcome.failures[1].name, QStringLiteral("فهد"));
    QVERIFY(outcome.message() != QStringLiteral("تم إرسال جميع أوامر الطباعة"));
    QVERIFY(outcome.message().contains(QStringLiteral("فهد")));
    QVERIFY(m_cups->jobTitles().isEmpty());
}

void TestLetterRun::eachLetterIsSentWhileTheNextAreConverted()
{
    // The 3rd, 6th and 9th of nine listed students, so that the bar moves
    // as each letter is sent.
    const QStringList students = tenStudents();
    const QList<TickedStudent> chosen
        = { { 2, students[0], {} }, { 5, students[1], {} }, { 8, students[2], {} } };
    LetterRun letterRun(runOf(m_template, { logoGif(), QSizeF(60, 30) }));
    // The office cannot read the second letter, and holds still once it has
    // begun the third until told to go on.
    const testing::FakeOffice::Setup setup { { QStringLiteral("letter-0002") }, 3,
        m_dir->filePath(QStringLiteral("go")) };
    testing::FakeOffice office(setup);
    QList<int> steps;
    QList<int> jobsAtStep;
    bool released = false;
    bool heldAtTheFirst = false;
    const letters::PrintOutcome outcome = letterRun.print(chosen, 9, [&](int done, int total) {
        QCOMPARE(total, 9);
        steps << done;
        jobsAtStep << int(m_cups->jobTitles().size());
        if (jobsAtStep.last() > 0 && !released) {
            heldAtTheFirst = testing::FakeOffice::holding(setup);
            QFile(setup.until).open(QIODevice::WriteOnly);
            released = true;
        }
    });
    // The first letter was printed while the office, started once, was
    // still converting.
    QVERIFY(heldAtTheFirst);
    QCOMPARE(office.starts(), 1);
    QCOMPARE(steps, (QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    // A third of the bar as the three letters are made, then a third as the
    // first is sent, one as the second fails and the third as it is sent.
    QCOMPARE(jobsAtStep, (QList<int> { 0, 0, 0, 0, 1, 1, 1, 1, 2, 2 }));
    QCOMPARE(m_cups->jobTitles(), (QStringList { students[0], students[2] }));
    QCOMPARE(outcome.sent, 2);
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(outcome.failures[0].name, students[1]);
    QVERIFY(outcome.failures[0].reason.startsWith(QStringLiteral("تعذر تحويل")));
}

void TestLetterRun::refusedJobsAreReportedByName()
{
    QString error;
    QVERIFY2(m_cups->rejectJobs(&error), qPrintable(error));
    LetterRun letterRun(runOf(m_template, { logoGif(), {} }));
    const letters::PrintOutcome outcome = letterRun.print(ticked({ QStringLiteral("خالد") }), 1);
    QCOMPARE(outcome.sent, 0);
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(outcome.failures[0].name, QStringLiteral("خالد"));
    QVERIFY(outcome.message().contains(QStringLiteral("خالد")));
    // The print server's own words (English) stand isolated inside the quotes
    // of the Arabic reason, so that they read in place.
    static const QRegularExpression serverWords(QStringLiteral(
        "\"\\x{2068}[^\\x{2068}\\x{2069}]*letters[^\\x{2068}\\x{2069}]*\\x{2069}\"\\)$"));
    QVERIFY2(
        outcome.failures[0].reason.contains(serverWords), qPrintable(outcome.failures[0].reason));
    QVERIFY(m_cups->jobTitles().isEmpty());
}

void TestLetterRun::noDefaultPrinterIsReported()
{
    QString error;
    QVERIFY2(m_cups->removeQueue(&error), qPrintable(error));
    LetterRun letterRun(runOf(m_template, { logoGif(), {} }));
    const letters::PrintOutcome outcome = letterRun.print(ticked({ QStringLiteral("خالد") }), 1);
    QCOMPARE(outcome.sent, 0);
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(outcome.failures[0].reason, QStringLiteral("لا توجد طابعة افتراضية"));
}

void TestLetterRun::stoppedPrinterIsToldAfterTheClosingMessage()
{
    QString error;
    QVERIFY2(m_cups->stopQueue(QStringLiteral("Paper jam in tray 2"), &error), qPrintable(error));
    const QStringList students = tenStudents().mid(0, 3);
    LetterRun letterRun(runOf(m_template, { logoGif(), QSizeF(60, 30) }));
    const letters::PrintOutcome outcome = letterRun.print(ticked(students), 3);
    // The jobs are taken and wait in the stopped queue.
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.sent, 3);
    QCOMPARE(m_cups->jobTitles(), students);
    QCOMPARE(outcome.stoppedPrinter, testing::PrivateCups::kQueue);
    QCOMPARE(outcome.stopReason, QStringLiteral("Paper jam in tray 2"));
    const QStringList lines = outcome.message().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("تم إرسال جميع أوامر الطباعة"));
    QCOMPARE(lines[1],
        QStringLiteral("لكن الطابعة %1 متوقفة: ما أُرسل إليها ينتظر في قائمتها ولن يُطبع حتى "
                       "تعود إلى العمل.")
            .arg(QStringLiteral("\u2068letters\u2069")));
    // The server's words stand isolated, so their full stop and quotes stay in place.
    QCOMPARE(lines[2], QStringLiteral("(سبب التوقف: \"\u2068Paper jam in tray 2\u2069\")"));

    // Failures are listed first, and the stop still follows them.
    LetterRun mixed(
        runOf(m_template, { QByteArray(), QSizeF(60, 30) }, { QStringLiteral("الأول") }));
    const QString told
        = mixed.print(ticked({ QStringLiteral("الأول"), QStringLiteral("الثاني") }), 2).message();
    QVERIFY2(told.indexOf(QStringLiteral("الثاني")) < told.indexOf(QStringLiteral("متوقفة")),
        qPrintable(told));
    QVERIFY2(told.endsWith(lines[2]), qPrintable(told));

    // A printer that runs says nothing more.
    QVERIFY2(m_cups->startQueue(&error), qPrintable(error));
    LetterRun running(runOf(m_template, { logoGif(), {} }));
    const letters::PrintOutcome printed = running.print(ticked({ QStringLiteral("خالد") }), 1);
    QVERIFY(printed.stoppedPrinter.isEmpty());
    QCOMPARE(printed.message(), QStringLiteral("تم إرسال جميع أوامر الطباعة"));
}

void TestLetterRun::letterThatCannotBeFilledIsNamed()
{
    // A logo that cannot be read: the letters that ask for it fail, the
    // others print.
    const QStringList students
        = { QStringLiteral("الأول"), QStringLiteral("الثاني"), QStringLiteral("الثالث") };
    LetterRunSetup setup
        = runOf(m_template, { QByteArray(), QSizeF(60, 30) }, { students[0], students[2] });
    // The letter that failed left no file behind it.
    QStringList onDiskBeforeTheLast;
    setup.content = [&, content = setup.content](const TickedStudent& student) {
        if (student.listRow == 2)
            onDiskBeforeTheLast = lettersOnDisk();
        return content(student);
    };
    LetterRun letterRun(setup);
    const letters::PrintOutcome outcome = letterRun.print(ticked(students), 3);
    QCOMPARE(onDiskBeforeTheLast.size(), 1);
    QVERIFY2(onDiskBeforeTheLast[0].contains(QStringLiteral("الطالب: الأول")),
        qPrintable(onDiskBeforeTheLast[0]));
    QCOMPARE(outcome.sent, 2);
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(outcome.failures[0].name, QStringLiteral("الثاني"));
    QVERIFY(outcome.failures[0].reason.contains(QStringLiteral("الشعار")));
    QCOMPARE(
        m_cups->jobTitles(), (QStringList { QStringLiteral("الأول"), QStringLiteral("الثالث") }));
}

void TestLetterRun::logoNeverChosenLeavesItsPlaceEmpty_data()
{
    // What stands at data_folder/shear.gif: nothing, a file of these bytes, or a folder.
    QTest::addColumn<QString>("standing");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("printed");
    QTest::newRow("never chosen") << "nothing" << QByteArray() << true;
    QTest::newRow("no picture") << "file" << QByteArray("GIF89a cut short") << false;
    QTest::newRow("empty file") << "file" << QByteArray() << false;
    QTest::newRow("a folder of that name") << "folder" << QByteArray() << false;
}

void TestLetterRun::logoNeverChosenLeavesItsPlaceEmpty()
{
    QFETCH(QString, standing);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, printed);
    testing::ProgramFolder folder;
    folder.exec(QStringLiteral("update optionform set shear_hig = 40, shear_wid = 70"));
    const QString logoPath = folder.file(QStringLiteral("data_folder/shear.gif"));
    if (standing == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(logoPath));
    } else if (standing == QLatin1String("file")) {
        QFile file(logoPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    const FillPicture logo = letters::schoolLogo(*folder.session());
    QCOMPARE(logo.absent, printed);

    QStringList opened;
    platform::desktop::setOpenHook([&](const QString& path) {
        opened << path;
        return true;
    });
    const QList<TickedStudent> student = ticked({ QStringLiteral("سعد") });
    const letters::PrintOutcome outcome = LetterRun(runOf(m_template, logo)).print(student, 1);
    QString previewFailure;
    try {
        LetterRun(runOf(m_template, logo)).preview(student.first());
    } catch (const common::Error& error) {
        previewFailure = error.message();
    }
    if (!printed) {
        // Reported, naming where the logo is set; nothing printed or shown.
        QCOMPARE(outcome.sent, 0);
        QCOMPARE(outcome.failures.size(), 1);
        QVERIFY2(outcome.failures[0].reason.contains(QStringLiteral("«إعدادات الشعار»")),
            qPrintable(outcome.failures[0].reason));
        QCOMPARE(previewFailure, outcome.failures[0].reason);
        QVERIFY(opened.isEmpty());
        QVERIFY(m_cups->jobTitles().isEmpty());
        return;
    }
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    QCOMPARE(outcome.message(), QStringLiteral("تم إرسال جميع أوامر الطباعة"));
    QCOMPARE(m_cups->jobTitles(), QStringList { QStringLiteral("سعد") });
    QVERIFY2(previewFailure.isEmpty(), qPrintable(previewFailure));
    QCOMPARE(opened.size(), 1);
    QFile shown(opened[0]);
    QVERIFY(shown.open(QIODevice::ReadOnly));
    const QByteArray letter = shown.readAll();
    // The letter is whole; where the logo would stand there is nothing.
    QCOMPARE(testing::visibleText(testing::packagePart(letter, QStringLiteral("word/header1.xml")))
                 .trimmed(),
        QString());
    QVERIFY(testing::visibleText(testing::packagePart(letter, QStringLiteral("word/document.xml")))
                .contains(QStringLiteral("المكرم ولي أمر الطالب: سعد")));
    QVERIFY(
        testing::packagePart(letter, QStringLiteral("word/media/vardelio-picture.png")).isEmpty());
}

void TestLetterRun::previewOpensANewUnsavedDocument()
{
    QStringList opened;
    platform::desktop::setOpenHook([&](const QString& path) {
        opened << path;
        return true;
    });
    const TickedStudent student = ticked({ QStringLiteral("نورة") }).first();
    LetterRun letterRun(runOf(m_template, { logoGif(), QSizeF(60, 30) }));
    letterRun.preview(student);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0].endsWith(QStringLiteral("نورة.dotx")));
    QFile file(opened[0]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(testing::packagePart(bytes, QStringLiteral("[Content_Types].xml"))
                .contains("template.main+xml"));
    QVERIFY(testing::visibleText(testing::packagePart(bytes, QStringLiteral("word/document.xml")))
                .contains(QStringLiteral("نورة")));
    QVERIFY(m_cups->jobTitles().isEmpty());

    platform::desktop::setOpenHook([](const QString&) { return false; });
    QVERIFY_THROWS_EXCEPTION(common::Error, letterRun.preview(student));
    // A letter that cannot be filled is not shown, with the fill's reason.
    LetterRun noLogo(runOf(m_template, { QByteArray(), QSizeF(60, 30) }));
    QVERIFY_THROWS_EXCEPTION(platform::docx::FillError, noLogo.preview(student));
}

void TestLetterRun::missingTemplateIsAMessage()
{
    QFile::remove(m_template);
    try {
        LetterRun letterRun(runOf(m_template, {}));
        QFAIL("a missing template was accepted");
    } catch (const platform::docx::FillError& error) {
        QVERIFY(error.message().contains(QStringLiteral("النموذج غير موجود")));
    }
    QVERIFY_THROWS_EXCEPTION(platform::docx::FillError, LetterRun { runOf(QString(), {}) });
}

void TestLetterRun::filledLetterConvertsToPdf()
{
    // The letter as the run hands it to the office to convert.
    QTemporaryDir kept;
    {
        testing::FakeOffice office({ {}, 0, {}, kept.path() });
        LetterRun letterRun(runOf(m_template, { logoGif(), QSizeF(90, 45) }));
        const letters::PrintOutcome outcome
            = letterRun.print(ticked({ QStringLiteral("عبدالله بن سعيد") }), 1);
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    }
    const QString docx = m_dir->filePath(QStringLiteral("letter.docx"));
    QVERIFY(QFile::copy(QDir(kept.path()).filePath(QStringLiteral("letter-0001.docx")), docx));
    const QString outDir = testing::renderDir().isEmpty() ? m_dir->path() : testing::renderDir();
    const platform::office::ConvertResult converted
        = platform::office::convertToPdf({ docx }, outDir);
    QVERIFY2(converted.ok, qPrintable(converted.message));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { converted.pdfs[0], QStringLiteral("-") });
    QVERIFY(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(shown.contains(QStringLiteral("الثاني المتوسط")), qPrintable(shown));
    QVERIFY(!shown.contains(QLatin1Char('%')));
}

void TestLetterRun::schoolValuesComeFromTheSettingsRow()
{
    testing::ProgramFolder folder;
    folder.exec(QStringLiteral("update optionform set a_2 = ?, e_5 = ?, manejar_nam = ?, "
                               "morshed_manseb = ?, shear_hig = 40, shear_wid = 70"),
        { QStringLiteral("وزارة التعليم"), QStringLiteral("Management & Co"),
            QStringLiteral("أحمد"), QStringLiteral("المرشد الطلابي") });
    QVERIFY(QFile::copy(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"),
        folder.file(QStringLiteral("data_folder/shear.gif"))));
    auto session = folder.session();

    const QList<Replacement> school
        = letters::schoolReplacements(session->settings(), letters::kLetterhead);
    QStringList placeholders;
    for (const Replacement& replacement : school)
        placeholders << replacement.placeholder;
    QCOMPARE(placeholders,
        (QStringList { "%الوزارة%", "%الإدارة العامة%", "%المدرسة%", "%القسم%", "%ministry%",
            "%GD%", "%sector%", "%management%", "%المدير%", "%مسمى المدير%", "%المرشد%",
            "%مسمى المرشد%" }));
    QCOMPARE(school[0].value, QStringLiteral("وزارة التعليم"));
    QCOMPARE(school[7].value, QStringLiteral("Management & Co"));
    QCOMPARE(school[8].value, QStringLiteral("أحمد"));
    QCOMPARE(school[11].value, QStringLiteral("المرشد الطلابي"));

    const FillPicture logo = letters::schoolLogo(*session);
    QCOMPARE(logo.bytes, logoGif());
    QCOMPARE(logo.size, QSizeF(70, 40));
    QVERIFY(!logo.absent);

    // No logo file and no size: an empty picture, pictures left at their size.
    QFile::remove(folder.file(QStringLiteral("data_folder/shear.gif")));
    folder.exec(QStringLiteral("update optionform set shear_hig = null"));
    const FillPicture none = letters::schoolLogo(*folder.session());
    QVERIFY(none.bytes.isEmpty());
    QVERIFY(!none.size.isValid());
    QVERIFY(none.absent);
}

namespace {

const QString kGone = QStringLiteral("لم يعد الطالب موجودًا");
const QString kUnreadable = QStringLiteral("تعذرت قراءة قاعدة البيانات");

// What the database says of a student, by the key the list keeps.
enum class Row
{
    Found,
    Gone,
    Unreadable,
};

// Eight students listed; the letter of each names its key.
QList<TickedStudent> listed()
{
    QList<TickedStudent> students;
    for (int row = 0; row < 8; ++row)
        students.append({ row, QStringLiteral("الطالب %1").arg(row + 1), QString::number(row) });
    return students;
}

} // namespace

class TestLetterRunOfStudents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printsTheLettersMadeAndNamesTheOthers_data();
    void printsTheLettersMadeAndNamesTheOthers();
    void failuresAreToldInTheOrderOfTheList();
    void previewShowsOneLetterOrSaysWhyNot_data();
    void previewShowsOneLetterOrSaysWhyNot();
    void missingTemplateIsSaidInTheWordsOfTheWindow_data();
    void missingTemplateIsSaidInTheWordsOfTheWindow();
    void namesOverSeveralLinesAreToldOnOne();

private:
    // A job whose content follows `rows` (by the student's key; unlisted keys are found).
    LetterRunSetup setup(const QHash<QString, Row>& rows) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_template;
    QStringList m_opened;
};

void TestLetterRunOfStudents::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    testing::WordTemplate word;
    word.body = testing::paragraph(testing::run(QStringLiteral("إلى ولي أمر %الاسم% (%الرقم%)")));
    m_template = word.save(m_dir->path(), QStringLiteral("letter.dotx"));
    QVERIFY(!m_template.isEmpty());
    m_opened.clear();
    platform::desktop::setOpenHook([this](const QString& path) {
        m_opened << path;
        return true;
    });
}

void TestLetterRunOfStudents::cleanup()
{
    platform::desktop::setOpenHook({});
}

LetterRunSetup TestLetterRunOfStudents::setup(const QHash<QString, Row>& rows) const
{
    const letters::LetterContent content
        = [rows](const TickedStudent& student) -> std::optional<QList<Replacement>> {
        switch (rows.value(student.key, Row::Found)) {
        case Row::Gone:
            return std::nullopt;
        case Row::Unreadable:
            throw common::Error(kUnreadable);
        case Row::Found:
            break;
        }
        return QList<Replacement> { Replacement::text(QStringLiteral("%الاسم%"), student.name),
            Replacement::text(QStringLiteral("%الرقم%"), student.key) };
    };
    return { m_template, {}, content, kGone, {} };
}

namespace {

// What a print run did, in order: "make" with the student's name each time a
// letter is made (or found impossible), "bar" with the progress and the jobs
// the printer held at that moment each time the progress is told.
QString made(const char* name)
{
    return QStringLiteral("make ") + QString::fromUtf8(name);
}

QStringList bar(int from, int to, int jobs)
{
    QStringList steps;
    for (int value = from; value <= to; ++value)
        steps << QStringLiteral("bar %1 of 8, %2 sent").arg(value).arg(jobs);
    return steps;
}

} // namespace

void TestLetterRunOfStudents::printsTheLettersMadeAndNamesTheOthers_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("gone"); // rows whose student is no longer found
    QTest::addColumn<QList<int>>("unreadable"); // rows whose student cannot be read
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("failures"); // "name: reason", in order
    // The bar takes each of the 8 listed students once: a third of the way
    // as the letters are made, the rest as each is converted and sent.
    QTest::addColumn<QStringList>("run");
    QTest::newRow("all found") << QList<int> { 1, 4, 6 } << QList<int>() << QList<int>()
                               << QStringList { "الطالب 2", "الطالب 5", "الطالب 7" }
                               << QStringList()
                               << bar(0, 0, 0) + QStringList { made("الطالب 2"), made("الطالب 5") }
            + bar(1, 1, 0) + QStringList { made("الطالب 7") } + bar(2, 2, 0) + bar(3, 4, 1)
            + bar(5, 6, 2) + bar(7, 8, 3);
    QTest::newRow("one gone, one unreadable")
        << QList<int> { 0, 2, 3, 5 } << QList<int> { 2 } << QList<int> { 5 }
        << QStringList { "الطالب 1", "الطالب 4" }
        << QStringList { "الطالب 3: " + kGone, "الطالب 6: " + kUnreadable }
        << bar(0, 0, 0) + QStringList { made("الطالب 1"), made("الطالب 3") } + bar(1, 1, 0)
            + QStringList { made("الطالب 4"), made("الطالب 6") } + bar(2, 2, 0) + bar(3, 4, 1)
            + bar(5, 8, 2);
    QTest::newRow("none found: nothing printed")
        << QList<int> { 3, 7 } << QList<int> { 3, 7 } << QList<int>() << QStringList()
        << QStringList { "الطالب 4: " + kGone, "الطالب 8: " + kGone }
        << bar(0, 0, 0) + QStringList { made("الطالب 4") } + bar(1, 1, 0)
            + QStringList { made("الطالب 8") } + bar(2, 8, 0);
}

void TestLetterRunOfStudents::printsTheLettersMadeAndNamesTheOthers()
{
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, gone);
    QFETCH(QList<int>, unreadable);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, failures);
    QFETCH(QStringList, run);
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));

    QHash<QString, Row> rows;
    for (int row : gone)
        rows.insert(QString::number(row), Row::Gone);
    for (int row : unreadable)
        rows.insert(QString::number(row), Row::Unreadable);
    QList<TickedStudent> students;
    for (int row : ticked)
        students << listed().at(row);

    QStringList happened;
    LetterRunSetup counted = setup(rows);
    counted.content = [&, content = counted.content](const TickedStudent& student) {
        happened << QStringLiteral("make ") + student.name;
        return content(student);
    };
    LetterRun job(counted);
    const letters::PrintOutcome outcome = job.print(students, 8, [&](int done, int total) {
        happened << QStringLiteral("bar %1 of %2, %3 sent")
                        .arg(done)
                        .arg(total)
                        .arg(cups.jobTitles().size());
    });
    QCOMPARE(cups.jobTitles(), printed);
    QCOMPARE(outcome.sent, printed.size());
    QStringList said;
    for (const letters::LetterFailure& failure : outcome.failures)
        said << failure.name + QStringLiteral(": ") + failure.reason;
    QCOMPARE(said, failures);
    QCOMPARE(outcome.ok(), failures.isEmpty());
    QCOMPARE(happened, run);
}

void TestLetterRunOfStudents::failuresAreToldInTheOrderOfTheList()
{
    // Letters the printer refuses between letters that could not be made.
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    QVERIFY2(cups.rejectJobs(&error), qPrintable(error));
    QList<TickedStudent> students;
    for (int row : { 1, 3, 5, 6 })
        students << listed().at(row);
    LetterRun job(
        setup({ { QStringLiteral("3"), Row::Gone }, { QStringLiteral("6"), Row::Unreadable } }));
    const letters::PrintOutcome outcome = job.print(students, 8);
    QCOMPARE(outcome.sent, 0);
    QStringList names;
    for (const letters::LetterFailure& failure : outcome.failures)
        names << failure.name;
    QCOMPARE(names, (QStringList { "الطالب 2", "الطالب 4", "الطالب 6", "الطالب 7" }));
    const QString refused = QStringLiteral("رفضت الطابعة أمر الطباعة");
    QVERIFY2(
        outcome.failures[0].reason.startsWith(refused), qPrintable(outcome.failures[0].reason));
    QCOMPARE(outcome.failures[1].reason, kGone);
    QVERIFY2(
        outcome.failures[2].reason.startsWith(refused), qPrintable(outcome.failures[2].reason));
    QCOMPARE(outcome.failures[3].reason, kUnreadable);
    // The message names them in that order too.
    const QString message = outcome.message();
    qsizetype at = 0;
    for (const QString& name : names) {
        const qsizetype found = message.indexOf(common::isolated(name), at);
        QVERIFY2(found > at, qPrintable(message));
        at = found;
    }
    QVERIFY(cups.jobTitles().isEmpty());
}

void TestLetterRunOfStudents::previewShowsOneLetterOrSaysWhyNot_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("said"); // empty: the letter is shown
    QTest::newRow("found") << 6 << QString();
    QTest::newRow("gone") << 2 << common::isolated("الطالب 3") + ": " + kGone;
    QTest::newRow("unreadable") << 5 << common::isolated("الطالب 6") + ": " + kUnreadable;
}

void TestLetterRunOfStudents::previewShowsOneLetterOrSaysWhyNot()
{
    QFETCH(int, row);
    QFETCH(QString, said);
    LetterRun job(
        setup({ { QStringLiteral("2"), Row::Gone }, { QStringLiteral("5"), Row::Unreadable } }));
    try {
        job.preview(listed().at(row));
        QVERIFY2(said.isEmpty(), "a letter was shown");
    } catch (const common::Error& error) {
        QCOMPARE(error.message(), said);
    }
    QCOMPARE(m_opened.size(), said.isEmpty() ? 1 : 0);
    if (!m_opened.isEmpty()) {
        QFile file(m_opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(testing::visibleText(
            testing::packagePart(file.readAll(), QStringLiteral("word/document.xml")))
                    .contains(QStringLiteral("إلى ولي أمر الطالب 7 (6)")));
    }
}

void TestLetterRunOfStudents::missingTemplateIsSaidInTheWordsOfTheWindow_data()
{
    QTest::addColumn<QString>("ownMessage");
    QTest::addColumn<QString>("said");
    QTest::newRow("a chosen template: the run's words")
        << QString() << QStringLiteral("ملف النموذج غير موجود .. ربما تم حذفه");
    QTest::newRow("a fixed template: the window's words")
        << QStringLiteral("ملف النموذج letter.dotx غير موجود في مجلد البرنامج")
        << QStringLiteral("ملف النموذج letter.dotx غير موجود في مجلد البرنامج");
}

void TestLetterRunOfStudents::missingTemplateIsSaidInTheWordsOfTheWindow()
{
    QFETCH(QString, ownMessage);
    QFETCH(QString, said);
    QVERIFY(QFile::remove(m_template));
    LetterRunSetup missing = setup({});
    missing.templateMissing = ownMessage;
    try {
        LetterRun job(missing);
        QFAIL("a missing template was read");
    } catch (const common::Error& error) {
        QVERIFY2(error.message().startsWith(said), qPrintable(error.message()));
    }
}

// A name handed over as stored, over several lines: the run knows the
// letter by it on one line, as the name of its print job, of the document
// shown, and in what it says.
void TestLetterRunOfStudents::namesOverSeveralLinesAreToldOnOne()
{
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    const QList<TickedStudent> students
        = { { 0, QStringLiteral("عبدالله محمد\r\nسعد\n"), QStringLiteral("0") },
              { 1, QStringLiteral("فهد \n\n\tالعتيبي"), QStringLiteral("1") } };
    LetterRun job(setup({ { QStringLiteral("1"), Row::Gone } }));
    const letters::PrintOutcome outcome = job.print(students, 2);
    QCOMPARE(cups.jobTitles(), QStringList { QStringLiteral("عبدالله محمد سعد") });
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(outcome.failures[0].name, QStringLiteral("فهد العتيبي"));
    QCOMPARE(outcome.message().section(QLatin1Char('\n'), 1),
        common::isolated(QStringLiteral("فهد العتيبي")) + QStringLiteral(": ") + kGone);

    job.preview(students[0]);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("عبدالله محمد سعد.dotx"));
    try {
        job.preview(students[1]);
        QFAIL("a letter was shown for a student who is gone");
    } catch (const common::Error& error) {
        QCOMPARE(error.message(),
            common::isolated(QStringLiteral("فهد العتيبي")) + QStringLiteral(": ") + kGone);
    }
}

// The letters a caller fills itself, then the run of ticked students.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TestLetterRun letters;
    TestLetterRunOfStudents students;
    return QTest::qExec(&letters, argc, argv) | QTest::qExec(&students, argc, argv);
}
#include "tst_letter_run.moc"
