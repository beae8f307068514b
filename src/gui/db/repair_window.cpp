#include "db/repair_window.h"

#include "app/application.h"
#include "app/config.h"
#include "app/main_window.h"
#include "db/repair.h"
#include "db/session.h"
#include "ui/message.h"
#include "ui/progress_window.h"
#include "ui/window_registry.h"
#include "users/check_right.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

RepairWindow::RepairWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("قاعدة البيانات"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Frame1_1 = new QWidget;
    Command8 = new QPushButton(QStringLiteral("صيانة و اصلاح قاعدة البيانات"));
    Command8->setMinimumHeight(40);
    Label8 = new QLabel(QStringLiteral("حجم قاعدة البيانات قبل الإصلاح :"));
    Label7 = new QLabel(QStringLiteral("حجم قاعدة البيانات بعد الإصلاح :"));
    Label6 = new QLabel(QStringLiteral("المساحة التي تم تقليلها :"));
    Label3 = new QLabel;
    Label4 = new QLabel;
    Label5 = new QLabel;
    for (QLabel* value : { Label3, Label4, Label5 }) {
        value->setMinimumWidth(110);
        value->setStyleSheet(QStringLiteral("color: #00309a; font-weight: bold;"));
    }

    auto* sizes = new QGridLayout;
    sizes->addWidget(Label8, 0, 0);
    sizes->addWidget(Label3, 0, 1);
    sizes->addWidget(Label7, 1, 0);
    sizes->addWidget(Label4, 1, 1);
    sizes->addWidget(Label6, 2, 0);
    sizes->addWidget(Label5, 2, 1);
    auto* frameLayout = new QVBoxLayout(Frame1_1);
    frameLayout->addWidget(Command8);
    frameLayout->addSpacing(8);
    frameLayout->addLayout(sizes);
    frameLayout->addStretch();
    Frame1_1->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1_1);
    connect(Command8, &QPushButton::clicked, this, &RepairWindow::Command8_Click);

    resize(420, 200);
    ui::centreOnScreen(this);
}

void RepairWindow::showRepairFrame()
{
    Frame1_1->setVisible(true);
}

void RepairWindow::setClockRunning(bool running)
{
    auto* main = m_windows.find<MainWindow>();
    if (!main || !main->Timer1)
        return;
    if (running)
        main->Timer1->start();
    else
        main->Timer1->stop();
}

void RepairWindow::Command8_Click()
{
    if (!users::check_right(m_session, users::Right::RepairDatabase, users::Refusal::Repair))
        return;
    setClockRunning(false);

    // Every connection to the file closes before it is rewritten.
    m_session.shutdown();
    db::DatabaseRepair repair(m_session.databasePath(), app::databaseKey());
    const db::DatabaseRepair::Result result = repair.run();

    // The session reopens on whichever file is now in place: the compacted
    // one, or the untouched original when the repair failed.
    QString startError;
    if (!m_session.start(&startError)) {
        ui::msg(QStringLiteral("تعذر فتح قاعدة البيانات بعد الإصلاح: %1\nيجب الخروج من البرنامج")
                    .arg(startError),
            ui::MsgStyle::Info);
        Q_EMIT exitRequested();
        QCoreApplication::exit(1);
        return;
    }
    if (!m_session.reloadUser()) {
        ui::msg(QStringLiteral("يجب الخروج من البرنامج"), ui::MsgStyle::Info);
        Q_EMIT exitRequested();
        QCoreApplication::exit(0);
        return;
    }
    setClockRunning(true);

    if (!result.ok) {
        ui::msg(QStringLiteral("لم يتم اصلاح قاعدة البيانات، وبقيت كما كانت.\n") + result.error,
            ui::MsgStyle::Info);
        return;
    }

    const qint64 before = db::DatabaseRepair::sizeUnits(result.bytesBefore);
    const qint64 after = db::DatabaseRepair::sizeUnits(result.bytesAfter);
    Label3->setText(db::DatabaseRepair::sizeText(before));
    Label4->setText(db::DatabaseRepair::sizeText(after));
    Label5->setText(db::DatabaseRepair::sizeText(before - after));

    // The work is done and checked; the bar now shows it and ends with the
    // success message.
    if (ProgressWindow* progress = ProgressWindow::instance(m_windows))
        progress->startTimerMode(
            QStringLiteral("جاري  اصلاح قاعدة البيانات ..."), static_cast<int>(before), this);
}

void RepairWindow::closeEvent(QCloseEvent* event)
{
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}
