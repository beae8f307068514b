#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace ui {

// What a message box is: its buttons (OK, or Yes and No), whether it shows
// the information icon, and how its text reads. Every box is set to read
// right to left, each line starting at the right, except a plain one, which
// keeps the direction it inherits.
enum class MsgStyle
{
    Ok,
    YesNo,
    OkWithIcon,
    YesNoWithIcon,
    PlainOk, // refusals
    PlainYesNo,
};

// The button a message box was closed with.
enum class MsgAnswer
{
    Ok,
    Yes,
    No
};

// What a box of a style is made of.
bool asksYesNo(MsgStyle style);
bool showsInformationIcon(MsgStyle style);
bool readsRightToLeft(MsgStyle style);

// Title of every message box of the program.
QString messageTitle();

// Shows a message box of the given style and returns the button pressed
// Every message of the program goes through here.
MsgAnswer msg(const QString& text, MsgStyle style = MsgStyle::Ok);
// The rare box with another title (or none).
MsgAnswer msgTitled(const QString& text, MsgStyle style, const QString& title);

// The box msg() shows, built but not yet shown: its text, read-only, beside
// the icon and above the buttons, laid out as a message box lays it out, or
// for a text taller than the screen in a box that scrolls. What is copied of
// the text, however it is copied, leaves out the marks that keep its paths
// and commands in their direction (common::withoutIsolates): a command
// copied from the box runs in a terminal as it reads.
std::unique_ptr<QDialog> buildMessageBox(
    const QString& text, MsgStyle style, const QString& title, QWidget* parent = nullptr);
// The button a box of buildMessageBox was closed with (No when it was closed
// another way after a question, OK otherwise).
MsgAnswer messageAnswer(const QDialog& box);

struct ShownMessage
{
    QString text;
    MsgStyle style = MsgStyle::PlainOk;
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
