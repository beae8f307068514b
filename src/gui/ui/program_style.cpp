#include "gui/ui/program_style.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace ui {

ProgramStyle::ProgramStyle()
    : QProxyStyle(QStringLiteral("Fusion"))
{
}

QSize ProgramStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
    const QSize& contents, const QWidget* widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type == CT_PushButton) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // `contents` is the caption with its icon, as the button lays them
        // out; the room is counted inside the button's frame.
        if (button && !button->text.isEmpty()) {
            const QFontMetrics& metrics = button->fontMetrics;
            const int room = std::max(metrics.height() / 2, metrics.averageCharWidth());
            const int frame = pixelMetric(PM_DefaultFrameWidth, option, widget);
            size.setWidth(std::max(size.width(), contents.width() + 2 * (room + frame)));
        }
    }
    return size;
}

namespace {

constexpr char kNumbersRight[] = "vardelio_numbersRight";

bool hasLeftToRightLetters(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.direction() == QChar::DirL; });
}

// A number or a date at the right, beside the box's label, as Arabic text
// is; Latin text keeps Qt's placing, from the left, as it reads.
void placeText(QLineEdit* box)
{
    const Qt::Alignment alignment = box->alignment();
    const Qt::Alignment horizontal = alignment & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute);
    // Only a box placed by Qt or by this rule: one centred on purpose stays so.
    if (horizontal != Qt::AlignLeading && horizontal != (Qt::AlignRight | Qt::AlignAbsolute))
        return;
    const Qt::Alignment wanted = hasLeftToRightLetters(box->text())
        ? Qt::Alignment(Qt::AlignLeading)
        : Qt::AlignRight | Qt::AlignAbsolute;
    if (wanted != horizontal)
        box->setAlignment(wanted | (alignment & Qt::AlignVertical_Mask));
}

} // namespace

void ProgramStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    auto* box = qobject_cast<QLineEdit*>(widget);
    if (!box || box->layoutDirection() != Qt::RightToLeft || box->property(kNumbersRight).toBool())
        return;
    placeText(box);
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { placeText(box); });
    box->setProperty(kNumbersRight, true);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option,
    QPainter* painter, const QWidget* widget) const
{
    // Qt draws a combo box's text in the application's direction, whatever
    // the box's own: a path "/a/b" in a left-to-right box would read "a/b/".
    if (element == CE_ComboBoxLabel && option->direction != painter->layoutDirection()) {
        painter->save();
        painter->setLayoutDirection(option->direction);
        QProxyStyle::drawControl(element, option, painter, widget);
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace ui
