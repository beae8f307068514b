/*
 * Lays out the about window once, in its constructor: the standard information icon, the program's
 * name in 18-point bold, a wrapped line on what the program serves and a line on where to send
 * remarks, all stacked in one centred column and centred on the screen.
 */
#include "gui/app/about_window.h"

#include "gui/ui/window_registry.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

AboutWindow::AboutWindow(db::Session&, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("معلومات"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    auto* image = new QLabel;
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    image->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("برنامج سنبراق"));
    QFont f = title->font();
    f.setPointSize(18);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* credit = new QLabel(QStringLiteral("برنامج لخدمة المدارس: بيانات الطلاب و المعلمين، "
                                             "تحليل النتائج، التقارير و المخاطبات"));
    credit->setWordWrap(true);
    credit->setAlignment(Qt::AlignCenter);
    auto* contact
        = new QLabel(QStringLiteral("للملاحظات و الاقتراحات:\nتواصل مع مسؤول البرنامج في مدرستك"));
    contact->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(title);
    layout->addWidget(credit);
    layout->addWidget(contact);
    // The credit line wraps, so its width is bounded before adjustSize runs; without that bound
    // the window could be sized to a narrow column of many short lines.
    credit->setMinimumWidth(360);
    adjustSize();
    ui::centreOnScreen(this);
}

} // namespace app
