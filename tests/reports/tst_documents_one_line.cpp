// A value the database stores over several lines, as a spreadsheet cell gave
// it (Alt+Enter), prints on one line in every kind of report and letter, as
// the lists show it: a class, a subject, a student's name and a part of one,
// a teacher, an addressee, a ready phrase, the principal's name and the
// period. The notes the user typed over two lines keep them. Making the
// document changes nothing the database holds.
//
// Each document is made as the document-bytes test makes it, on the same two
// schools with these values stored over two lines; every stored value's
// one-line form shows its lists the names the windows are driven with. The
// document's visible text must hold each value the kind prints within one
// line, and no value anywhere broken at the stored break.

#include "core/calendar/hijri_calendar.h"
#include "core/common/one_line.h"
#include "core/db/database.h"
#include "core/letters/parent_letter.h"
#include "core/letters/service_letters.h"
#include "core/platform/desktop/desktop.h"
#include "gui/app/application.h"
#include "gui/ui/message.h"
#include "reports/document_makers.h"
#include "support/docx_readback.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using testing::documents::DocumentMaker;

namespace {

// The stored texts, each with a line break (LF or CR LF) where a cell held one.
const QString kClass = QStringLiteral("الأول\nمتوسط");
const QString kPrimaryClass = QStringLiteral("الأول\r\nالابتدائي");
const QString kSubject = QStringLiteral("الرياضيات\r\nالمتقدمة");
const QString kNamePart = QStringLiteral("عبد\nالله"); // the third part of بدر سالم's name
const QString kTeacher = QStringLiteral("خالد\nالعتيبي");
const QString kReferralBody = QStringLiteral("مستشفى الملك\r\nسعود");
const QString kAddressee = QStringLiteral("جوازات\nالقصيم");
const QString kPhrase = QStringLiteral("يكثر الحديث\nفي الحصة");
const QString kPrincipal = QStringLiteral("سالم\r\nالحربي");
const QString kPeriod = QStringLiteral("الفترة\nالأولى");

// Every student's name is stored with a break between its two words, a
// line feed or, every other student, a carriage return and a line feed.
QString brokenName(const QString& name, int i = 0)
{
    return QString(name).replace(
        QLatin1Char(' '), i % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
}

// Puts the values over two lines in a school built by the document makers,
// its class `fixtureClass` and subject `fixtureSubject` becoming `s_class`
// and `subject`.
void breakValues(const testing::ProgramFolder& school, const QString& fixtureClass,
    const QString& s_class, const QString& fixtureSubject)
{
    for (const char* table : { "student", "student_results" })
        school.exec(
            QStringLiteral("UPDATE %1 SET s_class = ? WHERE s_class = ?").arg(QLatin1String(table)),
            { s_class, fixtureClass });
    school.exec(QStringLiteral("UPDATE student_results SET subject_nam = ? WHERE subject_nam = ?"),
        { kSubject, fixtureSubject });
    db::Database database;
    database.open(school.databasePath(), app::databaseKey());
    const db::QueryResult students
        = database.query(QStringLiteral("SELECT rowid, nam FROM student ORDER BY rowid"));
    for (int i = 0; i < students.rows.size(); ++i)
        database.exec(QStringLiteral("UPDATE student SET nam = ? WHERE rowid = ?"),
            { brokenName(students.rows.at(i).at(1).toString(), i), students.rows.at(i).at(0) });
    database.exec(QStringLiteral("UPDATE optionform SET manejar_nam = ?, fatra = ?"),
        { kPrincipal, kPeriod });
}

// The texts a document may print, as the database holds them, with their
// rows: what must stay byte for byte.
QByteArray storedTexts(const QString& databasePath)
{
    db::Database database;
    database.open(databasePath, app::databaseKey());
    QByteArray texts;
    for (const char* sql :
        { "SELECT rowid, nam, nam1, nam2, nam3, nam4, s_class, s_section FROM student",
            "SELECT rowid, id_nom, subject_nam, s_class FROM student_results",
            "SELECT rowid, nam FROM teacher", "SELECT rowid, kind_data, info FROM first_data",
            "SELECT manejar_nam, fatra FROM optionform" }) {
        for (const auto& row : database.query(QString::fromLatin1(sql) + " ORDER BY 1").rows) {
            for (const QVariant& value : row)
                texts += value.toString().toUtf8() + '\x1f';
            texts += '\n';
        }
    }
    return texts;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// The stored text broken at its break: its two sides with the break between
// them, and any blanks around it, as a reader would see it in the document.
QRegularExpression brokenAtItsBreak(const QString& stored)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n"));
    const QStringList sides = stored.split(lineBreak);
    return QRegularExpression(QRegularExpression::escape(sides.first().trimmed())
        + QStringLiteral("\\s*\\n\\s*") + QRegularExpression::escape(sides.last().trimmed()));
}

} // namespace

class TestDocumentsOneLine : public QObject
{
    Q_OBJECT

    QStringList m_opened;
    std::unique_ptr<testing::ProgramFolder> m_intermediate;
    std::unique_ptr<testing::ProgramFolder> m_primary;
    std::unique_ptr<DocumentMaker> m_maker;

private slots:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        calendar::setTodayForTests(QDate(2026, 2, 18));
        platform::desktop::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
        m_intermediate = std::make_unique<testing::ProgramFolder>();
        testing::documents::buildIntermediateSchool(*m_intermediate);
        breakValues(*m_intermediate, testing::kClass, kClass, testing::kMaths);
        m_intermediate->exec(
            QStringLiteral("UPDATE student SET nam3 = ? WHERE id_nom = '1002'"), { kNamePart });
        m_intermediate->exec(QStringLiteral("UPDATE teacher SET nam = ?"), { kTeacher });
        // The addressees and the phrase are entries of their lists; the cities
        // typed in the reduced-fare request are there too, so that no letter
        // adds an entry.
        for (const auto& [kind, info] : { std::pair { letters::kReferralBodies, kReferralBody },
                 std::pair { letters::kEnrolmentAddressees, kAddressee },
                 std::pair { letters::kReadyPhrases, kPhrase },
                 std::pair { letters::kTravelPlaces, QStringLiteral("بريدة") },
                 std::pair { letters::kTravelPlaces, QStringLiteral("الدمام") } })
            m_intermediate->exec(
                QStringLiteral("INSERT INTO first_data (kind_data, info) VALUES (?, ?)"),
                { kind, info });

        m_primary = std::make_unique<testing::ProgramFolder>();
        testing::documents::buildPrimarySchool(*m_primary);
        breakValues(*m_primary, testing::primary::kClass, kPrimaryClass, testing::primary::kMaths);

        testing::documents::Choices choices;
        choices.maths = common::oneLine(kSubject);
        choices.primaryMaths = common::oneLine(kSubject);
        choices.phrase = common::oneLine(kPhrase);
        m_maker = std::make_unique<DocumentMaker>(*m_intermediate, *m_primary, choices);
    }
    void cleanupTestCase()
    {
        platform::desktop::setOpenHook({});
        calendar::setTodayForTests({});
        m_maker.reset();
        m_intermediate.reset();
        m_primary.reset();
    }
    void init() { m_opened.clear(); }
    void cleanup() { m_maker->reset(); }

    void valuesPrintOnOneLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("printed"); // the stored values the document prints

        // The principal signs every report and letter but the follow-up
        // sheet; the period heads the reports and the analyses' letters.
        const QStringList intermediate { kPrincipal, kPeriod, kClass };
        const QStringList primary { kPrincipal, kPeriod, kPrimaryClass };
        const QString ahmad = brokenName(QStringLiteral("أحمد علي"));
        const QString badr = brokenName(QStringLiteral("بدر سالم"));
        const QString khalid = brokenName(QStringLiteral("خالد فهد"));
        const QString saad = brokenName(QStringLiteral("سعد ناصر"));
        const QString hasan = brokenName(QStringLiteral("حسن علي"));
        const QString primaryBadr = brokenName(QStringLiteral("بدر سالم"));
        const QString basil = brokenName(QStringLiteral("باسل خالد"));
        const QMap<QString, QStringList> printed {
            { "weak-students-one-subject.dotx", intermediate + QStringList { kSubject, ahmad } },
            { "weak-students-all-subjects.dotx",
                intermediate + QStringList { kSubject, ahmad, saad } },
            { "weak-students-draft.dotx", intermediate + QStringList { kSubject, ahmad, saad } },
            { "subjects-per-grade.dotx", intermediate + QStringList { kSubject } },
            { "subjects-aggregate.dotx", intermediate + QStringList { kSubject } },
            { "subjects-chart.dotx", intermediate },
            { "ranking.dotx", intermediate + QStringList { badr, ahmad } },
            { "notice-of-delay-intermediate.dotx", intermediate + QStringList { saad } },
            { "thanks-letter-intermediate.dotx", intermediate + QStringList { badr } },
            { "students-by-level-one-subject.dotx", primary + QStringList { kSubject } },
            { "students-by-level-all-subjects.dotx",
                primary + QStringList { kSubject, primaryBadr } },
            { "students-by-level-draft.dotx", primary + QStringList { kSubject, primaryBadr } },
            { "primary-subjects-per-level.dotx", primary + QStringList { kSubject } },
            { "primary-subjects-aggregate.dotx", primary + QStringList { kSubject } },
            { "primary-subjects-chart.dotx", primary },
            { "outstanding-students.dotx", primary + QStringList { hasan, basil } },
            { "notice-of-delay-primary.dotx", primary + QStringList { primaryBadr, kSubject } },
            { "thanks-letter-primary.dotx", primary + QStringList { hasan } },
            { "follow-up-sheet.dotx", QStringList { kClass, kSubject, ahmad, badr, khalid } },
            { "letter-to-parents.dotx", { kPrincipal, kClass, badr, kPhrase } },
            { "summons-of-parents.dotx", { kPrincipal, kClass, badr, kPhrase, kTeacher } },
            { "certificate-taareef.dotx", { kPrincipal, kClass, kNamePart, kAddressee } },
            { "referral-tahweel.dotx", { kPrincipal, kClass, kNamePart, kReferralBody } },
            { "reduced-fare-ticket.dotx", { kPrincipal, badr } },
        };
        for (const DocumentMaker::Kind& kind : DocumentMaker::kinds()) {
            const QString name = QString::fromLatin1(kind.name);
            QTest::newRow(kind.name) << name << printed.value(name);
        }
    }

    void valuesPrintOnOneLine()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, printed);
        QVERIFY2(!printed.isEmpty(), "no values named for this kind");

        // The database as the document's making finds it, and after.
        QByteArray before;
        m_maker->beforeCommand = [&] { before = fileHash(m_maker->folder()->databasePath()); };
        {
            ui::MessageHook hook;
            testing::documents::make(*m_maker, kind);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(hook.shown().isEmpty(), qPrintable(hook.texts().join(QLatin1Char('\n'))));
        }
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(!before.isEmpty());
        QCOMPARE(fileHash(m_maker->folder()->databasePath()), before);
        QCOMPARE(storedTexts(m_maker->folder()->databasePath()),
            storedTexts(m_maker->school()->databasePath()));

        QFile file(m_opened.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (const QString dir = testing::renderDir(); !dir.isEmpty()) {
            QFile copy(QDir(dir).filePath(QStringLiteral("one-line-") + kind));
            QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
        }
        const QByteArray xml = testing::packagePart(bytes, QStringLiteral("word/document.xml"));
        pugi::xml_document document;
        QVERIFY(document.load_buffer(xml.constData(), size_t(xml.size())));
        const QString text = testing::visibleTextOf(document.child("w:document").child("w:body"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& stored : printed) {
            const QString line = common::oneLine(stored);
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&](const QString& l) { return l.contains(line); }),
                qPrintable(line + QStringLiteral(" not on one line in:\n") + text));
        }
        // No stored value is broken anywhere in the document, every
        // student's name included.
        QStringList storedValues { kClass, kPrimaryClass, kSubject, kNamePart, kTeacher,
            kReferralBody, kAddressee, kPhrase, kPrincipal, kPeriod };
        {
            db::Database database;
            database.open(m_maker->school()->databasePath(), app::databaseKey());
            for (const auto& row : database.query(QStringLiteral("SELECT nam FROM student")).rows)
                storedValues << row.at(0).toString();
        }
        for (const QString& stored : storedValues) {
            QVERIFY2(!text.contains(brokenAtItsBreak(stored)),
                qPrintable(common::oneLine(stored) + QStringLiteral(" broken in:\n") + text));
        }
        // The notes the user typed over two lines print over two.
        if (kind.startsWith(QLatin1String("letter-to-parents"))
            || kind.startsWith(QLatin1String("summons")))
            QVERIFY2(text.contains(testing::documents::kTypedNotes), qPrintable(text));
    }
};

QTEST_MAIN(TestDocumentsOneLine)
#include "tst_documents_one_line.moc"
