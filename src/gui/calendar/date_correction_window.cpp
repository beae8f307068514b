#include "calendar/date_correction_window.h"

#include "app/application.h"
#include "calendar/hijri_calendar.h"
#include "db/session.h"
#include "ui/message.h"
#include "ui/window_registry.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

DateCorrectionWindow::DateCorrectionWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ui::FixedWindow(QStringLiteral("ضبط التاريخ الهجري"), parent)
    , m_session(session)
    , m_windows(windows)
{

    Label2_0 = new QLabel(QStringLiteral("التاريخ الحالي"));
    Label2_0->setAlignment(Qt::AlignCenter);
    Label2_1 = new QLabel;
    Label2_1->setAlignment(Qt::AlignCenter);
    QFont big = Label2_1->font();
    big.setPointSize(14);
    big.setBold(true);
    Label2_1->setFont(big);
    List1 = new QListWidget;
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(12);
    List1->setFont(tahoma);
    XPButton1 = new QPushButton;
    XPButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    XPButton1->setToolTip(QStringLiteral("رجوع"));
    XPButton1->setFixedSize(36, 36);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2_0);
    layout->addWidget(Label2_1);
    layout->addWidget(List1, 1);
    layout->addWidget(XPButton1, 0, Qt::AlignLeft);

    connect(List1, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { List1_Click(List1->row(item)); });
    connect(XPButton1, &QPushButton::clicked, this, &DateCorrectionWindow::XPButton1_Click);
    List1->setMinimumHeight(13 * 24);
    adjustSize();
    ui::centreOnScreen(this);
}

void DateCorrectionWindow::fillDates()
{
    List1->clear();
    const QDate today = calendar::today();
    for (int i = -6; i <= 6; ++i) {
        List1->addItem(calendar::HijriCalendar::format(
            calendar::HijriCalendar::fromGregorian(today.addDays(i))));
    }
    List1->setCurrentRow(-1);
    List1->clearSelection();
    // A list that receives the focus marks its first date; the back button
    // takes it so that no date looks chosen before the user clicks one.
    XPButton1->setFocus();
}

void DateCorrectionWindow::List1_Click(int row)
{
    if (row < 0 || row > 12)
        return;
    try {
        m_session.rs_option.setValue(QStringLiteral("sins"), QString::number(row - 6).toInt());
        m_session.rs_option.update();
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
}

void DateCorrectionWindow::XPButton1_Click()
{
    app::showMainWindow(m_windows);
    hide();
}

