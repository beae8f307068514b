/*
 * Checks db::Recordset, a cursor over a query's rows that reports their count, a 1-based position
 * and bof/eof, and writes added, changed and deleted rows to the database file straight away.
 * Before each test function, init rebuilds a database file named after that test with three
 * teachers inserted out of id order, so the expected order comes only from a query's ORDER BY. The
 * effects of writes are checked with separate queries on m_db. One test deletes a row through a
 * second Database on the same file to check that a change to a vanished row raises db::RowGone and
 * writes nothing. Other misuse raises db::DbError.
 */
#include "core/db/database.h"
#include "core/db/recordset.h"
#include "core/db/row_gone.h"

#include <QTemporaryDir>
#include <QTest>

using db::Recordset;

class TestRecordset : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the temporary directory is removed.
    db::Database m_db;

private Q_SLOTS:
    // init runs before every test function: it closes the previous file and deletes any old copy,
    // so each test starts from the same three rows.
    void init()
    {
        m_db.close();
        const QString path
            = m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()));
        QFile::remove(path);
        m_db.open(path, QStringLiteral("k"), db::Database::Opening::CreatingIfMissing);
        m_db.exec("CREATE TABLE teacher (id_nom TEXT COLLATE NOCASE, nam TEXT COLLATE NOCASE)");
        for (const auto& [id, name] :
            QList<QPair<QString, QString>> { { "3", "Cid" }, { "1", "Ali" }, { "2", "Badr" } })
            m_db.exec("INSERT INTO teacher VALUES (?, ?)", { id, name });
    }

    void rowsInQueryOrderWithExactCountAndPositions()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher order by id_nom");
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.absolutePosition(), 1);
        QCOMPARE(rs.text("NAM"), QString("Ali")); // field names ignore case
        rs.moveNext();
        QCOMPARE(rs.text("nam"), QString("Badr"));
        QCOMPARE(rs.absolutePosition(), 2);
        rs.moveLast();
        QCOMPARE(rs.text("nam"), QString("Cid"));
        rs.moveNext();
        QVERIFY(rs.eof());
        QVERIFY(!rs.bof());
        QCOMPARE(rs.absolutePosition(), std::nullopt);
        rs.moveFirst();
        rs.movePrevious();
        QVERIFY(rs.bof());
        QVERIFY(!rs.eof());
        QCOMPARE(rs.absolutePosition(), std::nullopt);
        rs.setAbsolutePosition(3);
        QCOMPARE(rs.text("id_nom"), QString("3"));
    }

    void emptySetIsBothBofAndEof()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher where id_nom = ?", { "none" });
        QCOMPARE(rs.recordCount(), 0);
        QVERIFY(rs.bof());
        QVERIFY(rs.eof());
        // An empty set has no current row, so reading a field throws instead of returning an empty
        // value.
        QVERIFY_THROWS_EXCEPTION(db::DbError, rs.value("nam"));
    }

    void openingAnOpenSetIsAnError()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher");
        QVERIFY_THROWS_EXCEPTION(db::DbError, rs.open(m_db, "select * from teacher"));
        // reopen replaces the open query where a second open is refused.
        rs.reopen(m_db, "select * from teacher where id_nom = ?", { "2" });
        QCOMPARE(rs.recordCount(), 1);
    }

    void addUpdateDeleteReachTheFileAtOnce()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher order by id_nom");
        rs.addNew();
        rs.setValue("id_nom", "4");
        rs.setValue("nam", "O'Neil 100% عبدالله");
        // update on an added row writes it to the file at once; the quote, percent sign and Arabic
        // text must come back unchanged.
        rs.update();
        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(m_db.query("SELECT nam FROM teacher WHERE id_nom = ?", { "4" })
                     .rows.at(0)
                     .at(0)
                     .toString(),
            QString("O'Neil 100% عبدالله"));

        rs.moveFirst();
        rs.setValue("nam", "Alia");
        rs.update();
        QCOMPARE(
            m_db.query("SELECT nam FROM teacher WHERE id_nom = '1'").rows.at(0).at(0).toString(),
            QString("Alia"));

        rs.setAbsolutePosition(2); // Badr
        // Deleting does not move the cursor on, so the following row is reached only by moveNext.
        rs.deleteCurrent();
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(m_db.query("SELECT count(*) FROM teacher").rows.at(0).at(0).toInt(), 3);
        rs.moveNext(); // the row that followed the deleted one
        QCOMPARE(rs.text("nam"), QString("Cid"));
    }

    void deletingTheLastRowLeavesEofAfterMoveNext()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher order by id_nom");
        rs.moveLast();
        rs.deleteCurrent();
        // After deleting the last row the cursor still sits on its place, not at eof; eof comes
        // only with the next moveNext.
        QVERIFY(!rs.eof());
        rs.moveNext();
        QVERIFY(rs.eof());
        rs.moveLast();
        QCOMPARE(rs.text("nam"), QString("Badr"));
    }

    void fieldWrittenWithoutUpdateIsStoredWhenTheRowIsLeft()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher order by id_nom");
        rs.setValue("nam", "Changed");
        // setValue alone writes nothing; the value is stored when the cursor leaves the row.
        QCOMPARE(
            m_db.query("SELECT nam FROM teacher WHERE id_nom = '1'").rows.at(0).at(0).toString(),
            QString("Ali"));
        rs.moveNext();
        QCOMPARE(
            m_db.query("SELECT nam FROM teacher WHERE id_nom = '1'").rows.at(0).at(0).toString(),
            QString("Changed"));
    }

    void cancelUpdateDropsTheNewRow()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher");
        rs.setAbsolutePosition(2);
        rs.addNew();
        rs.setValue("id_nom", "9");
        // cancelUpdate discards the added row before anything reaches the file.
        rs.cancelUpdate();
        QCOMPARE(rs.recordCount(), 3);
        // The row that was current before the add is current again.
        QCOMPARE(rs.absolutePosition(), 2);
        QCOMPARE(rs.text("nam"), QString("Ali"));
        QCOMPARE(m_db.query("SELECT count(*) FROM teacher").rows.at(0).at(0).toInt(), 3);
    }

    // Another program deletes a row after the set was read: an update or a
    // delete of it is told and writes nothing, the row is not made again,
    // and the set goes on.
    void changeOfARowDeletedMeanwhileIsTold_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message");
        QTest::newRow("update") << false
                                << QStringLiteral("لم يعد هذا السجل موجوداً، فلم يحفظ التعديل.\n"
                                                  "لعل مستخدماً آخر حذفه.");
        QTest::newRow("delete") << true
                                << QStringLiteral("لم يعد هذا السجل موجوداً، فلم يحذف شيء.\n"
                                                  "لعل مستخدماً آخر حذفه.");
    }

    void changeOfARowDeletedMeanwhileIsTold()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        Recordset rs;
        rs.open(m_db, "select * from teacher order by id_nom");
        rs.setAbsolutePosition(2); // Badr
        {
            // The second connection lives only in this block, so it is closed before the cursor
            // tries its change.
            db::Database other;
            other.open(m_db.path(), QStringLiteral("k"));
            other.exec("DELETE FROM teacher WHERE id_nom = '2'");
        }
        const auto stored = [this] {
            QStringList rows;
            for (const auto& row :
                m_db.query("SELECT id_nom, nam FROM teacher ORDER BY id_nom").rows)
                rows << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString();
            return rows;
        };
        const QStringList before = stored();
        QCOMPARE(before, (QStringList { "1|Ali", "3|Cid" }));
        try {
            if (deleting) {
                rs.deleteCurrent();
            } else {
                rs.setValue("nam", "Badr 2");
                rs.update();
            }
            // Reaching this line means no RowGone was thrown, which the test counts as a failure.
            QFAIL("the change of a deleted row passed for stored");
        } catch (const db::RowGone& e) {
            QCOMPARE(e.message(), message);
        }
        // The file must be exactly as it was: the vanished row is neither written back nor made
        // again.
        QCOMPARE(stored(), before);
        // Nothing is left to store when the cursor moves on.
        rs.moveNext();
        QCOMPARE(rs.text("nam"), QString("Cid"));
        QCOMPARE(stored(), before);
    }

    void otherQueriesAreReadOnly()
    {
        Recordset rs;
        // Only a plain query over one table can be changed; with DISTINCT, setValue throws
        // although the rows can still be counted and read.
        rs.open(m_db, "select DISTINCT nam from teacher order by nam");
        QCOMPARE(rs.recordCount(), 3);
        QVERIFY_THROWS_EXCEPTION(db::DbError, rs.setValue("nam", "x"));
    }

    void textEqualityIgnoresLatinCase()
    {
        Recordset rs;
        rs.open(m_db, "select * from teacher where nam = ?", { "ALI" });
        QCOMPARE(rs.recordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
