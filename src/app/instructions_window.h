#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace db {
class Session;
}

// Shown after each login until the user asks not to see it again.
class Form27 : public QWidget
{
    Q_OBJECT
public:
    explicit Form27(db::Session& session, QWidget* parent = nullptr);

    QLabel* Label1_8 = nullptr; // blinks
    QLabel* Image1_1 = nullptr; // blinks with it
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;

    void Timer1_Timer();
    void Command1_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    db::Session& m_session;
};
