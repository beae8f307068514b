/*
 * Implements read-only selectable text views that copy their selection without the direction
 * isolates. It also adds a helper that sets a document's lines right to left from the right, and
 * WrappedText, a label-like view. WrappedText's size hints come from measuring clones of its
 * document, so the shown layout is never disturbed; sizeHint and minimumSizeHint both rest on
 * heightForWidth. Setting text through showText puts the side margins back on the new root frame.
 */
#include "gui/ui/selectable_text.h"

#include "core/common/bidi.h"

#include <QMimeData>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextOption>

#include <cmath>
#include <memory>

namespace ui {

template <class Edit>
SelectableText<Edit>::SelectableText(QWidget* parent)
    : Edit(parent)
{
    // Only the selection flags are set, so the text cannot be edited and links are not followed.
    this->setReadOnly(true);
    this->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

template <class Edit> QMimeData* SelectableText<Edit>::createMimeDataFromSelection() const
{
    // Only a plain-text form of the selection is put on the clipboard or drag, with no rich-text
    // form.
    auto* copied = new QMimeData;
    copied->setText(common::withoutIsolates(this->textCursor().selection().toPlainText()));
    return copied;
}

// Explicit instantiations for the two edit types the header declares extern, so the template
// bodies are compiled here once.
template class SelectableText<QTextEdit>;
template class SelectableText<QPlainTextEdit>;

void startLinesAtTheRight(QTextDocument& document)
{
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // AlignAbsolute makes right the physical right side, not the end of the line's own direction.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    document.setDefaultTextOption(option);
}

WrappedText::WrappedText(int widest, int room, QWidget* parent)
    : SelectableText<QTextEdit>(parent)
    , m_widest(widest)
    , m_room(room)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // With no document margin, the only blank around the text is the widget's contents margins and
    // the frame's m_room.
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    // Breaks at word boundaries, and inside a word only when the word is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
}

void WrappedText::showText(const QString& text)
{
    setPlainText(text);
    // The document's frame is made anew with each text.
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(m_room);
    frame.setRightMargin(m_room);
    document()->rootFrame()->setFrameFormat(frame);
    updateGeometry();
}

int WrappedText::heightForWidth(int width) const
{
    // Measured on a copy: the shown document is laid out to the width the
    // widget has now.
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    const QMargins frame = contentsMargins();
    // A width of 300 with contents margins of 2 on each side lays the copy out at 296; its height
    // rounded up, plus the top and bottom margins, is returned. The max keeps a tiny width from
    // going negative.
    measured->setTextWidth(std::max(0, width - frame.left() - frame.right()));
    return int(std::ceil(measured->size().height())) + frame.top() + frame.bottom();
}

QSize WrappedText::sizeHint() const
{
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    // A text width of -1 turns wrapping off, so idealWidth is the longest unwrapped line. For
    // example, a 520-pixel line with m_widest 400 asks for 400 plus the margins, and the height is
    // then measured at that width.
    measured->setTextWidth(-1);
    const QMargins frame = contentsMargins();
    const int width
        = std::min(int(std::ceil(measured->idealWidth())), m_widest) + frame.left() + frame.right();
    return { width, heightForWidth(width) };
}

QSize WrappedText::minimumSizeHint() const
{
    // Any width wraps it; each of its lines unwrapped is the least height.
    return { SelectableText<QTextEdit>::minimumSizeHint().width(),
        heightForWidth(QWIDGETSIZE_MAX) };
}

} // namespace ui
