#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace ui {

// Style codes of the program's message boxes.
namespace MsgStyle {
    constexpr int Plain = 0; // refusals: plain OK box
    constexpr int PlainYesNo = 4;
    constexpr int Info = 0x180000; // right-aligned, right-to-left reading, OK
    constexpr int YesNo = 0x180004;
    constexpr int InfoIcon = 0x180040;
    constexpr int YesNoInfo = 0x180044;
}

namespace MsgAnswer {
    constexpr int Ok = 1;
    constexpr int Yes = 6;
    constexpr int No = 7;
}

// Title of every message box of the program.
QString messageTitle();

// Shows a message box of the given style and returns the button pressed
// (MsgAnswer). Every message of the program goes through here.
int msg(const QString& text, int style = MsgStyle::Info);
// The rare box with another title (or none).
int msgTitled(const QString& text, int style, const QString& title);

struct ShownMessage
{
    QString text;
    int style = 0;
    QString title;
};

// Test hook: while installed, no box is shown; each message is recorded and
// answered from the queue of answers (Yes for questions and OK otherwise when
// the queue is empty).
class MessageHook
{
public:
    MessageHook();
    ~MessageHook();
    MessageHook(const MessageHook&) = delete;
    MessageHook& operator=(const MessageHook&) = delete;

    void answerNext(int answer) { m_answers << answer; }
    const QList<ShownMessage>& shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    friend int msgTitled(const QString&, int, const QString&);
    QList<ShownMessage> m_shown;
    QList<int> m_answers;
};

} // namespace ui
