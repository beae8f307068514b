#include "core/letters/letter_run.h"
#include "core/letters/school_placeholders.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/office/pdf_converter.h"
#include "support/fake_office.h"
#include "support/private_cups.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "support/word_template.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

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

QStringList tenStudents()
{
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("الطالب رقم %1").arg(i);
    return names;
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
    void lettersDate_data();
    void lettersDate();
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
    if (function.startsWith(QLatin1String("lettersDate"))
        || function == QLatin1String("missingTemplateIsAMessage"))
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
    letters::LetterRun letterRun(m_template, { logoGif(), QSizeF(60, 30) });
    for (int i : { 1, 4, 8 })
        letterRun.add(students[i], letterOf(students[i]));
    // Each letter is on the disk as soon as it is added, and nowhere after
    // the printing.
    QStringList written;
    for (int i = 0; i < letterRun.count(); ++i) {
        written << letterRun.documentPath(i);
        QFile file(written.last());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(written.last()));
        QVERIFY(testing::visibleText(
            testing::packagePart(file.readAll(), QStringLiteral("word/document.xml")))
                    .contains(letterRun.name(i)));
    }
    QCOMPARE(written.removeDuplicates(), 0);
    QList<QPair<int, int>> steps;
    const letters::PrintOutcome outcome = letterRun.print([&](int done, int total) {
        steps.append({ done, total });
    });
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    QCOMPARE(outcome.sent, 3);
    QCOMPARE(outcome.message(), QStringLiteral("تم إرسال جميع أوامر الطباعة"));
    QCOMPARE(m_cups->jobTitles(), (QStringList { students[1], students[4], students[8] }));
    QCOMPARE(steps.first(), qMakePair(0, 3));
    QCOMPARE(steps.last(), qMakePair(3, 3));
    for (const QString& path : written)
        QVERIFY(!QFile::exists(path));
}

void TestLetterRun::conversionFailureIsReportedNotCounted()
{
    letters::LetterRun letterRun(m_template, { logoGif(), QSizeF(60, 30) });
    letterRun.add(QStringLiteral("سعد"), letterOf(QStringLiteral("سعد")));
    letterRun.add(QStringLiteral("فهد"), letterOf(QStringLiteral("فهد")));
    // No office suite to be found: nothing can be converted.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    const letters::PrintOutcome outcome = letterRun.print();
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
    const QStringList students = tenStudents();
    letters::LetterRun letterRun(m_template, { logoGif(), QSizeF(60, 30) });
    for (int i : { 0, 1, 2 })
        letterRun.add(students[i], letterOf(students[i]));
    // The office cannot read the second letter, and holds still once it has
    // begun the third until told to go on.
    const testing::FakeOffice::Setup setup { { QStringLiteral("letter-0002") }, 3,
        m_dir->filePath(QStringLiteral("go")) };
    testing::FakeOffice office(setup);
    QList<int> steps;
    QList<int> jobsAtStep;
    bool heldAtTheFirst = false;
    const letters::PrintOutcome outcome = letterRun.print([&](int done, int total) {
        QCOMPARE(total, 3);
        steps << done;
        jobsAtStep << int(m_cups->jobTitles().size());
        if (done == 1) {
            heldAtTheFirst = testing::FakeOffice::holding(setup);
            QFile(setup.until).open(QIODevice::WriteOnly);
        }
    });
    // The first letter was printed while the office, started once, was
    // still converting.
    QVERIFY(heldAtTheFirst);
    QCOMPARE(office.starts(), 1);
    QCOMPARE(steps, (QList<int> { 0, 1, 2, 3 }));
    QCOMPARE(jobsAtStep, (QList<int> { 0, 1, 1, 2 }));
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
    letters::LetterRun letterRun(m_template, { logoGif(), {} });
    letterRun.add(QStringLiteral("خالد"), letterOf(QStringLiteral("خالد")));
    const letters::PrintOutcome outcome = letterRun.print();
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
    letters::LetterRun letterRun(m_template, { logoGif(), {} });
    letterRun.add(QStringLiteral("خالد"), letterOf(QStringLiteral("خالد")));
    const letters::PrintOutcome outcome = letterRun.print();
    QCOMPARE(outcome.sent, 0);
    QCOMPARE(outcome.failures.size(), 1);
    QCOMPARE(outcome.failures[0].reason, QStringLiteral("لا توجد طابعة افتراضية"));
}

void TestLetterRun::stoppedPrinterIsToldAfterTheClosingMessage()
{
    QString error;
    QVERIFY2(m_cups->stopQueue(QStringLiteral("Paper jam in tray 2"), &error), qPrintable(error));
    const QStringList students = tenStudents();
    letters::LetterRun letterRun(m_template, { logoGif(), QSizeF(60, 30) });
    for (int i : { 0, 1, 2 })
        letterRun.add(students[i], letterOf(students[i]));
    const letters::PrintOutcome outcome = letterRun.print();
    // The jobs are taken and wait in the stopped queue.
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.sent, 3);
    QCOMPARE(m_cups->jobTitles(), students.mid(0, 3));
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
    letters::LetterRun mixed(m_template, { QByteArray(), QSizeF(60, 30) });
    mixed.add(QStringLiteral("الأول"), letterOf(QStringLiteral("الأول"), false));
    mixed.add(QStringLiteral("الثاني"), letterOf(QStringLiteral("الثاني"), true));
    const QString told = mixed.print().message();
    QVERIFY2(told.indexOf(QStringLiteral("الثاني")) < told.indexOf(QStringLiteral("متوقفة")),
        qPrintable(told));
    QVERIFY2(told.endsWith(lines[2]), qPrintable(told));

    // A printer that runs says nothing more.
    QVERIFY2(m_cups->startQueue(&error), qPrintable(error));
    letters::LetterRun running(m_template, { logoGif(), {} });
    running.add(QStringLiteral("خالد"), letterOf(QStringLiteral("خالد")));
    const letters::PrintOutcome printed = running.print();
    QVERIFY(printed.stoppedPrinter.isEmpty());
    QCOMPARE(printed.message(), QStringLiteral("تم إرسال جميع أوامر الطباعة"));
}

void TestLetterRun::letterThatCannotBeFilledIsNamed()
{
    // A logo that cannot be read: the letters that ask for it fail, the
    // others print.
    letters::LetterRun letterRun(m_template, { QByteArray(), QSizeF(60, 30) });
    letterRun.add(QStringLiteral("الأول"), letterOf(QStringLiteral("الأول"), false));
    letterRun.add(QStringLiteral("الثاني"), letterOf(QStringLiteral("الثاني"), true));
    letterRun.add(QStringLiteral("الثالث"), letterOf(QStringLiteral("الثالث"), false));
    QVERIFY(letterRun.failure(0).isEmpty());
    QVERIFY(!letterRun.failure(1).isEmpty());
    QVERIFY(letterRun.documentPath(1).isEmpty());
    const letters::PrintOutcome outcome = letterRun.print();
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
    letters::LetterRun letterRun(m_template, logo);
    letterRun.add(QStringLiteral("سعد"), letterOf(QStringLiteral("سعد")));
    const letters::PrintOutcome outcome = letterRun.print();
    QString previewFailure;
    try {
        letterRun.preview(QStringLiteral("سعد"), letterOf(QStringLiteral("سعد")));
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
    letters::LetterRun letterRun(m_template, { logoGif(), QSizeF(60, 30) });
    letterRun.preview(QStringLiteral("نورة"), letterOf(QStringLiteral("نورة")));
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
    QVERIFY_THROWS_EXCEPTION(
        common::Error, letterRun.preview(QStringLiteral("نورة"), letterOf(QStringLiteral("نورة"))));
    // A letter that cannot be filled is not shown, with the fill's reason.
    letters::LetterRun noLogo(m_template, { QByteArray(), QSizeF(60, 30) });
    QVERIFY_THROWS_EXCEPTION(platform::docx::FillError,
        noLogo.preview(QStringLiteral("نورة"), letterOf(QStringLiteral("نورة"))));
}

void TestLetterRun::missingTemplateIsAMessage()
{
    QFile::remove(m_template);
    try {
        letters::LetterRun letterRun(m_template);
        QFAIL("a missing template was accepted");
    } catch (const platform::docx::FillError& error) {
        QVERIFY(error.message().contains(QStringLiteral("النموذج غير موجود")));
    }
    QVERIFY_THROWS_EXCEPTION(platform::docx::FillError, letters::LetterRun { QString() });
}

void TestLetterRun::filledLetterConvertsToPdf()
{
    letters::LetterRun letterRun(m_template, { logoGif(), QSizeF(90, 45) });
    letterRun.add(QStringLiteral("عبدالله"), letterOf(QStringLiteral("عبدالله بن سعيد")));
    const QString docx = m_dir->filePath(QStringLiteral("letter.docx"));
    QVERIFY(QFile::copy(letterRun.documentPath(0), docx));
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

void TestLetterRun::lettersDate_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("isDate");
    QTest::addColumn<QString>("printed");
    QTest::newRow("date") << "1434/05/07" << true << "07/05/1434";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("short") << "1434/5/7" << false << "";
    QTest::newRow("month 13") << "1434/13/01" << false << "";
    QTest::newRow("day 0") << "1434/01/00" << false << "";
    QTest::newRow("letters") << "abcd/ef/gh" << false << "";
}

void TestLetterRun::lettersDate()
{
    QFETCH(QString, box);
    QFETCH(bool, isDate);
    QFETCH(QString, printed);
    const std::optional<QString> date = letters::lettersDate(box);
    QCOMPARE(date.has_value(), isDate);
    if (isDate)
        QCOMPARE(*date, printed);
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

QTEST_GUILESS_MAIN(TestLetterRun)
#include "tst_letter_run.moc"
