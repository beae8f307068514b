// The date picker window and the helper-window protocol: it opens on this
// month, writes the picked date into the caller's box, gives the caller back
// its focus, and never writes into a caller that was closed meanwhile.

#include "calendar/date_picker.h"
#include "support/program_folder.h"
#include "support/render_dir.h"
#include "ui/helper_protocol.h"
#include "ui/message.h"
#include "ui/window_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kStudentsKey = QStringLiteral("الطلاب");
const QString kSummonsesKey = QStringLiteral("استدعاءات أولياء الأمور");

// A stand-in caller with the boxes the real windows name.
QWidget* makeCaller(const QStringList& boxes, bool withDayBox = false)
{
    auto* w = new QWidget;
    for (const QString& name : boxes) {
        auto* box = new QLineEdit(w);
        box->setObjectName(name);
    }
    if (withDayBox) {
        auto* day = new QComboBox(w);
        day->setObjectName(QStringLiteral("Combo2_0"));
        day->setEditable(true);
    }
    return w;
}

} // namespace

class TestDatePicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void opensOnThisMonth();
    void correctionMovesDayOne();
    void navigationWrapsYear();
    void dayClickWritesIntoCaller();
    void leadingCellOfFirstMonth();
    void weekdayBoxOfSummons();
    void secondCallerTakesOverOpenPicker();
    void callerClosedMeanwhile();
    void closeBoxWritesNothing();
    void unknownCallerKeyEnablesNothing();
    void render();

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    DatePicker* openFromStudents(const QString& code = QStringLiteral("060105"));
};

void TestDatePicker::initTestCase()
{
    app::setupApplication(*qApp);
}

void TestDatePicker::init()
{
    // 2024-07-07 is 1 Muharram 1446, a Sunday.
    calendar::setTodayForTests(QDate(2024, 7, 7));
    m_session.reset();
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_session = m_folder->session();
    QVERIFY(m_session->isLoggedIn());
    auto& windows = m_session->windows();
    windows.registerFactory(QStringLiteral("StudentsWindow"), [](db::Session&) {
        return makeCaller({ QStringLiteral("Text1_5"), QStringLiteral("Text1_7") });
    });
    windows.registerFactory(QStringLiteral("Form22"), [](db::Session&) {
        return makeCaller({ QStringLiteral("Text1_2"), QStringLiteral("Text1_3") }, true);
    });
}

DatePicker* TestDatePicker::openFromStudents(const QString& code)
{
    QWidget* form6 = m_session->windows().load<StudentsWindow>();
    form6->show();
    return DatePicker::openFor(*m_session, form6, kStudentsKey, code);
}

void TestDatePicker::opensOnThisMonth()
{
    DatePicker* picker = openFromStudents();
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QVERIFY(ui::isTopmost(picker));
    QVERIFY(!m_session->windows().find<StudentsWindow>()->isEnabled());
    QCOMPARE(m_session->caller_kind, kStudentsKey);
    QCOMPARE(m_session->date_target, QStringLiteral("060105"));
    QCOMPARE(picker->Combo1[0]->count(), 141);
    QCOMPARE(picker->Combo1[0]->itemText(0), QStringLiteral("1376"));
    QCOMPARE(picker->Combo1[0]->currentText(), QStringLiteral("1446"));
    QCOMPARE(picker->Combo1[1]->currentText(), QStringLiteral("1"));
    // Sunday: day 1 in column 1, today marked on it, cell 0 from 1445/12.
    QCOMPARE(picker->NegmCmd1[1]->text(), QStringLiteral("1"));
    QCOMPARE(picker->backColor(1), QColor(255, 192, 192));
    QCOMPARE(picker->NegmCmd1[0]->text(), QStringLiteral("30"));
    QCOMPARE(picker->backColor(0), QColor(255, 255, 192));
    QCOMPARE(picker->backColor(2), QColor(192, 192, 255));

    // Browsing away and opening again shows the same years, this year chosen.
    picker->NegmCmd3_Click();
    picker->NegmCmd3_Click();
    picker->NegmCmd6_Click();
    picker = openFromStudents();
    QCOMPARE(picker->Combo1[0]->count(), 141);
    QCOMPARE(picker->Combo1[0]->currentText(), QStringLiteral("1446"));
}

void TestDatePicker::correctionMovesDayOne()
{
    // With +1 the computed first day (Sunday) is really a Saturday, and
    // today is the 2nd.
    m_session->rs_option.setValue(QStringLiteral("sins"), 1);
    m_session->rs_option.update();
    DatePicker* picker = openFromStudents();
    QCOMPARE(picker->NegmCmd1[0]->text(), QStringLiteral("1"));
    QCOMPARE(picker->NegmCmd1[1]->text(), QStringLiteral("2"));
    QCOMPARE(picker->backColor(1), QColor(255, 192, 192));

    m_session->rs_option.setValue(QStringLiteral("sins"), -1);
    m_session->rs_option.update();
    picker->datemaker();
    // Today is 1445/12/30 under -1: day 30 of whatever month is shown, here a
    // trailing cell of the 29-day 1446/1 that starts on Monday.
    QCOMPARE(picker->NegmCmd1[2]->text(), QStringLiteral("1"));
    QCOMPARE(picker->NegmCmd1[1]->text(), QStringLiteral("30"));
    QCOMPARE(picker->NegmCmd1[31]->text(), QStringLiteral("1"));
    QCOMPARE(picker->backColor(31), QColor(255, 192, 192));
}

void TestDatePicker::navigationWrapsYear()
{
    DatePicker* picker = openFromStudents();
    picker->NegmCmd4_Click();
    QCOMPARE(picker->Combo1[1]->currentText(), QStringLiteral("12"));
    QCOMPARE(picker->Combo1[0]->currentText(), QStringLiteral("1445"));
    QCOMPARE(picker->layout().startColumn, 6); // 1445/12 starts on a Friday
    picker->NegmCmd5_Click();
    QCOMPARE(picker->Combo1[1]->currentText(), QStringLiteral("1"));
    QCOMPARE(picker->Combo1[0]->currentText(), QStringLiteral("1446"));
    picker->NegmCmd2_Click();
    QCOMPARE(picker->Combo1[0]->currentText(), QStringLiteral("1445"));
    QCOMPARE(picker->layout().year, 1445);
    // A year outside the list is still shown.
    picker->Combo1[0]->setCurrentIndex(140);
    picker->NegmCmd3_Click();
    QCOMPARE(picker->Combo1[0]->currentText(), QStringLiteral("1517"));
    QCOMPARE(picker->layout().year, 1517);
    QVERIFY(picker->layout().days >= 29);
}

void TestDatePicker::dayClickWritesIntoCaller()
{
    DatePicker* picker = openFromStudents(QStringLiteral("060107"));
    QWidget* form6 = m_session->windows().find<StudentsWindow>();
    QTest::mouseClick(picker->NegmCmd1[15], Qt::LeftButton);
    QCOMPARE(form6->findChild<QLineEdit*>(QStringLiteral("Text1_7"))->text(),
        QStringLiteral("1446/01/15"));
    QVERIFY(form6->findChild<QLineEdit*>(QStringLiteral("Text1_5"))->text().isEmpty());
    QVERIFY(form6->isEnabled());
    QVERIFY(!picker->isVisible());
    // Hidden, not unloaded: it keeps its lists for the next opening.
    QCOMPARE(m_session->windows().find<DatePicker>(), picker);
}

void TestDatePicker::leadingCellOfFirstMonth()
{
    DatePicker* picker = openFromStudents();
    QWidget* form6 = m_session->windows().find<StudentsWindow>();
    picker->NegmCmd1_Click(0);
    QCOMPARE(form6->findChild<QLineEdit*>(QStringLiteral("Text1_5"))->text(),
        QStringLiteral("1445/12/30"));
}

void TestDatePicker::weekdayBoxOfSummons()
{
    QWidget* form22 = m_session->windows().load(QStringLiteral("Form22"));
    DatePicker* picker = DatePicker::openFor(*m_session, form22, kSummonsesKey, QStringLiteral("220103"));
    QVERIFY(!form22->isEnabled());
    picker->NegmCmd1_Click(2 + 7); // second row, Monday's column
    QCOMPARE(form22->findChild<QLineEdit*>(QStringLiteral("Text1_3"))->text(),
        QStringLiteral("1446/01/09"));
    QCOMPARE(form22->findChild<QComboBox*>(QStringLiteral("Combo2_0"))->currentText(),
        QStringLiteral("الإثنين"));
    QVERIFY(form22->isEnabled());
}

void TestDatePicker::secondCallerTakesOverOpenPicker()
{
    DatePicker* picker = openFromStudents();
    QWidget* form6 = m_session->windows().find<StudentsWindow>();
    QWidget* form22 = m_session->windows().load(QStringLiteral("Form22"));
    QCOMPARE(DatePicker::openFor(*m_session, form22, kSummonsesKey, QStringLiteral("220102")), picker);
    // The first caller is not left disabled behind a picker that now serves another.
    QVERIFY(form6->isEnabled());
    QVERIFY(!form22->isEnabled());
    picker->NegmCmd1_Click(15);
    QCOMPARE(form22->findChild<QLineEdit*>(QStringLiteral("Text1_2"))->text(),
        QStringLiteral("1446/01/15"));
    QVERIFY(form6->findChild<QLineEdit*>(QStringLiteral("Text1_5"))->text().isEmpty());
    QVERIFY(form22->isEnabled());
    QVERIFY(form6->isEnabled());
}

void TestDatePicker::callerClosedMeanwhile()
{
    DatePicker* picker = openFromStudents();
    m_session->windows().unload<StudentsWindow>();
    QVERIFY(!ui::helperCaller(*m_session));
    picker->NegmCmd1_Click(10);
    QVERIFY(!picker->isVisible());
    // Opening the students window again shows an empty box: nothing was kept.
    QWidget* form6 = m_session->windows().load<StudentsWindow>();
    QVERIFY(form6->findChild<QLineEdit*>(QStringLiteral("Text1_5"))->text().isEmpty());
    QVERIFY(!ui::writeDateTarget(*m_session, QStringLiteral("170102"), QStringLiteral("x")));
}

void TestDatePicker::closeBoxWritesNothing()
{
    DatePicker* picker = openFromStudents();
    QWidget* form6 = m_session->windows().find<StudentsWindow>();
    picker->close();
    QVERIFY(form6->isEnabled());
    QVERIFY(form6->findChild<QLineEdit*>(QStringLiteral("Text1_5"))->text().isEmpty());
    QVERIFY(!m_session->windows().find<DatePicker>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next opening loads a fresh picker.
    QVERIFY(openFromStudents());
}

void TestDatePicker::unknownCallerKeyEnablesNothing()
{
    QWidget* form6 = m_session->windows().load<StudentsWindow>();
    DatePicker* picker
        = DatePicker::openFor(*m_session, form6, QStringLiteral("غير معروف"), QStringLiteral("060105"));
    picker->NegmCmd6_Click();
    QVERIFY(!form6->isEnabled());
    QVERIFY(ui::decodeDateTarget(QStringLiteral("060106")).window.isEmpty());
    QCOMPARE(ui::decodeDateTarget(QStringLiteral("190100")).window, QStringLiteral("Form19"));
    QCOMPARE(ui::decodeDateTarget(QStringLiteral("190100")).box, QStringLiteral("Text1_0"));
}

void TestDatePicker::render()
{
    m_session->rs_option.setValue(QStringLiteral("sins"), 0);
    m_session->rs_option.update();
    calendar::setTodayForTests(QDate(2025, 3, 12)); // 1446/09/12
    DatePicker* picker = openFromStudents();
    QVERIFY(testing::saveRender(picker, QStringLiteral("form9")));
}

QTEST_MAIN(TestDatePicker)
#include "tst_date_picker.moc"
