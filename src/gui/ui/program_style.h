#pragma once

#include <QProxyStyle>

namespace ui {

// The program's look: Qt's Fusion style, with room on either side of every
// push button's caption. Fusion leaves about 5 pixels between a caption and
// its button's edge, where a long Arabic caption reads as cut; here a button
// asks for at least half a line of its font (or a letter's width, if wider)
// on each side, inside its frame. A combo box set left to right (a path)
// draws its text left to right in the right-to-left program. An edit box of
// a right-to-left window sets a number or a date at its right, beside its
// label, as it does Arabic text: left to itself it sets every text without
// Arabic letters at its far left. Latin text still starts at the left.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ProgramStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
        const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
};

} // namespace ui
