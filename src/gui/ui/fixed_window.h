#pragma once

#include <QWidget>

namespace ui {

// A right-to-left window without close, minimise or maximise boxes: it is
// left only through its own buttons (see makeButtonless). A window manager
// that draws a close box all the same (Openbox), or Alt+F4, closes it as
// its own way out does.
class FixedWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FixedWindow(const QString& title, QWidget* parent = nullptr);

protected:
    // The window's own way out, which a close from the window manager takes.
    virtual void leave() = 0;

    void closeEvent(QCloseEvent* event) override;
};

} // namespace ui
