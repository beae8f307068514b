#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace db {
class Session;
}

namespace ui {

// Helper windows (date picker, template picker, phrase picker) work modally in
// the program's own way: the caller disables itself and stores its key in
// session.caller_kind; the helper writes its result straight into the
// caller's controls and, when it closes, enables the caller again and raises
// it. Every lookup happens at the moment of use, so a caller that was closed
// meanwhile is never written into.

// Disables `caller` and records its key; the helper is shown by the caller.
void beginHelper(db::Session& session, QWidget* caller, const QString& callerKind);

// The loaded window named by session.caller_kind, or null (unknown key, or
// the caller is no longer loaded).
QWidget* helperCaller(db::Session& session);

// Enables the caller named by session.caller_kind and brings it to the front.
// An unknown key or a closed caller enables nothing.
void releaseCaller(db::Session& session);

// A date-target code names a box: two digits of the window's number, "01"
// for its text-box array Text1, two digits of the box's index.
struct DateTarget
{
    QString window; // "Form6"
    QString box; // "Text1_5"
};

// The codes whose buttons exist, in the order the picker tests them.
const QStringList& knownDateTargets();
// Decodes a known code; an empty target for any other text.
DateTarget decodeDateTarget(const QString& code);

// The receiving box of `code` in its loaded window, or null.
QLineEdit* dateTargetBox(db::Session& session, const QString& code);

// Focuses the receiving box of `code` and writes `text` into it. False when
// the code is unknown or its window is not loaded (nothing is written).
bool writeDateTarget(db::Session& session, const QString& code, const QString& text);

} // namespace ui
