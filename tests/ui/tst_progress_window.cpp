// The progress window driven by its caller, and its own timer mode used by
// the repair; drawn on screen before the job's first step, however the job
// starts.

#include "gui/ui/message.h"
#include "gui/ui/progress_scope.h"
#include "gui/ui/progress_window.h"
#include "support/find_part.h"
#include "support/late_expose.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <optional>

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
    void drawnBeforeTheFirstStep_data();
    void drawnBeforeTheFirstStep();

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
    // The caption in the title, and in the window's own title band: the
    // window has no title bar (no close box that could not stop the job).
    QCOMPARE(progress->windowTitle(), QStringLiteral("استيراد النتائج"));
    QCOMPARE(
        testing::part<QLabel>(*progress, "titleLabel")->text(), QStringLiteral("استيراد النتائج"));
    QVERIFY(progress->windowFlags().testFlag(Qt::FramelessWindowHint));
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
    QCOMPARE(testing::part<QLabel>(*progress, "titleLabel")->text(),
        QStringLiteral("جاري حذف نتائج الفترة السابقة"));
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

// Each way a job starts its progress window.
enum class JobStart
{
    Counting, // an import or a deletion: a bar without end until it counts
    Still, // a report: one step to go, the bar still and empty
    Steps, // a print run: a step per student listed
    Repair, // the repair's own timer
    StepsAfterAnother, // a print run after an import, the window shown again
};
Q_DECLARE_METATYPE(JobStart)

void TestProgressWindow::drawnBeforeTheFirstStep_data()
{
    QTest::addColumn<JobStart>("start");
    QTest::newRow("import") << JobStart::Counting;
    QTest::newRow("report") << JobStart::Still;
    QTest::newRow("print run") << JobStart::Steps;
    QTest::newRow("repair") << JobStart::Repair;
    QTest::newRow("print run after an import") << JobStart::StepsAfterAnother;
}

// The job that follows keeps the thread busy: the window is on screen, its
// caption and bar drawn, before the job's first step begins, even where the
// window manager takes a while to put it there. Otherwise it stays empty,
// what lies behind showing through, until the first step lets events in.
void TestProgressWindow::drawnBeforeTheFirstStep()
{
    QFETCH(JobStart, start);
    ui::MessageHook hook;
    QWidget caller;
    caller.show();
    QVERIFY(QTest::qWaitForWindowExposed(&caller));
    ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_session->windows());
    auto* caption = testing::part<QLabel>(*progress, "captionLabel");
    auto* bar = testing::part<QProgressBar>(*progress, "bar");
    if (start == JobStart::StepsAfterAnother)
        ui::ProgressScope(m_session->windows(), &caller, QStringLiteral("استيراد النتائج"));
    const testing::LateExpose late(
        [progress](QWindow* window) { return window == progress->windowHandle(); });
    const testing::PaintCount paints({ progress, caption, bar });

    const QString title = QStringLiteral("جاري طباعة الإشعارات ...");
    std::optional<ui::ProgressScope> scope;
    switch (start) {
    case JobStart::Counting:
        scope.emplace(m_session->windows(), &caller, title);
        break;
    case JobStart::Still:
        scope.emplace(m_session->windows(), &caller, title, 1);
        break;
    case JobStart::Steps:
    case JobStart::StepsAfterAnother:
        scope.emplace(m_session->windows(), &caller, title, 10);
        break;
    case JobStart::Repair:
        progress->startTimerMode(title, 5, &caller);
        break;
    }
    // Here the job's first step would keep the thread busy.
    QCOMPARE(late.held(), 1);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->windowTitle(), title);
    QVERIFY(paints.of(progress) > 0);
    QVERIFY(paints.of(caption) > 0);
    QVERIFY(paints.of(bar) > 0);
    QVERIFY(!caller.isEnabled());
    if (start == JobStart::Steps)
        QVERIFY(testing::saveRender(progress, QStringLiteral("progress_at_the_first_step")));

    scope.reset();
    QTRY_VERIFY(!progress->isVisible());
    QVERIFY(caller.isEnabled());
}

QTEST_MAIN(TestProgressWindow)
#include "tst_progress_window.moc"
