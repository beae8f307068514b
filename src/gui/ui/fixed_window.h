#pragma once

#include <QWidget>

namespace ui {

// A right-to-left window without close, minimise or maximise boxes: it is
// left only through its own buttons, so a close from the window manager is
// ignored and a minimise undone (see makeButtonless).
class FixedWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FixedWindow(const QString& title, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace ui
