#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace db {
class Session;
}

namespace ui {

class WindowRegistry;

// Helper windows (date picker, template picker, phrase picker) work modally in
// the program's own way: the caller disables itself and stores its key in
// session.caller_kind; the helper writes its result straight into the
// caller's controls and, when it closes, enables the caller again and raises
// it. Every lookup happens at the moment of use, so a caller that was closed
// meanwhile is never written into.

// Disables `caller` and records its key; the helper is shown by the caller.
void beginHelper(db::Session& session, QWidget* caller, const QString& callerKind);

// The loaded window registered with session.caller_kind, or null (unknown
// key, or the caller is no longer loaded).
QWidget* helperCaller(const WindowRegistry& windows);

// Enables the caller named by session.caller_kind and brings it to the front.
// An unknown key or a closed caller enables nothing.
void releaseCaller(const WindowRegistry& windows);

// A date-target code names a date box of a window: the caller key the window
// is registered with and the object name of the box.
struct DateTarget
{
    QString callerKey; // "الطلاب"
    QString box; // "birthDateBox"
};

// The codes whose buttons exist, in the order the picker tests them.
const QStringList& knownDateTargets();
// Decodes a known code; an empty target for any other text.
DateTarget decodeDateTarget(const QString& code);

// The receiving box of `code` in its loaded window, or null.
QLineEdit* dateTargetBox(const WindowRegistry& windows, const QString& code);

// Focuses the receiving box of `code` and writes `text` into it. False when
// the code is unknown or its window is not loaded (nothing is written).
bool writeDateTarget(const WindowRegistry& windows, const QString& code, const QString& text);

} // namespace ui
