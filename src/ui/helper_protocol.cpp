/*
 * Implements the helper-window handshake. beginHelper records the caller's key in the session, and
 * helperCaller and releaseCaller resolve that key through the registry only at the moment of use.
 * The date-target functions turn a code into a window name and a box name and write a picked date
 * into that box.
 */
#include "ui/helper_protocol.h"

#include "db/session.h"
#include "ui/window_registry.h"

#include <QLineEdit>
#include <QWidget>

namespace ui {

void beginHelper(db::Session& session, QWidget* caller, const QString& callerKind)
{
    if (caller)
        caller->setEnabled(false);
    session.caller_kind = callerKind;
}

QWidget* helperCaller(db::Session& session)
{
    // An unknown key maps to an empty name, so no window is looked up.
    const QString name = WindowRegistry::windowForCallerKey(session.caller_kind);
    if (name.isEmpty())
        return nullptr;
    return session.windows().find(name);
}

void releaseCaller(db::Session& session)
{
    QWidget* caller = helperCaller(session);
    if (!caller)
        return;
    caller->setEnabled(true);
    caller->raise();
    caller->activateWindow();
}

const QStringList& knownDateTargets()
{
    static const QStringList codes { QStringLiteral("170102"), QStringLiteral("180102"),
        QStringLiteral("190101"), QStringLiteral("190100"), QStringLiteral("190102"),
        QStringLiteral("060105"), QStringLiteral("060107"), QStringLiteral("210102"),
        QStringLiteral("220102"), QStringLiteral("220103") };
    return codes;
}

DateTarget decodeDateTarget(const QString& code)
{
    // Only listed codes decode; any other text, however well formed, gives an empty target.
    if (!knownDateTargets().contains(code))
        return {};
    // toInt drops leading zeros: "060105" gives window 6 and index 5, hence "Form6" and "Text1_5".
    // The middle two digits are never read.
    const int window = code.left(2).toInt();
    const int index = code.mid(4, 2).toInt();
    return { QStringLiteral("Form%1").arg(window), QStringLiteral("Text1_%1").arg(index) };
}

QLineEdit* dateTargetBox(db::Session& session, const QString& code)
{
    const DateTarget target = decodeDateTarget(code);
    if (target.window.isEmpty())
        return nullptr;
    QWidget* window = session.windows().find(target.window);
    if (!window)
        return nullptr;
    return window->findChild<QLineEdit*>(target.box);
}

bool writeDateTarget(db::Session& session, const QString& code, const QString& text)
{
    QLineEdit* box = dateTargetBox(session, code);
    if (!box)
        return false;
    box->setFocus();
    box->setText(text);
    return true;
}

} // namespace ui
