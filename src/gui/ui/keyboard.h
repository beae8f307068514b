#pragma once

#include <QString>

namespace ui {

// Keyboard layout switch for data entry: "a" switches away from the US English
// layout to the next layout, "e" back to the previous one unless US English is
// already active. Works through XKB groups under X11; does nothing elsewhere.
void switchKeyboardLayout(const QString& direction);

// The group to switch to, given the layouts' names and the active group; -1
// when nothing should change. Kept apart from X11 so it can be tested.
int nextLayoutGroup(const QStringList& groupNames, int current, const QString& direction);

} // namespace ui
