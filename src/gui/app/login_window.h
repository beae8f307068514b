#pragma once

#include "gui/ui/window_registry.h"

#include "gui/ui/fixed_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Session;
}

namespace ui {
class WrappedText;
}

namespace app {

// The login window, the first window of the process.
class LoginWindow : public ui::FixedWindow
{
    Q_OBJECT
public:
    explicit LoginWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Opens the database session and shows the school's letterhead. False
    // (with the reason shown in the window and the retry button offered)
    // when the database cannot be opened.
    bool start();
    QString startError() const { return m_startError; }

public Q_SLOTS:
    // Checks the name and password; on success opens the main window (and
    // the instructions, unless the user asked not to see them again).
    void logIn();

Q_SIGNALS:
    // The process must end now: "خروج" here, or the main window's exit.
    void exitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A close from the window manager ends the program, as "خروج" does.
    void leave() override;

private:
    QLabel* titleLabel = nullptr;
    QLabel* letterheadLabel = nullptr; // the letterhead lines a_1 … a_5
    QLabel* logoLabel = nullptr;
    // Why the database did not open, selectable: a command in it is copied
    // to be run.
    ui::WrappedText* statusText = nullptr;
    QLineEdit* nameBox = nullptr;
    QLineEdit* passwordBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* exitButton = nullptr;
    QPushButton* retryButton = nullptr; // shown while the database did not open

    // Opens the session and shows the school's logo and letterhead.
    void prepare();
    void showSchool();
    // As large as what the window shows now, once shown.
    void fitContents();
    // As large as what the window shows, within the screen.
    void resizeToContents();

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    QString m_startError;
    // The main window's stored state (0 normal, 1 minimised, 2 maximised),
    // as last read from the settings row.
    int m_mainWindowState = 0;
};

} // namespace app
