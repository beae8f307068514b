// Rows travel between the import's threads as texts kept one after the
// other in one buffer; a full name is made there from its four parts.

#include "core/import/row_queue.h"

#include <QTest>

class TestRowBatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTextsApartAndJoinsNames()
    {
        imports::RowBatch batch;
        batch.add(std::string_view("1012345678"));
        batch.add(std::string_view());
        batch.addJoined({ "محمد", "", "حسن", "الشهري" }, ' ');
        batch.addJoined({ "", "", "", "" }, ' ');
        batch.add(std::string_view("سعودي"));
        QCOMPARE(batch.textCount(), std::size_t(5));
        QCOMPARE(batch.text(0), std::string_view("1012345678"));
        QVERIFY(batch.text(1).empty());
        QCOMPARE(batch.text(2), std::string_view("محمد  حسن الشهري"));
        QCOMPARE(batch.text(3), std::string_view("   "));
        QCOMPARE(batch.text(4), std::string_view("سعودي"));
    }
};

QTEST_GUILESS_MAIN(TestRowBatch)
#include "tst_row_batch.moc"
