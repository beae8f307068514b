#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace ui {

// Styles of the program's message boxes. The values keep the bits of the
// style codes they stand for: 4 asks Yes/No, 0x40 shows the information icon,
// 0x180000 reads right to left, right-aligned.
enum class MsgStyle : int
{
    Plain = 0, // refusals: plain OK box
    PlainYesNo = 4,
    Info = 0x180000, // right-aligned, right-to-left reading, OK
    YesNo = 0x180004,
    InfoIcon = 0x180040,
    YesNoInfo = 0x180044,
};

// The button a message box was closed with.
enum class MsgAnswer : int
{
    Ok = 1,
    Yes = 6,
    No = 7
};

// Title of every message box of the program.
QString messageTitle();

// Shows a message box of the given style and returns the button pressed
// Every message of the program goes through here.
MsgAnswer msg(const QString& text, MsgStyle style = MsgStyle::Info);
// The rare box with another title (or none).
MsgAnswer msgTitled(const QString& text, MsgStyle style, const QString& title);

// The box msg() shows, built but not yet shown: a message box, or for a text
// taller than the screen a dialog whose text scrolls in a read-only box above
// the same buttons.
std::unique_ptr<QDialog> buildMessageBox(
    const QString& text, MsgStyle style, const QString& title, QWidget* parent = nullptr);
// The button a box of buildMessageBox was closed with (No when it was closed
// another way after a question, OK otherwise).
MsgAnswer messageAnswer(const QDialog& box);

struct ShownMessage
{
    QString text;
    MsgStyle style = MsgStyle::Plain;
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

    void answerNext(MsgAnswer answer) { m_answers << answer; }
    const QList<ShownMessage>& shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    friend MsgAnswer msgTitled(const QString&, MsgStyle, const QString&);
    QList<ShownMessage> m_shown;
    QList<MsgAnswer> m_answers;
};

} // namespace ui
