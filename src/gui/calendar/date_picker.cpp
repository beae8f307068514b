#include "gui/calendar/date_picker.h"

#include "core/db/session.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/window_helpers.h"
#include "gui/ui/window_registry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace calendar {

namespace {

void paintButton(QPushButton* button, const QColor& colour)
{
    button->setProperty("backColor", colour);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid "
                                         "#8aa; border-radius: 3px; } QPushButton:hover { border: "
                                         "1px solid #225; }")
                              .arg(colour.name()));
}

QPushButton* navigationButton(const QString& caption)
{
    // Right-to-left text mirrors "<" and ">". Held between two left-to-right
    // marks the caption is drawn as written, so that each arrow points the way
    // it moves: the previous year or month stands at the right and points
    // right, the next at the left and points left, as the days run in a
    // right-to-left calendar.
    const QChar leftToRight(0x200E);
    auto* button = new QPushButton(leftToRight + caption + leftToRight);
    button->setFixedSize(36, 28);
    paintButton(button, QColor(255, 128, 128));
    return button;
}

// A pick-only box whose text code may still set to a value the list lacks.
QComboBox* pickBox(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    ui::makePickOnly(box);
    box->setMinimumWidth(90);
    return box;
}

} // namespace

DatePicker::DatePicker(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("التقويم الهجري"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    previousYearButton = navigationButton(QStringLiteral(">>"));
    yearBox = pickBox(QStringLiteral("yearBox"));
    nextYearButton = navigationButton(QStringLiteral("<<"));
    previousMonthButton = navigationButton(QStringLiteral(">>"));
    monthBox = pickBox(QStringLiteral("monthBox"));
    for (int m = 1; m <= 12; ++m)
        monthBox->addItem(QString::number(m));
    nextMonthButton = navigationButton(QStringLiteral("<<"));
    previousYearButton->setToolTip(QStringLiteral("السنة السابقة"));
    nextYearButton->setToolTip(QStringLiteral("السنة التالية"));
    previousMonthButton->setToolTip(QStringLiteral("الشهر السابق"));
    nextMonthButton->setToolTip(QStringLiteral("الشهر التالي"));
    previousYearButton->setObjectName(QStringLiteral("previousYearButton"));
    nextYearButton->setObjectName(QStringLiteral("nextYearButton"));
    previousMonthButton->setObjectName(QStringLiteral("previousMonthButton"));
    nextMonthButton->setObjectName(QStringLiteral("nextMonthButton"));

    auto* top = new QHBoxLayout;
    top->addWidget(previousYearButton);
    top->addWidget(yearBox);
    top->addWidget(nextYearButton);
    top->addStretch();
    top->addWidget(previousMonthButton);
    top->addWidget(monthBox);
    top->addWidget(nextMonthButton);

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    const QStringList weekdays { QStringLiteral("السبت"), QStringLiteral("الأحد"),
        QStringLiteral("الإثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"),
        QStringLiteral("الخميس"), QStringLiteral("الجمعة") };
    // Every column as wide as the longest day name with half a line on
    // either side, so that each name stands over its own days and apart
    // from the next rather than reading on into it.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& name : weekdays)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    for (int c = 0; c < 7; ++c) {
        weekdayLabels[c] = new QLabel(weekdays.at(c));
        weekdayLabels[c]->setObjectName(QStringLiteral("weekdayLabels_%1").arg(c));
        weekdayLabels[c]->setAlignment(Qt::AlignCenter);
        grid->addWidget(weekdayLabels[c], 0, c);
        grid->setColumnMinimumWidth(c, widest + metrics.height());
        grid->setColumnStretch(c, 1);
    }
    for (int i = 0; i < 42; ++i) {
        dayButtons[i] = new QPushButton;
        dayButtons[i]->setObjectName(QStringLiteral("dayButtons_%1").arg(i));
        dayButtons[i]->setMinimumSize(48, 34);
        paintButton(dayButtons[i], calendar::dayCellColour(calendar::DayCellKind::Other));
        // Column 0 lies at the right: the layout runs right to left.
        grid->addWidget(dayButtons[i], 1 + i / 7, i % 7);
        connect(dayButtons[i], &QPushButton::clicked, this, [this, i] { pickDay(i); });
    }

    backButton = new QPushButton(QStringLiteral("رجـــــوع"));
    backButton->setObjectName(QStringLiteral("backButton"));
    paintButton(backButton, QColor(255, 128, 128));
    backButton->setMinimumHeight(30);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(backButton);

    connect(previousYearButton, &QPushButton::clicked, this, &DatePicker::showPreviousYear);
    connect(nextYearButton, &QPushButton::clicked, this, &DatePicker::showNextYear);
    connect(previousMonthButton, &QPushButton::clicked, this, &DatePicker::showPreviousMonth);
    connect(nextMonthButton, &QPushButton::clicked, this, &DatePicker::showNextMonth);
    connect(backButton, &QPushButton::clicked, this, &DatePicker::goBack);
    for (QComboBox* box : { yearBox, monthBox })
        connect(box, &QComboBox::activated, this, [this] { showMonth(); });

    adjustSize();
    ui::centreOnScreen(this);
    ui::setTopmost(this, -1);
}

DatePicker* DatePicker::openFor(ui::WindowRegistry& windows, QWidget* caller, Receive receive)
{
    db::Session& session = windows.session();
    auto* picker = windows.ensureLoaded<DatePicker>();
    if (!picker)
        return nullptr;
    // A date button pressed while the picker is open takes the picker over:
    // the window that opened it first gets its controls back rather than
    // staying disabled with nobody to enable it. The picker shows above the
    // window it now serves.
    picker->m_caller.begin(caller, std::move(receive));
    picker->show();
    picker->raise();
    session.setCalendarKind(calendar::CalendarKind::Hijri);
    const calendar::HijriDate now = calendar::HijriCalendar::fromGregorian(calendar::today());
    picker->showMonthOf(now.year, now.month);
    return picker;
}

DatePicker::Receive DatePicker::intoBox(QLineEdit* box)
{
    return [box](const PickedDate& picked) {
        box->setFocus();
        box->setText(picked.date);
    };
}

void DatePicker::showMonthOf(int hijriYear, int month)
{
    yearBox->clear();
    for (int y = hijriYear - 70; y <= hijriYear + 70; ++y)
        yearBox->addItem(QString::number(y));
    setYear(hijriYear);
    setMonth(month);
    showMonth();
}

int DatePicker::year() const
{
    return yearBox->currentText().toInt();
}

int DatePicker::month() const
{
    return monthBox->currentText().toInt();
}

void DatePicker::setYear(int year)
{
    const int index = yearBox->findText(QString::number(year));
    yearBox->setCurrentIndex(index);
    yearBox->setEditText(QString::number(year));
}

void DatePicker::setMonth(int month)
{
    monthBox->setCurrentIndex(monthBox->findText(QString::number(month)));
    monthBox->setEditText(QString::number(month));
}

void DatePicker::showMonth()
{
    m_session.setCalendarKind(calendar::CalendarKind::Hijri);
    // A correction that cannot be read counts as none.
    const int sins = m_session.settings().dayCorrection.value_or(0);
    const calendar::HijriDate today
        = calendar::HijriCalendar::fromGregorian(calendar::today().addDays(sins));
    m_layout = calendar::layoutMonth(year(), month(), sins, today.day);
    for (int i = 0; i < 42; ++i) {
        const calendar::DayCell& cell = m_layout.cells[i];
        dayButtons[i]->setText(cell.day > 0 ? QString::number(cell.day) : QString());
        paintButton(dayButtons[i], calendar::dayCellColour(cell.kind));
    }
}

QColor DatePicker::backColor(int cell) const
{
    return dayButtons[cell]->property("backColor").value<QColor>();
}

void DatePicker::pickDay(int cell)
{
    if (const auto date = calendar::pickedDate(m_layout, cell))
        m_caller.answer(
            { calendar::HijriCalendar::format(*date), weekdayLabels[cell % 7]->text() });
    else
        m_caller.giveBack();
    hide();
}

void DatePicker::showPreviousYear()
{
    setYear(year() - 1);
    showMonth();
}

void DatePicker::showNextYear()
{
    setYear(year() + 1);
    showMonth();
}

void DatePicker::showPreviousMonth()
{
    if (month() - 1 < 1) {
        setMonth(12);
        setYear(year() - 1);
    } else {
        setMonth(month() - 1);
    }
    showMonth();
}

void DatePicker::showNextMonth()
{
    if (month() + 1 > 12) {
        setMonth(1);
        setYear(year() + 1);
    } else {
        setMonth(month() + 1);
    }
    showMonth();
}

void DatePicker::goBack()
{
    hide();
    m_caller.giveBack();
}

void DatePicker::closeEvent(QCloseEvent* event)
{
    m_caller.giveBack();
    QWidget::closeEvent(event);
    // The close box unloads the picker; its next opening loads it again.
    // (When the registry unloads it, it has already let go of it.)
    if (m_windows.find<DatePicker>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace calendar
