#pragma once
// What a person copies out of a window that shows a text: each line picked
// out with three clicks (the whole line, however the window wraps it, with
// its line break) and copied with Ctrl+C, as the clipboard then holds it.
// The text is found by what it shows, whatever widget the window shows it
// in, and a text that scrolls is scrolled through as a person scrolls it.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

namespace testing {

// The widget of `window` that shows `text`; nothing when none does.
inline QWidget* widgetShowing(const QWidget& window, const QString& text)
{
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* edit = qobject_cast<QTextEdit*>(widget);
        const auto* plain = qobject_cast<QPlainTextEdit*>(widget);
        if ((label && label->text() == text) || (edit && edit->toPlainText() == text)
            || (plain && plain->toPlainText() == text))
            return widget;
    }
    return nullptr;
}

// What the clipboard holds after three clicks at `at` in `target` (the
// widget under the mouse) and Ctrl+C in `shown`.
inline QString copiedAt(QWidget* shown, QWidget* target, QPoint at)
{
    QGuiApplication::clipboard()->clear();
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// Each line of `text`, shown in `window`, as a person copies it, from the
// top down: the window is clicked down its height, half a line of the screen
// at a time, and a line the window wraps is copied once. Empty when no
// widget of the window shows the text.
inline QStringList linesCopiedFrom(const QWidget& window, const QString& text)
{
    QWidget* shown = widgetShowing(window, text);
    if (!shown)
        return {};
    auto* scrolling = qobject_cast<QAbstractScrollArea*>(shown);
    QWidget* target = scrolling ? scrolling->viewport() : shown;
    // Half a line's height apart, but far enough apart that two clicks are
    // never taken for a third.
    const int step
        = std::max(QFontMetrics(shown->font()).height() / 2, QApplication::startDragDistance() + 1);
    QStringList copied;
    for (;;) {
        QStringList page;
        for (int y = 1; y < target->height(); y += step) {
            const QString line = copiedAt(shown, target, QPoint(target->width() / 2, y));
            if (!line.isEmpty() && (page.isEmpty() || page.last() != line))
                page << line;
        }
        // The pages overlap: this one goes on from where the lines already
        // copied end and its own begin alike (a text may repeat a line).
        qsizetype overlap = std::min(copied.size(), page.size());
        while (overlap > 0 && copied.mid(copied.size() - overlap) != page.first(overlap))
            --overlap;
        copied << page.mid(overlap);
        QScrollBar* bar = scrolling ? scrolling->verticalScrollBar() : nullptr;
        if (!bar || bar->value() >= bar->maximum())
            return copied;
        // Half a page on: the pages overlap.
        bar->setValue(bar->value() + std::max(1, bar->pageStep() / 2));
    }
}

} // namespace testing
