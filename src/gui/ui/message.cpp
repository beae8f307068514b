#include "ui/message.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {
MessageHook* g_hook = nullptr;
}

QString messageTitle()
{
    return QStringLiteral("سنبراق");
}

MessageHook::MessageHook()
{
    g_hook = this;
}
MessageHook::~MessageHook()
{
    if (g_hook == this)
        g_hook = nullptr;
}

QStringList MessageHook::texts() const
{
    QStringList list;
    for (const auto& m : m_shown)
        list << m.text;
    return list;
}

MsgAnswer msg(const QString& text, MsgStyle style)
{
    return msgTitled(text, style, messageTitle());
}

MsgAnswer msgTitled(const QString& text, MsgStyle style, const QString& title)
{
    const int bits = static_cast<int>(style);
    const bool question = (bits & 0x7) == 4;
    if (g_hook) {
        g_hook->m_shown << ShownMessage { text, style, title };
        if (!g_hook->m_answers.isEmpty())
            return g_hook->m_answers.takeFirst();
        return question ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    if (bits & 0x100000)
        box.setLayoutDirection(Qt::RightToLeft);
    if ((bits & 0x40) != 0)
        box.setIcon(QMessageBox::Information);
    if (question) {
        QPushButton* yes = box.addButton(QStringLiteral("نعم"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("لا"), QMessageBox::NoRole);
        box.exec();
        return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    box.addButton(QStringLiteral("موافق"), QMessageBox::AcceptRole);
    box.exec();
    return MsgAnswer::Ok;
}

} // namespace ui
