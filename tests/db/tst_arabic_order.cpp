// Lists sorted in memory by Arabic collation keys must come out exactly as
// the database orders them with its "ar" collation, and a prepared statement
// must give the same rows however often it is run.

#include "core/db/arabic_collation.h"
#include "core/db/database.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Texts whose order an Arabic reader notices: the alef and hamza forms,
// taa marbuta and haa, alef maqsura and yaa, diacritics and tatweel, the
// definite article, Arabic-Indic and Latin digits, Latin case, blanks.
const QStringList kTexts {
    QStringLiteral("أحمد"),
    QStringLiteral("احمد"),
    QStringLiteral("إبراهيم"),
    QStringLiteral("آمنة"),
    QStringLiteral("ابراهيم"),
    QStringLiteral("فاطمة"),
    QStringLiteral("فاطمه"),
    QStringLiteral("مصطفى"),
    QStringLiteral("مصطفي"),
    QStringLiteral("مُحَمَّد"),
    QStringLiteral("محمد"),
    QStringLiteral("محـمد"),
    QStringLiteral("المادة"),
    QStringLiteral("مادة"),
    QStringLiteral("مؤمن"),
    QStringLiteral("مئة"),
    QStringLiteral("١٠"),
    QStringLiteral("10"),
    QStringLiteral("9"),
    QStringLiteral("Ali"),
    QStringLiteral("ali"),
    QStringLiteral("عبد الله"),
    QStringLiteral("عبدالله"),
    QStringLiteral(" محمد"),
    QStringLiteral(""),
    QStringLiteral("ي"),
    QStringLiteral("ء"),
};

// Reduces any negative, zero or positive result to -1, 0 or 1, so a byte-array comparison can be
// matched against the CASE expression's verdict.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// initTestCase fills one temporary database with every text in kTexts, and all the test functions
// share it.
class TestArabicOrder : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, before the temporary directory is removed.
    db::Database m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db.open(m_dir.filePath(QStringLiteral("order.db")), QStringLiteral("k"),
            db::Database::Opening::CreatingIfMissing);
        m_db.exec(QStringLiteral("CREATE TABLE names (nam TEXT)"));
        for (const QString& text : kTexts)
            m_db.exec(QStringLiteral("INSERT INTO names VALUES (?)"), { text });
    }

    void keysOrderEveryPairAsTheDatabase()
    {
        const db::ArabicCollation collation;
        QVERIFY(collation.isValid());
        // The numbered parameters ?1 and ?2 are each used twice, so binding two values fills all
        // four places; the result is -1 for less, 0 for equal under "ar" and 1 otherwise.
        db::Statement compare(m_db,
            QStringLiteral("SELECT CASE WHEN ?1 < ?2 COLLATE ar THEN -1 WHEN ?1 = ?2 COLLATE ar "
                           "THEN 0 ELSE 1 END"));
        int unequal = 0;
        // Every ordered pair is checked, both a,b and b,a: with 27 texts that is 729 comparisons.
        for (const QString& a : kTexts) {
            for (const QString& b : kTexts) {
                // The one prepared statement is rebound for each pair, which also checks that
                // rebinding resets it for a fresh run.
                compare.bind({ a, b });
                QVERIFY(compare.next());
                const int inDatabase = int(compare.integer(0));
                const QByteArray keyA = collation.sortKey(a);
                const QByteArray keyB = collation.sortKey(b);
                const int byKeys = sign(keyA.compare(keyB));
                // QFAIL names both texts and both verdicts, so a mismatch shows which pair
                // disagreed.
                if (byKeys != inDatabase)
                    QFAIL(qPrintable(QStringLiteral("%1 / %2: keys %3, database %4")
                                         .arg(a, b)
                                         .arg(byKeys)
                                         .arg(inDatabase)));
                // Comparing the UTF-8 bytes directly must give the same verdict as the sort keys
                // and the database.
                QCOMPARE(sign(collation.compare(a.toUtf8(), b.toUtf8())), inDatabase);
                unequal += inDatabase != 0 ? 1 : 0;
            }
        }
        // The texts are told apart, not all found equal.
        QVERIFY(unequal > kTexts.size() * (kTexts.size() - 2));
    }

    void sortedListMatchesTheDatabaseOrder()
    {
        const db::ArabicCollation collation;
        QStringList inMemory = kTexts;
        // Sorting by key with stable_sort keeps kTexts order among equal keys, which the database
        // reproduces with its rowid tie-break.
        std::stable_sort(inMemory.begin(), inMemory.end(), [&](const QString& a, const QString& b) {
            return collation.sortKey(a) < collation.sortKey(b);
        });
        QStringList inDatabase;
        for (const auto& r :
            m_db.query(QStringLiteral("SELECT nam FROM names ORDER BY nam COLLATE ar, rowid")).rows)
            inDatabase << r.at(0).toString();
        QCOMPARE(inMemory, inDatabase);
        // The ordering is the Arabic one, not the code points': the Latin
        // digit sorts before the Arabic letters, alef before yaa.
        QVERIFY(inMemory.indexOf(QStringLiteral("9")) < inMemory.indexOf(QStringLiteral("احمد")));
        QVERIFY(inMemory.indexOf(QStringLiteral("احمد")) < inMemory.indexOf(QStringLiteral("ي")));
    }

    void emptyTextHasAKey()
    {
        // An empty key stands for NULL, which sorts before every text.
        const db::ArabicCollation collation;
        // Both a null QString and an empty literal must get a non-empty key.
        QVERIFY(!collation.sortKey(QString()).isEmpty());
        QVERIFY(!collation.sortKey(QStringLiteral("")).isEmpty());
        QVERIFY(QByteArray() < collation.sortKey(QStringLiteral("")));
    }

    void statementRunsAgainWithNewValues()
    {
        m_db.exec(QStringLiteral("CREATE TABLE counts (id TEXT, n TEXT)"));
        db::Statement insert(m_db, QStringLiteral("INSERT INTO counts VALUES (?, ?)"));
        // run returns the number of rows changed; the NULL from QVariant() and the empty text are
        // stored as different values.
        QCOMPARE(insert.run({ QStringLiteral("1"), QStringLiteral("3") }), 1);
        QCOMPARE(insert.run({ QStringLiteral("2"), QVariant() }), 1);
        QCOMPARE(insert.run({ QStringLiteral("3"), QStringLiteral("") }), 1);
        db::Statement update(m_db, QStringLiteral("UPDATE counts SET n = ? WHERE id = ?"));
        QCOMPARE(update.run({ QStringLiteral("7"), QStringLiteral("1") }), 1);
        // No row has id 9, so the update changes nothing and reports 0 rather than failing.
        QCOMPARE(update.run({ QStringLiteral("8"), QStringLiteral("9") }), 0);

        db::Statement select(
            m_db, QStringLiteral("SELECT id, n FROM counts WHERE id >= ? ORDER BY id"));
        // The statement runs twice with different bounds: from "2" gives skipped = 1, so the
        // expected ids become {"2","3"}, nulls {true,false} and values {null, ""}.
        for (const QString& from : { QStringLiteral("1"), QStringLiteral("2") }) {
            select.bind({ from });
            QStringList ids;
            QList<bool> nulls;
            QStringList values;
            while (select.next()) {
                ids << select.text(0);
                nulls << select.isNull(1);
                values << select.text(1);
                QCOMPARE(select.value(1).isNull(), select.isNull(1));
            }
            const int skipped = from.toInt() - 1;
            QCOMPARE(ids, (QStringList { "1", "2", "3" }).mid(skipped));
            QCOMPARE(nulls, (QList<bool> { false, true, false }).mid(skipped));
            // QString treats a null string and an empty one as equal, so this comparison cannot
            // tell row 2 from row 3; the nulls list checks that difference.
            QCOMPARE(values, (QStringList { "7", QString(), "" }).mid(skipped));
        }
        select.bind({ QStringLiteral("3") });
        QVERIFY(select.next());
        QVERIFY(!select.text(1).isNull()); // an empty text is not a NULL
        QVERIFY(select.utf8(1).isEmpty());
        QVERIFY(!select.next());
    }

    void statementThatCannotBePreparedThrows()
    {
        // Preparing a statement fails at construction, both for a table that does not exist and
        // for a Database that was never opened.
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, db::Statement(m_db, QStringLiteral("SELECT nothing FROM nowhere")));
        db::Database closed;
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::Statement(closed, QStringLiteral("SELECT 1")));
    }
};

QTEST_GUILESS_MAIN(TestArabicOrder)
#include "tst_arabic_order.moc"
