#include "gui/db/repair_window.h"

#include "core/app/config.h"
#include "core/db/repair.h"
#include "core/db/session.h"
#include "gui/app/application.h"
#include "gui/ui/message.h"
#include "gui/ui/progress_window.h"
#include "gui/ui/window_registry.h"
#include "gui/users/check_right.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace db {

namespace {
const QString kNotRepaired = QStringLiteral("لم يتم اصلاح قاعدة البيانات، وبقيت كما كانت.\n");
const QString kNotStarted = QStringLiteral("تعذر بدء إصلاح قاعدة البيانات، وبقيت كما كانت.\n");
}

RepairWindow::RepairWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("قاعدة البيانات"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    repairFrame = new QWidget;
    repairFrame->setObjectName(QStringLiteral("repairFrame"));
    repairButton = new QPushButton(QStringLiteral("صيانة و اصلاح قاعدة البيانات"));
    repairButton->setObjectName(QStringLiteral("repairButton"));
    repairButton->setMinimumHeight(40);
    sizeBeforeLabel = new QLabel;
    sizeBeforeLabel->setObjectName(QStringLiteral("sizeBeforeLabel"));
    sizeAfterLabel = new QLabel;
    sizeAfterLabel->setObjectName(QStringLiteral("sizeAfterLabel"));
    sizeSavedLabel = new QLabel;
    sizeSavedLabel->setObjectName(QStringLiteral("sizeSavedLabel"));
    for (QLabel* value : { sizeBeforeLabel, sizeAfterLabel, sizeSavedLabel }) {
        value->setMinimumWidth(110);
        value->setStyleSheet(QStringLiteral("color: #00309a; font-weight: bold;"));
    }

    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(QStringLiteral("حجم قاعدة البيانات قبل الإصلاح :")), 0, 0);
    sizes->addWidget(sizeBeforeLabel, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("حجم قاعدة البيانات بعد الإصلاح :")), 1, 0);
    sizes->addWidget(sizeAfterLabel, 1, 1);
    sizes->addWidget(new QLabel(QStringLiteral("المساحة التي تم تقليلها :")), 2, 0);
    sizes->addWidget(sizeSavedLabel, 2, 1);
    auto* frameLayout = new QVBoxLayout(repairFrame);
    frameLayout->addWidget(repairButton);
    frameLayout->addSpacing(8);
    frameLayout->addLayout(sizes);
    frameLayout->addStretch();
    repairFrame->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(repairFrame);
    connect(repairButton, &QPushButton::clicked, this, &RepairWindow::repair);

    resize(420, 200);
    ui::centreOnScreen(this);
}

void RepairWindow::showRepairFrame()
{
    repairFrame->setVisible(true);
}

void RepairWindow::repair()
{
    if (!users::checkRight(m_session, users::Right::RepairDatabase, users::Refusal::Repair))
        return;
    // Another program holding the file is found while the session is still
    // open: the program then goes on as it was.
    const QString obstacle = db::DatabaseRepair::startObstacle(m_session.database());
    if (!obstacle.isEmpty()) {
        ui::msg(kNotStarted + obstacle, ui::MsgStyle::Ok);
        return;
    }
    Q_EMIT databaseClosing();

    // Every connection to the file closes before it is rewritten.
    m_session.shutdown();
    db::DatabaseRepair repair(m_session.databasePath(), app::databaseKey());
    const db::DatabaseRepair::Result result = repair.run();

    // A repair that failed or did not start is said first: nothing was
    // changed.
    const QString outcome = result.ok
        ? QString()
        : (result.started ? kNotRepaired : kNotStarted) + result.error + QLatin1Char('\n');
    // Why the file could not be opened again; the repair's own reason is not
    // said twice.
    const auto reopenFailure = [&](const QString& startError) {
        QString told = outcome
            + (result.ok ? QStringLiteral("تعذر فتح قاعدة البيانات بعد الإصلاح")
                         : QStringLiteral("تعذر فتح قاعدة البيانات من جديد"));
        if (result.ok || startError != result.error)
            told += QStringLiteral(":\n") + startError;
        return told + QLatin1Char('\n');
    };

    // The session reopens on whichever file is now in place: the compacted
    // one, or the untouched original when the repair failed.
    // A reason that may pass (another program writing, a full disk) is
    // offered again rather than ending the program at once.
    QString startError;
    while (!m_session.start(&startError)) {
        const auto failure = m_session.startFailure();
        if (failure && db::mayPass(*failure)
            && ui::msg(reopenFailure(startError) + QStringLiteral("\nهل تريد إعادة المحاولة؟"),
                   ui::MsgStyle::YesNo)
                == ui::MsgAnswer::Yes)
            continue;
        ui::msg(
            reopenFailure(startError) + QStringLiteral("يجب الخروج من البرنامج"), ui::MsgStyle::Ok);
        Q_EMIT exitRequested();
        QCoreApplication::exit(1);
        return;
    }
    if (!m_session.reloadUser()) {
        ui::msg(QStringLiteral("يجب الخروج من البرنامج"), ui::MsgStyle::Ok);
        Q_EMIT exitRequested();
        QCoreApplication::exit(0);
        return;
    }
    Q_EMIT databaseReopened();

    if (!result.ok) {
        ui::msg(outcome.chopped(1), ui::MsgStyle::Ok);
        return;
    }

    const qint64 before = db::DatabaseRepair::sizeUnits(result.bytesBefore);
    const qint64 after = db::DatabaseRepair::sizeUnits(result.bytesAfter);
    sizeBeforeLabel->setText(db::DatabaseRepair::sizeText(before));
    sizeAfterLabel->setText(db::DatabaseRepair::sizeText(after));
    sizeSavedLabel->setText(db::DatabaseRepair::sizeText(before - after));

    // The work is done and checked; the bar now shows it and ends with the
    // success message.
    if (ui::ProgressWindow* progress = ui::ProgressWindow::instance(m_windows))
        progress->startTimerMode(
            QStringLiteral("جاري  اصلاح قاعدة البيانات ..."), static_cast<int>(before), this);
}

void RepairWindow::closeEvent(QCloseEvent* event)
{
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace db
