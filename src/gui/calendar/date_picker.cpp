#include "calendar/date_picker.h"

#include "db/session.h"
#include "ui/helper_protocol.h"
#include "ui/window_helpers.h"
#include "ui/window_registry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    auto* button = new QPushButton(caption);
    button->setFixedSize(36, 28);
    paintButton(button, QColor(255, 128, 128));
    return button;
}

// A pick-only box whose text code may still set to a value the list lacks.
QComboBox* pickBox()
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->lineEdit()->setReadOnly(true);
    box->setInsertPolicy(QComboBox::NoInsert);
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

    NegmCmd2 = navigationButton(QStringLiteral(">>"));
    Combo1[0] = pickBox();
    NegmCmd3 = navigationButton(QStringLiteral("<<"));
    NegmCmd4 = navigationButton(QStringLiteral(">>"));
    Combo1[1] = pickBox();
    for (int m = 1; m <= 12; ++m)
        Combo1[1]->addItem(QString::number(m));
    NegmCmd5 = navigationButton(QStringLiteral("<<"));
    NegmCmd2->setToolTip(QStringLiteral("السنة السابقة"));
    NegmCmd3->setToolTip(QStringLiteral("السنة التالية"));
    NegmCmd4->setToolTip(QStringLiteral("الشهر السابق"));
    NegmCmd5->setToolTip(QStringLiteral("الشهر التالي"));

    auto* top = new QHBoxLayout;
    top->addWidget(NegmCmd2);
    top->addWidget(Combo1[0]);
    top->addWidget(NegmCmd3);
    top->addStretch();
    top->addWidget(NegmCmd4);
    top->addWidget(Combo1[1]);
    top->addWidget(NegmCmd5);

    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    const QStringList weekdays { QStringLiteral("السبت"), QStringLiteral("الأحد"),
        QStringLiteral("الإثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"),
        QStringLiteral("الخميس"), QStringLiteral("الجمعة") };
    for (int c = 0; c < 7; ++c) {
        Label1[c] = new QLabel(weekdays.at(c));
        Label1[c]->setAlignment(Qt::AlignCenter);
        grid->addWidget(Label1[c], 0, c);
    }
    for (int i = 0; i < 42; ++i) {
        NegmCmd1[i] = new QPushButton;
        NegmCmd1[i]->setObjectName(QStringLiteral("NegmCmd1_%1").arg(i));
        NegmCmd1[i]->setMinimumSize(48, 34);
        paintButton(NegmCmd1[i], calendar::dayCellColour(calendar::DayCellKind::Other));
        // Column 0 lies at the right: the layout runs right to left.
        grid->addWidget(NegmCmd1[i], 1 + i / 7, i % 7);
        connect(NegmCmd1[i], &QPushButton::clicked, this, [this, i] { NegmCmd1_Click(i); });
    }

    NegmCmd6 = new QPushButton(QStringLiteral("رجـــــوع"));
    paintButton(NegmCmd6, QColor(255, 128, 128));
    NegmCmd6->setMinimumHeight(30);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(NegmCmd6);

    connect(NegmCmd2, &QPushButton::clicked, this, &DatePicker::NegmCmd2_Click);
    connect(NegmCmd3, &QPushButton::clicked, this, &DatePicker::NegmCmd3_Click);
    connect(NegmCmd4, &QPushButton::clicked, this, &DatePicker::NegmCmd4_Click);
    connect(NegmCmd5, &QPushButton::clicked, this, &DatePicker::NegmCmd5_Click);
    connect(NegmCmd6, &QPushButton::clicked, this, &DatePicker::NegmCmd6_Click);
    for (QComboBox* box : Combo1)
        connect(box, &QComboBox::activated, this, [this] { datemaker(); });

    adjustSize();
    ui::centreOnScreen(this);
    ui::set_topmost(this, -1);
}

DatePicker* DatePicker::openFor(ui::WindowRegistry& windows, QWidget* caller,
    const QString& callerKind, const QString& dateTarget)
{
    db::Session& session = windows.session();
    auto* picker = windows.ensureLoaded<DatePicker>();
    if (!picker)
        return nullptr;
    // A date button pressed while the picker is open takes the picker over:
    // the window that opened it first gets its controls back rather than
    // staying disabled with nobody to enable it.
    if (picker->isVisible())
        ui::releaseCaller(windows);
    picker->show();
    picker->raise();
    session.calendarKind = calendar::CalendarKind::Hijri;
    const calendar::HijriDate now = calendar::HijriCalendar::fromGregorian(calendar::today());
    picker->showMonthOf(now.year, now.month);
    session.date_target = dateTarget;
    ui::beginHelper(session, caller, callerKind);
    return picker;
}

void DatePicker::showMonthOf(int hijriYear, int month)
{
    Combo1[0]->clear();
    for (int y = hijriYear - 70; y <= hijriYear + 70; ++y)
        Combo1[0]->addItem(QString::number(y));
    setYear(hijriYear);
    setMonth(month);
    datemaker();
}

int DatePicker::year() const
{
    return Combo1[0]->currentText().toInt();
}

int DatePicker::month() const
{
    return Combo1[1]->currentText().toInt();
}

void DatePicker::setYear(int year)
{
    const int index = Combo1[0]->findText(QString::number(year));
    Combo1[0]->setCurrentIndex(index);
    Combo1[0]->setEditText(QString::number(year));
}

void DatePicker::setMonth(int month)
{
    Combo1[1]->setCurrentIndex(Combo1[1]->findText(QString::number(month)));
    Combo1[1]->setEditText(QString::number(month));
}

void DatePicker::datemaker()
{
    m_session.calendarKind = calendar::CalendarKind::Hijri;
    // A correction that cannot be read counts as none.
    const int sins = m_session.sins().value_or(0);
    const calendar::HijriDate today
        = calendar::HijriCalendar::fromGregorian(calendar::today().addDays(sins));
    m_layout = calendar::layoutMonth(year(), month(), sins, today.day);
    for (int i = 0; i < 42; ++i) {
        const calendar::DayCell& cell = m_layout.cells[i];
        NegmCmd1[i]->setText(cell.day > 0 ? QString::number(cell.day) : QString());
        paintButton(NegmCmd1[i], calendar::dayCellColour(cell.kind));
    }
}

QColor DatePicker::backColor(int cell) const
{
    return NegmCmd1[cell]->property("backColor").value<QColor>();
}

void DatePicker::NegmCmd1_Click(int cell)
{
    const auto date = calendar::pickedDate(m_layout, cell);
    ui::releaseCaller(m_windows);
    if (date) {
        const QString code = m_session.date_target;
        const QString text = calendar::HijriCalendar::format(*date);
        if (ui::writeDateTarget(m_windows, code, text) && code == QLatin1String("220103")) {
            if (QWidget* summonses = m_windows.findByCallerKey(
                    ui::decodeDateTarget(code).callerKey)) {
                if (auto* day = summonses->findChild<QComboBox*>(QStringLiteral("attendanceDayBox"))) {
                    const QString weekday = Label1[cell % 7]->text();
                    if (day->isEditable())
                        day->setEditText(weekday);
                    else
                        day->setCurrentText(weekday);
                }
            }
        }
    }
    hide();
}

void DatePicker::NegmCmd2_Click()
{
    setYear(year() - 1);
    datemaker();
}

void DatePicker::NegmCmd3_Click()
{
    setYear(year() + 1);
    datemaker();
}

void DatePicker::NegmCmd4_Click()
{
    if (month() - 1 < 1) {
        setMonth(12);
        setYear(year() - 1);
    } else {
        setMonth(month() - 1);
    }
    datemaker();
}

void DatePicker::NegmCmd5_Click()
{
    if (month() + 1 > 12) {
        setMonth(1);
        setYear(year() + 1);
    } else {
        setMonth(month() + 1);
    }
    datemaker();
}

void DatePicker::NegmCmd6_Click()
{
    hide();
    ui::releaseCaller(m_windows);
}

void DatePicker::closeEvent(QCloseEvent* event)
{
    ui::releaseCaller(m_windows);
    QWidget::closeEvent(event);
    // The close box unloads the picker; its next opening loads it again.
    // (When the registry unloads it, it has already let go of it.)
    if (m_windows.find<DatePicker>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}
