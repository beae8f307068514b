/*
 * Shows the start-up instructions in a fixed window with a lilac background: a blinking warning,
 * coloured numbered lines on the order of first steps, a do-not-show-again box and a confirm
 * button. A 500 ms timer toggles the warning. confirmRead, reached by the button or by leave when
 * the window manager closes the window, saves the box's choice, hides this window and brings the
 * registry's main window back.
 */
#include "gui/app/instructions_window.h"
#include "gui/app/main_window.h"

#include "core/app/config.h"
#include "core/db/session.h"
#include "gui/ui/window_registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {
// Every instruction line is a 13-point label on the window's own background colour with 3-pixel
// padding; only the text colour and the weight change from line to line.
QLabel* coloured(const QString& text, const QColor& colour, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; background: rgb(192,192,255); padding: 3px;")
                             .arg(colour.name()));
    QFont f = label->font();
    f.setPointSize(13);
    f.setBold(bold);
    label->setFont(f);
    return label;
}
}

InstructionsWindow::InstructionsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ui::FixedWindow(QStringLiteral("برنامج سنبراق"), parent)
    , m_session(session)
    , m_windows(windows)
{
    // The background is given both in the style sheet and in the palette with auto-fill, in the
    // same colour that coloured gives each label.
    setStyleSheet(QStringLiteral("InstructionsWindow { background: rgb(192,192,255); }"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 192, 255));
    setPalette(p);

    const QColor green(0, 64, 0);
    const QColor red(192, 0, 0);
    // The warning is pure red and bold, unlike the darker red of the notes in brackets.
    warningLabel = coloured(QStringLiteral("يجب قراءة التعليمات بدقة"), QColor(255, 0, 0), true);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningIcon = new QLabel;
    warningIcon->setObjectName(QStringLiteral("warningIcon"));
    warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // The blinking warning keeps its place while hidden, so that the lines
    // below it stay still.
    for (QLabel* blinking : { warningLabel, warningIcon }) {
        QSizePolicy policy = blinking->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        blinking->setSizePolicy(policy);
    }

    auto* warning = new QHBoxLayout;
    warning->addWidget(warningIcon);
    warning->addWidget(warningLabel);
    warning->addStretch();

    auto* lines = new QVBoxLayout;
    lines->addLayout(warning);
    lines->addWidget(
        coloured(QStringLiteral("شكرًا لاستخدامك برنامج سنبراق"), QColor(0, 0, 128), true));
    lines->addWidget(coloured(
        QStringLiteral("1 - يلزم في بداية استخدام البرنامج الدخول على الإعدادات الإدارية"), green));
    lines->addWidget(coloured(QStringLiteral("و إدخال و تحديد الخيارات المناسبة لك  ( ابتدائي - "
                                             "متوسط - ثانوي ) ( بنين - بنات )"),
        green));
    auto* line2 = new QHBoxLayout;
    line2->addWidget(coloured(QStringLiteral("2 - قم باستيراد بيانات الطلاب و المعلمين "), green));
    line2->addWidget(coloured(QStringLiteral("( مهم لاستيراد النتائج  )"), red));
    line2->addStretch();
    lines->addLayout(line2);
    auto* line3 = new QHBoxLayout;
    line3->addWidget(coloured(QStringLiteral("3 - قم باستيراد نتائج الطلاب"), green));
    line3->addWidget(coloured(QStringLiteral("( يلزم استيراد بيانات الطلاب أولاً  )"), red));
    line3->addStretch();
    lines->addLayout(line3);
    lines->addWidget(coloured(QStringLiteral("4 - يمكنك بعد ذلك عمل تحليل لنتائج الطلاب"), green));
    lines->addWidget(coloured(
        QStringLiteral("5 - مخاطبات أولياء الأمور و استدعاءات أولياء الأمور و خدمات الطلاب"),
        green));
    lines->addWidget(coloured(QStringLiteral(" تحتاج استيراد بيانات الطلاب فقط"), green));

    dontShowAgainBox = new QCheckBox(QStringLiteral("عدم عرض هذه الشاشة مرة أخرى"));
    dontShowAgainBox->setObjectName(QStringLiteral("dontShowAgainBox"));
    readButton = new QPushButton(QStringLiteral("نعم ! قرأت التعليمات "));
    readButton->setObjectName(QStringLiteral("readButton"));
    readButton->setMinimumHeight(36);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lines);
    layout->addSpacing(10);
    layout->addWidget(dontShowAgainBox);
    layout->addWidget(readButton);

    connect(readButton, &QPushButton::clicked, this, &InstructionsWindow::confirmRead);
    // At 500 ms the warning is shown for half a second and hidden for half a second; the timer
    // starts at once, and nothing here stops it, hiding the window included.
    blinkTimer = new QTimer(this);
    blinkTimer->setObjectName(QStringLiteral("blinkTimer"));
    blinkTimer->setInterval(500);
    connect(blinkTimer, &QTimer::timeout, this, &InstructionsWindow::blink);
    blinkTimer->start();
    adjustSize();
    ui::centreOnScreen(this);
}

void InstructionsWindow::blink()
{
    // The icon's visibility relative to this window decides the next state, so the result does not
    // depend on whether the window itself is on screen; the label and the icon are always set
    // together.
    const bool show = !warningIcon->isVisibleTo(this);
    warningLabel->setVisible(show);
    warningIcon->setVisible(show);
}

void InstructionsWindow::confirmRead()
{
    // The setting is written only when the box is ticked; leaving it unticked never clears an
    // earlier choice.
    if (dontShowAgainBox->isChecked())
        app::setSettingValue(QStringLiteral("state_DontShow"), QStringLiteral("DontShow"));
    hide();
    // The main window is enabled and brought to the front as well as shown; with no main window in
    // the registry, this window only hides.
    if (QWidget* main = m_windows.find<MainWindow>()) {
        main->setEnabled(true);
        main->show();
        main->raise();
        main->activateWindow();
    }
}

} // namespace app
