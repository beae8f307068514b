/*
 * Keeps track of which window a helper window serves through the session's caller_kind key and the
 * window registry. beginHelper disables the caller and stores its key. helperCaller and
 * releaseCaller look the window up again by that key on every call, so a window unloaded meanwhile
 * yields null and is left alone. Date buttons are named by fixed codes: a static table maps each
 * code to a caller key and the object name of the line edit that takes the picked date. The date
 * functions follow code, then target, then registered window, then named child box.
 */
#include "ui/helper_protocol.h"

#include "db/session.h"
#include "ui/window_registry.h"

#include <QHash>
#include <QLineEdit>
#include <QWidget>

namespace ui {

namespace {

// One row of the code table; the code stays a plain Latin-1 literal and becomes a QString only
// when it is compared or listed.
struct DateTargetEntry
{
    const char* code;
    DateTarget target;
};

// The receiving boxes of the date buttons, in the order the picker tests
// the codes.
const QList<DateTargetEntry>& dateTargets()
{
    // Built on first use and kept for the program's life; the code list and the decoder both read
    // this one table, so they cannot disagree.
    static const QList<DateTargetEntry> targets {
        { "170102", { QStringLiteral("إشعار تأخر"), QStringLiteral("letterDateBox") } },
        { "180102", { QStringLiteral("خطاب شكر"), QStringLiteral("letterDateBox") } },
        { "190101", { QStringLiteral("خدمات الطلاب"), QStringLiteral("referralDateBox") } },
        { "190100", { QStringLiteral("خدمات الطلاب"), QStringLiteral("certificateDateBox") } },
        { "190102", { QStringLiteral("خدمات الطلاب"), QStringLiteral("ticketDateBox") } },
        { "060105", { QStringLiteral("الطلاب"), QStringLiteral("id_dat") } },
        { "060107", { QStringLiteral("الطلاب"), QStringLiteral("dat_melad") } },
        { "210102", { QStringLiteral("مخاطبات أولياء الأمور"), QStringLiteral("letterDateBox") } },
        { "220102",
            { QStringLiteral("استدعاءات أولياء الأمور"), QStringLiteral("letterDateBox") } },
        { "220103",
            { QStringLiteral("استدعاءات أولياء الأمور"), QStringLiteral("attendanceDateBox") } },
    };
    return targets;
}

} // namespace

void beginHelper(db::Session& session, QWidget* caller, const QString& callerKind)
{
    if (caller)
        caller->setEnabled(false);
    // Only the key is stored; the window itself is looked up again when it is needed.
    session.caller_kind = callerKind;
}

QWidget* helperCaller(const WindowRegistry& windows)
{
    return windows.findByCallerKey(windows.session().caller_kind);
}

void releaseCaller(const WindowRegistry& windows)
{
    QWidget* caller = helperCaller(windows);
    if (!caller)
        return;
    caller->setEnabled(true);
    caller->raise();
    caller->activateWindow();
}

const QStringList& knownDateTargets()
{
    // Built once from the table, in its order.
    static const QStringList codes = [] {
        QStringList list;
        for (const auto& entry : dateTargets())
            list << QString::fromLatin1(entry.code);
        return list;
    }();
    return codes;
}

DateTarget decodeDateTarget(const QString& code)
{
    for (const auto& entry : dateTargets()) {
        // The first matching entry wins, so a duplicate code would never reach its later entry.
        if (code == QLatin1String(entry.code))
            return entry.target;
    }
    // An unknown code gives an empty caller key and box name.
    return {};
}

QLineEdit* dateTargetBox(const WindowRegistry& windows, const QString& code)
{
    const DateTarget target = decodeDateTarget(code);
    QWidget* window = windows.findByCallerKey(target.callerKey);
    if (!window)
        return nullptr;
    // The box is found by its object name among all of the window's children, not just its direct
    // ones.
    return window->findChild<QLineEdit*>(target.box);
}

bool writeDateTarget(const WindowRegistry& windows, const QString& code, const QString& text)
{
    QLineEdit* box = dateTargetBox(windows, code);
    if (!box)
        return false;
    // Focus comes before the text, so the date lands in the box that now has the keyboard.
    box->setFocus();
    box->setText(text);
    return true;
}

} // namespace ui
