// The progress window driven by its caller, and its own timer mode used by
// the repair.

#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "support/find_part.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

class TestProgressWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void loadsHiddenOnFirstUse();
    void callerDrivenJobs();
    void timerModeFillsThenAnnounces();
    void timerModeWithNothingToShow();

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
};

void TestProgressWindow::initTestCase()
{
    app::setupApplication(*qApp);
}

void TestProgressWindow::init()
{
    m_session.reset();
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_session = m_folder->session();
}

void TestProgressWindow::loadsHiddenOnFirstUse()
{
    QVERIFY(!m_session->windows().find<ui::ProgressWindow>());
    ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_session->windows());
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());
    QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), 0);
    QCOMPARE(testing::part<QLabel>(*progress, "captionLabel")->text(),
        QStringLiteral("يرجى الانتظار ...."));
    QVERIFY(!testing::part<QTimer>(*progress, "fillTimer")->isActive());
    QCOMPARE(ui::ProgressWindow::instance(m_session->windows()), progress);
}

void TestProgressWindow::callerDrivenJobs()
{
    QWidget caller;
    caller.show();
    ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_session->windows());
    progress->beginJob(QStringLiteral("استيراد النتائج"), 3, &caller);
    QVERIFY(progress->isVisible());
    QVERIFY(!caller.isEnabled());
    QCOMPARE(progress->windowTitle(), QStringLiteral("استيراد النتائج"));
    for (int i = 0; i < 5; ++i)
        progress->step();
    QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), 3); // never beyond the maximum
    progress->endJob();
    QVERIFY(!progress->isVisible());
    QVERIFY(caller.isEnabled());

    // The next job finds the window loaded and hidden and starts afresh.
    progress->beginJob(QStringLiteral("جاري حذف نتائج الفترة السابقة"), 10, &caller);
    QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), 0);
    QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->maximum(), 10);
    QCOMPARE(progress->windowTitle(), QStringLiteral("جاري حذف نتائج الفترة السابقة"));
    progress->endJob();
}

void TestProgressWindow::timerModeFillsThenAnnounces()
{
    ui::MessageHook hook;
    QWidget repair;
    repair.show();
    ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_session->windows());
    progress->startTimerMode(QStringLiteral("جاري  اصلاح قاعدة البيانات ..."), 25, &repair);
    QVERIFY(progress->isVisible());
    QVERIFY(!repair.isEnabled());
    QCOMPARE(progress->fillSteps(), 25);
    QCOMPARE(progress->fillCount(), 0);
    QVERIFY(hook.shown().isEmpty());
    QTRY_VERIFY(!progress->isVisible());
    QCOMPARE(progress->fillCount(), 25);
    QCOMPARE(testing::part<QProgressBar>(*progress, "bar")->value(), 25);
    QVERIFY(!testing::part<QTimer>(*progress, "fillTimer")->isActive());
    QVERIFY(repair.isEnabled());
    QCOMPARE(hook.texts(), QStringList { QStringLiteral("تم اصلاح قاعدة البيانات بنجاح") });
}

void TestProgressWindow::timerModeWithNothingToShow()
{
    ui::MessageHook hook;
    ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_session->windows());
    progress->startTimerMode(QStringLiteral("x"), 0, nullptr);
    progress->fillStep();
    QVERIFY(!progress->isVisible());
    QVERIFY(!testing::part<QTimer>(*progress, "fillTimer")->isActive());
    QCOMPARE(hook.texts(), QStringList { QStringLiteral("تم اصلاح قاعدة البيانات بنجاح") });
}

QTEST_MAIN(TestProgressWindow)
#include "tst_progress_window.moc"
