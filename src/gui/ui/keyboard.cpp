/*
 * Switches the keyboard layout through XKB when the program runs on X11. The next group is chosen
 * by nextLayoutGroup from the group names and the active group alone, so that choice can be tested
 * without a display.
 */
#include "gui/ui/keyboard.h"

#include <QGuiApplication>
#include <QStringList>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace ui {
namespace {
bool isUsEnglish(const QString& name)
{
    return name == QLatin1String("English (US)") || name == QLatin1String("English")
        || name.compare(QLatin1String("us"), Qt::CaseInsensitive) == 0;
}

Display* x11Display()
{
    // Any platform other than xcb gives no display, and nothing switches.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // Opened on the first call and kept open for every later switch.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}
}

int nextLayoutGroup(const QStringList& groupNames, int current, const QString& direction)
{
    const int count = groupNames.size();
    if (count < 2 || current < 0 || current >= count)
        return -1;
    const bool us = isUsEnglish(groupNames.at(current));
    const QString wanted = direction.toLower();
    // Moves forward only from US English, wrapping round: with two groups and current 0, (0 + 1) %
    // 2 gives 1.
    if (wanted == QLatin1String("a"))
        return us ? (current + 1) % count : -1;
    // Moves back only from a layout other than US English: with current 1 and count 2, (1 + 2 - 1)
    // % 2 gives 0.
    if (wanted == QLatin1String("e"))
        return us ? -1 : (current + count - 1) % count;
    return -1;
}

void switchKeyboardLayout(const QString& direction)
{
    Display* display = x11Display();
    if (!display)
        return;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return;
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc)
        return;
    QStringList names;
    if (XkbGetNames(display, XkbGroupNamesMask, desc) == Success && desc->names) {
        for (int g = 0; g < XkbNumKbdGroups; ++g) {
            const Atom atom = desc->names->groups[g];
            // The names stop at the first group that has none.
            if (atom == None)
                break;
            char* text = XGetAtomName(display, atom);
            names << QString::fromUtf8(text);
            XFree(text);
        }
    }
    // The description is freed before the choice; only the copied names are used after this.
    XkbFreeKeyboard(desc, 0, True);
    const int group = nextLayoutGroup(names, state.group, direction);
    if (group >= 0) {
        XkbLockGroup(display, XkbUseCoreKbd, group);
        XFlush(display);
    }
}

} // namespace ui
