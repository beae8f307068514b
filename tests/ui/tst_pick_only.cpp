// The pick-only combo boxes: the keys that move through the list pick an
// item, as a click in the list does (the box says it was activated), in a
// box that may be edited by code and in one that may not; a typed character
// and the other keys change nothing and pick nothing.

#include "gui/ui/pick_only.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QStringList kStages { QStringLiteral("ابتدائي"), QStringLiteral("متوسط"),
    QStringLiteral("ثانوي"), QStringLiteral("جامعي") };

// A pick-only box of the stages in a window of its own, a line box after it.
struct PickBoxWindow
{
    explicit PickBoxWindow(bool editable)
    {
        box->setEditable(editable);
        box->addItems(kStages);
        ui::makePickOnly(box);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(next);
    }
    // Shows the window and gives the box the focus, as a user's click would.
    bool focus()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        box->setFocus();
        return true;
    }

    QWidget window;
    QComboBox* box = new QComboBox(&window);
    QLineEdit* next = new QLineEdit(&window);
};

} // namespace

class TestPickOnly : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

    void movingKeysPick_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("start"); // -1: a text outside the list
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("picked"); // -1: nothing picked

        for (const bool editable : { false, true }) {
            const char* kind = editable ? "editable" : "fixed";
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", kind, name) << editable;
            };
            row("down") << 0 << int(Qt::Key_Down) << 1;
            row("up") << 2 << int(Qt::Key_Up) << 1;
            row("page down") << 0 << int(Qt::Key_PageDown) << 1;
            row("page up") << 1 << int(Qt::Key_PageUp) << 0;
            row("home") << 2 << int(Qt::Key_Home) << 0;
            row("end") << 0 << int(Qt::Key_End) << 3;
            row("down at the end") << 3 << int(Qt::Key_Down) << -1;
            row("up at the start") << 0 << int(Qt::Key_Up) << -1;
            row("home on the first") << 0 << int(Qt::Key_Home) << -1;
            row("left") << 1 << int(Qt::Key_Left) << -1;
            row("right") << 1 << int(Qt::Key_Right) << -1;
            row("delete") << 1 << int(Qt::Key_Delete) << -1;
            row("backspace") << 1 << int(Qt::Key_Backspace) << -1;
            row("enter") << 1 << int(Qt::Key_Return) << -1;
            row("space") << 1 << int(Qt::Key_Space) << -1;
        }
        // A box set by code to a text its list lacks: Down goes to the first
        // item, Up has nowhere to go.
        QTest::newRow("outside the list, down") << true << -1 << int(Qt::Key_Down) << 0;
        QTest::newRow("outside the list, end") << true << -1 << int(Qt::Key_End) << 3;
        QTest::newRow("outside the list, up") << true << -1 << int(Qt::Key_Up) << -1;
    }

    void movingKeysPick()
    {
        QFETCH(bool, editable);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, picked);

        PickBoxWindow picking(editable);
        QComboBox* box = picking.box;
        box->setCurrentIndex(start);
        if (start < 0)
            box->setEditText(QStringLiteral("غير ذلك"));
        const QString before = box->currentText();
        QVERIFY(picking.focus());
        QSignalSpy activated(box, &QComboBox::activated);
        QSignalSpy textActivated(box, &QComboBox::textActivated);

        QTest::keyClick(box, Qt::Key(key));

        if (picked < 0) {
            QCOMPARE(box->currentIndex(), start);
            QCOMPARE(box->currentText(), before);
            QVERIFY(activated.isEmpty());
            QVERIFY(textActivated.isEmpty());
        } else {
            QCOMPARE(box->currentIndex(), picked);
            QCOMPARE(box->currentText(), kStages.at(picked));
            QCOMPARE(QList<QVariantList>(activated), (QList<QVariantList> { { picked } }));
            QCOMPARE(QList<QVariantList>(textActivated),
                (QList<QVariantList> { { kStages.at(picked) } }));
        }
        QVERIFY(!box->view()->isVisible());
    }

    // A letter that starts another item, Latin letters and digits: none of
    // them moves the box, editable or not.
    void typedCharactersChangeNothing_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("fixed") << false;
        QTest::newRow("editable") << true;
    }

    void typedCharactersChangeNothing()
    {
        QFETCH(bool, editable);
        PickBoxWindow picking(editable);
        QComboBox* box = picking.box;
        QVERIFY(picking.focus());
        QSignalSpy activated(box, &QComboBox::activated);

        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("ث"), {});
        QTest::keyClicks(box, QStringLiteral("mt3"));
        QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier);

        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->currentText(), kStages.first());
        if (editable)
            QCOMPARE(box->lineEdit()->text(), kStages.first());
        QVERIFY(activated.isEmpty());
    }

    // The list's disabled items are passed over, as the list itself does.
    void disabledItemsAreSkipped()
    {
        QComboBox box;
        box.addItems(kStages);
        auto* model = qobject_cast<QStandardItemModel*>(box.model());
        QVERIFY(model);
        model->item(1)->setEnabled(false);
        model->item(3)->setEnabled(false);
        ui::makePickOnly(&box);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.currentIndex(), 2);
        QTest::keyClick(&box, Qt::Key_End);
        QCOMPARE(box.currentIndex(), 2);
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(box.currentIndex(), 0);
    }

    // Tab still leaves the box for the next control.
    void tabMovesOn()
    {
        PickBoxWindow picking(false);
        QVERIFY(picking.focus());
        QTest::keyClick(picking.box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picking.next);
        QCOMPARE(picking.box->currentIndex(), 0);
    }
};

QTEST_MAIN(TestPickOnly)
#include "tst_pick_only.moc"
