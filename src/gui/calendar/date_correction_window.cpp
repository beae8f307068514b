/*
 * Lets the user shift the program's Hijri date by up to six days either way. fillDates lists the
 * Hijri forms of the thirteen days from six before today to six after. A click on a row passes the
 * row's index to chooseDate, which stores the index less six as the school settings' dayCorrection
 * through the session. The back button, or a close from the window manager, hides this window and
 * shows the main window.
 */
#include "gui/calendar/date_correction_window.h"

#include "core/calendar/hijri_calendar.h"
#include "core/common/error.h"
#include "core/db/session.h"
#include "gui/app/application.h"
#include "gui/ui/message.h"
#include "gui/ui/window_registry.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace calendar {

DateCorrectionWindow::DateCorrectionWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ui::FixedWindow(QStringLiteral("ضبط التاريخ الهجري"), parent)
    , m_session(session)
    , m_windows(windows)
{
    currentDateCaption = new QLabel(QStringLiteral("التاريخ الحالي"));
    currentDateCaption->setObjectName(QStringLiteral("currentDateCaption"));
    currentDateCaption->setAlignment(Qt::AlignCenter);
    currentDateLabel = new QLabel;
    currentDateLabel->setObjectName(QStringLiteral("currentDateLabel"));
    currentDateLabel->setAlignment(Qt::AlignCenter);
    QFont big = currentDateLabel->font();
    big.setPointSize(14);
    big.setBold(true);
    currentDateLabel->setFont(big);
    datesList = new QListWidget;
    datesList->setObjectName(QStringLiteral("datesList"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(12);
    datesList->setFont(tahoma);
    backButton = new QPushButton;
    backButton->setObjectName(QStringLiteral("backButton"));
    backButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    backButton->setToolTip(QStringLiteral("رجوع"));
    backButton->setFixedSize(36, 36);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(currentDateCaption);
    layout->addWidget(currentDateLabel);
    layout->addWidget(datesList, 1);
    layout->addWidget(backButton, 0, Qt::AlignLeft);

    connect(datesList, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { chooseDate(datesList->row(item)); });
    connect(backButton, &QPushButton::clicked, this, &DateCorrectionWindow::goBack);
    datesList->setMinimumHeight(13 * 24);
    adjustSize();
    ui::centreOnScreen(this);
}

void DateCorrectionWindow::setCurrentDate(const QString& text)
{
    currentDateLabel->setText(text);
}

void DateCorrectionWindow::fillDates()
{
    datesList->clear();
    // The list is built from today without the stored correction, so row 6 always stands for
    // today. A row's distance from 6 therefore replaces the old correction rather than adding to
    // it.
    const QDate today = calendar::today();
    for (int i = -6; i <= 6; ++i) {
        datesList->addItem(calendar::HijriCalendar::format(
            calendar::HijriCalendar::fromGregorian(today.addDays(i))));
    }
    // No current row and no selection are left over, so an earlier click does not show in the
    // refreshed list.
    datesList->setCurrentRow(-1);
    datesList->clearSelection();
    // A list that receives the focus marks its first date; the back button
    // takes it so that no date looks chosen before the user clicks one.
    backButton->setFocus();
}

void DateCorrectionWindow::chooseDate(int row)
{
    // A row outside the thirteen dates changes nothing, such as -1 for an item not in the list.
    if (row < 0 || row > 12)
        return;
    try {
        app::SchoolSettings changed = m_session.settings();
        // Row 0 gives -6, row 6 gives 0 (today as it is), and row 12 gives +6; every other setting
        // in the copy is stored back unchanged.
        changed.dayCorrection = row - 6;
        m_session.storeSettings(changed);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
}

void DateCorrectionWindow::goBack()
{
    app::showMainWindow(m_windows);
    hide();
}

} // namespace calendar
