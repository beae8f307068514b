#pragma once

#include <QProxyStyle>

namespace ui {

// The program's look: Qt's Fusion style, with room on either side of every
// push button's caption. Fusion leaves about 5 pixels between a caption and
// its button's edge, where a long Arabic caption reads as cut; here a button
// asks for at least half a line of its font (or a letter's width, if wider)
// on each side, inside its frame. A combo box set left to right (a path)
// draws its text left to right in the right-to-left program. An edit box of
// a right-to-left window sets its text at the right whatever the text: left
// to itself it sets a number or a date, which has no Arabic letter, at its
// far left, away from its label.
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
