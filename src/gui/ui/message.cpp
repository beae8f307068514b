#include "gui/ui/message.h"

#include "gui/ui/selectable_text.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace ui {
namespace {
MessageHook* g_hook = nullptr;

constexpr const char* kAnswerProperty = "messageAnswer";
constexpr const char* kQuestionProperty = "messageQuestion";
// A message box wraps its text at about this width and adds about this much
// height around it (title bar, margins, the buttons).
constexpr int kWrapWidth = 500;
constexpr int kChromeHeight = 160;
// The room a message box leaves before its text, after the icon or, without
// one, from its edge.
constexpr int kIndentAfterIcon = 7;
constexpr int kIndentWithoutIcon = 15;

QRect screenArea(QWidget* parent)
{
    QScreen* screen
        = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
}

// Whether the text, wrapped as a message box wraps it, stands taller than
// `height`. Counting stops as soon as it does, so a text of thousands of
// lines costs no more than a screenful of them.
bool tallerThan(const QString& text, const QFont& font, int height)
{
    const QFontMetrics metrics(font);
    const int limit = height - kChromeHeight;
    int used = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const int advance = metrics.horizontalAdvance(text.mid(start, end - start));
        const int lines = std::max(1, int(std::ceil(double(advance) / kWrapWidth)));
        used += lines * metrics.lineSpacing();
        if (used > limit)
            return true;
        start = end + 1;
    }
    return false;
}

// Each button records the answer it stands for on the box it closes.
QPushButton* answerButton(QDialog* box, const QString& caption, MsgAnswer answer)
{
    auto* button = new QPushButton(caption);
    QObject::connect(button, &QPushButton::clicked, box,
        [box, answer] { box->setProperty(kAnswerProperty, int(answer)); });
    return button;
}

QList<QPushButton*> answerButtons(QDialog* box, bool question)
{
    if (question)
        return { answerButton(box, QStringLiteral("نعم"), MsgAnswer::Yes),
            answerButton(box, QStringLiteral("لا"), MsgAnswer::No) };
    return { answerButton(box, QStringLiteral("موافق"), MsgAnswer::Ok) };
}

// The name a box's text goes by, whichever widget shows it.
const QString kTextName = QStringLiteral("messageText");

QLabel* informationIcon(const QDialog& box)
{
    auto* icon = new QLabel;
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
    return icon;
}

// The text of a short box, drawn as a label draws it on the box's own
// background: each line starts on the side its own words read from, and the
// text is as wide as its longest line, up to `widest`, where it wraps.
QTextEdit* fittedText(const QString& text, int widest, QDialog* box)
{
    auto* shown = new WrappedText(widest, 0, box);
    shown->setObjectName(kTextName);
    shown->showText(text);
    shown->setFixedSize(shown->sizeHint());
    return shown;
}

// The row of a short box's buttons, each closing the box. The keys go to
// the first at first, as in any message box: Enter answers, Tab reaches the
// text.
QDialogButtonBox* buttonRow(QDialog* box, bool question)
{
    auto* row = new QDialogButtonBox(box);
    const QList<QPushButton*> buttons = answerButtons(box, question);
    row->addButton(
        buttons.first(), question ? QDialogButtonBox::YesRole : QDialogButtonBox::AcceptRole);
    if (question)
        row->addButton(buttons.at(1), QDialogButtonBox::NoRole);
    for (QPushButton* button : buttons)
        QObject::connect(button, &QPushButton::clicked, box, &QDialog::accept);
    buttons.first()->setDefault(true);
    buttons.first()->setFocus();
    return row;
}

// A box laid out as a message box lays one out: the icon, if any, at the
// top of the side where lines start, a small indent, the text, and the row
// of buttons under them all. Nothing when the text, wrapped, stands taller
// than the screen has room for.
std::unique_ptr<QDialog> standardBox(const QString& text, MsgStyle style, QWidget* parent)
{
    const QRect area = screenArea(parent);
    auto box = std::make_unique<QDialog>(parent);
    auto* layout = new QGridLayout(box.get());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const bool icon = showsInformationIcon(style);
    const int indent = icon ? kIndentAfterIcon : kIndentWithoutIcon;
    const QMargins margins = layout->contentsMargins();
    // The box is as wide as its text up to the width where a message box
    // wraps it.
    int widest = std::min(area.width() / 2, kWrapWidth) - margins.left() - margins.right() - indent
        - layout->horizontalSpacing();
    int column = 0;
    if (icon) {
        QLabel* iconLabel = informationIcon(*box);
        layout->addWidget(iconLabel, 0, column++, 2, 1, Qt::AlignTop);
        widest -= iconLabel->sizeHint().width() + layout->horizontalSpacing();
    }
    layout->addItem(
        new QSpacerItem(indent, 1, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, column++, 2, 1);
    QTextEdit* shown = fittedText(text, widest, box.get());
    if (shown->height() > area.height() - kChromeHeight)
        return nullptr;
    layout->addWidget(shown, 0, column, Qt::AlignLeading | Qt::AlignVCenter);

    layout->addWidget(buttonRow(box.get(), asksYesNo(style)), 2, 0, 1, layout->columnCount());
    return box;
}

// The whole text in a read-only box that scrolls, so that the buttons stay
// on the screen however long the text.
std::unique_ptr<QDialog> scrollingBox(const QString& text, MsgStyle style, QWidget* parent)
{
    auto box = std::make_unique<QDialog>(parent);
    auto* row = new QHBoxLayout;
    if (showsInformationIcon(style))
        row->addWidget(informationIcon(*box), 0, Qt::AlignTop);
    auto* textBox = new SelectableText<QPlainTextEdit>(box.get());
    textBox->setObjectName(kTextName);
    textBox->setPlainText(text);
    // Each line starts at the right, as the message box would set it.
    if (readsRightToLeft(style))
        startLinesAtTheRight(*textBox->document());
    row->addWidget(textBox, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    const QList<QPushButton*> buttons = answerButtons(box.get(), asksYesNo(style));
    for (QPushButton* button : buttons) {
        QObject::connect(button, &QPushButton::clicked, box.get(), &QDialog::accept);
        buttonRow->addWidget(button);
    }
    buttons.first()->setDefault(true);
    buttonRow->addStretch();

    auto* layout = new QVBoxLayout(box.get());
    layout->addLayout(row, 1);
    layout->addLayout(buttonRow);
    buttons.first()->setFocus();

    const QRect area = screenArea(parent);
    box->resize(std::min(kWrapWidth + 140, area.width()), area.height() * 2 / 3);
    return box;
}

// The width a window's frame needs to show `title` whole beside its buttons,
// measured in the title bar's font.
int titleBarWidth(const QString& title)
{
    // The window manager draws the title in its own font, which the platform
    // theme gives as the title bar's; most draw it bold.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    // Beside the title: a line's height of room on either side, and the
    // frame's icon, minimise, maximise and close buttons, each about as wide
    // as the bar is high.
    const int barHeight = lineHeight * 3 / 2;
    return metrics.horizontalAdvance(title) + 2 * lineHeight + 4 * barHeight;
}

} // namespace

bool asksYesNo(MsgStyle style)
{
    switch (style) {
    case MsgStyle::YesNo:
    case MsgStyle::YesNoWithIcon:
    case MsgStyle::PlainYesNo:
        return true;
    case MsgStyle::Ok:
    case MsgStyle::OkWithIcon:
    case MsgStyle::PlainOk:
        break;
    }
    return false;
}

bool showsInformationIcon(MsgStyle style)
{
    return style == MsgStyle::OkWithIcon || style == MsgStyle::YesNoWithIcon;
}

bool readsRightToLeft(MsgStyle style)
{
    return style != MsgStyle::PlainOk && style != MsgStyle::PlainYesNo;
}

QString messageTitle()
{
    return QStringLiteral("سنبراق");
}

MessageHook::MessageHook()
{
    g_hook = this;
}
MessageHook::~MessageHook()
{
    if (g_hook == this)
        g_hook = nullptr;
}

QStringList MessageHook::texts() const
{
    QStringList list;
    for (const auto& m : m_shown)
        list << m.text;
    return list;
}

std::unique_ptr<QDialog> buildMessageBox(
    const QString& text, MsgStyle style, const QString& title, QWidget* parent)
{
    // A text that stands taller than the screen by a first count is not laid
    // out as a whole to know it.
    const bool tall = tallerThan(
        text, parent ? parent->font() : QApplication::font(), screenArea(parent).height());
    std::unique_ptr<QDialog> box = tall ? nullptr : standardBox(text, style, parent);
    if (!box)
        box = scrollingBox(text, style, parent);
    box->setWindowTitle(title);
    // A short box takes its fixed size from its contents: the row of
    // buttons, which spans the box, is held wide enough for the title to be
    // read whole in the frame.
    const int titleWidth = titleBarWidth(title);
    if (auto* buttonRow = box->findChild<QDialogButtonBox*>()) {
        const QMargins margins = box->layout()->contentsMargins();
        buttonRow->setMinimumWidth(titleWidth - margins.left() - margins.right());
    }
    box->setMinimumWidth(titleWidth);
    box->setProperty(kQuestionProperty, asksYesNo(style));
    if (readsRightToLeft(style))
        box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

MsgAnswer messageAnswer(const QDialog& box)
{
    const QVariant answer = box.property(kAnswerProperty);
    if (answer.isValid())
        return MsgAnswer(answer.toInt());
    return box.property(kQuestionProperty).toBool() ? MsgAnswer::No : MsgAnswer::Ok;
}

MsgAnswer msg(const QString& text, MsgStyle style)
{
    return msgTitled(text, style, messageTitle());
}

MsgAnswer msgTitled(const QString& text, MsgStyle style, const QString& title)
{
    if (g_hook) {
        g_hook->m_shown << ShownMessage { text, style, title };
        if (!g_hook->m_answers.isEmpty())
            return g_hook->m_answers.takeFirst();
        return asksYesNo(style) ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    const std::unique_ptr<QDialog> box
        = buildMessageBox(text, style, title, QApplication::activeWindow());
    box->exec();
    return messageAnswer(*box);
}

} // namespace ui
