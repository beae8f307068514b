#pragma once

#include <QPlainTextEdit>
#include <QTextEdit>

class QMimeData;
class QTextDocument;

namespace ui {

// A text shown read-only, selected with the mouse or the keyboard. What is
// copied of it (Ctrl+C, the context menu's Copy, a drag, the mouse's
// selection) leaves out the isolates that keep its paths and commands in
// their direction on the screen (common::withoutIsolates): a command pasted
// into a terminal runs as it reads.
template <class Edit> class SelectableText : public Edit
{
public:
    explicit SelectableText(QWidget* parent = nullptr);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

extern template class SelectableText<QTextEdit>;
extern template class SelectableText<QPlainTextEdit>;

// Every line of the document starts at the right and, unless its own words
// read the other way, reads right to left, as an Arabic window sets a text.
void startLinesAtTheRight(QTextDocument& document);

// A selectable text set among a window's widgets as a label is set: no
// frame, no scroll bars, on the window's own background, wrapped between its
// words (inside a word longer than a line) at the width the window gives it,
// and as tall as its lines are at that width. It asks to be as wide as its
// longest line, up to `widest`.
class WrappedText : public SelectableText<QTextEdit>
{
public:
    // `room`: blank at either end of every line, for the tail of an Arabic
    // letter that reaches past the width its line is wrapped to.
    explicit WrappedText(int widest, int room = 0, QWidget* parent = nullptr);

    // Shows `text` as it is written, never read as rich text.
    void showText(const QString& text);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_widest;
    int m_room;
};

} // namespace ui
