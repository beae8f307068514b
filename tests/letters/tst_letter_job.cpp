// The letter job of the letter windows: the ticked students' letters made,
// printed to a private CUPS server in list order or one of them previewed;
// a student without a letter is named with the reason, the others still
// printed; the progress counts the whole list.

#include "core/common/bidi.h"
#include "core/letters/letter_job.h"
#include "core/platform/desktop/desktop.h"
#include "support/private_cups.h"
#include "support/word_template.h"

#include <QTemporaryDir>
#include <QtTest>

using letters::LetterJob;
using letters::LetterJobSetup;
using letters::TickedStudent;
using platform::docx::Replacement;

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

class TestLetterJob : public QObject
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

private:
    // A job whose content follows `rows` (by the student's key; unlisted keys are found).
    LetterJobSetup setup(const QHash<QString, Row>& rows) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_template;
    QStringList m_opened;
};

void TestLetterJob::init()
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

void TestLetterJob::cleanup()
{
    platform::desktop::setOpenHook({});
}

LetterJobSetup TestLetterJob::setup(const QHash<QString, Row>& rows) const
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

void TestLetterJob::printsTheLettersMadeAndNamesTheOthers_data()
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

void TestLetterJob::printsTheLettersMadeAndNamesTheOthers()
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
    LetterJobSetup counted = setup(rows);
    counted.content = [&, content = counted.content](const TickedStudent& student) {
        happened << QStringLiteral("make ") + student.name;
        return content(student);
    };
    LetterJob job(counted);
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

void TestLetterJob::failuresAreToldInTheOrderOfTheList()
{
    // Letters the printer refuses between letters that could not be made.
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    QVERIFY2(cups.rejectJobs(&error), qPrintable(error));
    QList<TickedStudent> students;
    for (int row : { 1, 3, 5, 6 })
        students << listed().at(row);
    LetterJob job(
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

void TestLetterJob::previewShowsOneLetterOrSaysWhyNot_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("said"); // empty: the letter is shown
    QTest::newRow("found") << 6 << QString();
    QTest::newRow("gone") << 2 << common::isolated("الطالب 3") + ": " + kGone;
    QTest::newRow("unreadable") << 5 << common::isolated("الطالب 6") + ": " + kUnreadable;
}

void TestLetterJob::previewShowsOneLetterOrSaysWhyNot()
{
    QFETCH(int, row);
    QFETCH(QString, said);
    LetterJob job(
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

void TestLetterJob::missingTemplateIsSaidInTheWordsOfTheWindow_data()
{
    QTest::addColumn<QString>("ownMessage");
    QTest::addColumn<QString>("said");
    QTest::newRow("a chosen template: the run's words")
        << QString() << QStringLiteral("ملف النموذج غير موجود .. ربما تم حذفه");
    QTest::newRow("a fixed template: the window's words")
        << QStringLiteral("ملف النموذج letter.dotx غير موجود في مجلد البرنامج")
        << QStringLiteral("ملف النموذج letter.dotx غير موجود في مجلد البرنامج");
}

void TestLetterJob::missingTemplateIsSaidInTheWordsOfTheWindow()
{
    QFETCH(QString, ownMessage);
    QFETCH(QString, said);
    QVERIFY(QFile::remove(m_template));
    LetterJobSetup missing = setup({});
    missing.templateMissing = ownMessage;
    try {
        LetterJob job(missing);
        QFAIL("a missing template was read");
    } catch (const common::Error& error) {
        QVERIFY2(error.message().startsWith(said), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestLetterJob)
#include "tst_letter_job.moc"
