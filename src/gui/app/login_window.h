#pragma once

#include "ui/window_registry.h"

#include "ui/fixed_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Session;
}

// The login window, the first window of the process.
class LoginWindow : public ui::FixedWindow
{
    Q_OBJECT
public:
    explicit LoginWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Opens the database session. False (with the message shown in the
    // window) when the database cannot be opened.
    bool start();
    QString startError() const { return m_startError; }

    QLabel* Label1_3 = nullptr; // letterhead
    QLabel* Label1_0 = nullptr;
    QLabel* Image2_5 = nullptr; // logo
    QLabel* statusLabel = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();

Q_SIGNALS:
    // The process must end now: "خروج" here, or the main window's exit.
    void exitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void showLetterhead();

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    QString m_startError;
};
