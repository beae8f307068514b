#pragma once

#include <QString>

namespace common {

// Text that comes from outside the program (a printer's reason, a name, a
// file's name) set inside an Arabic message. Unicode isolates keep it whole:
// its own direction holds inside, and its brackets, quotes and full stops
// neither move to the message's side nor carry the message's words with them.

// The text in its own direction, taken from its first strong letter.
QString isolated(const QString& text);

// A path or a file's name, read left to right whatever letters its folders
// have, with the system's separators. Each line of the text is isolated on
// its own, as a line break ends every isolate.
QString isolatedPath(const QString& path);

// The text as it is copied out of a window: the isolates that keep its
// paths and commands in their own direction on the screen left out, so that
// a command pasted into a terminal is the command shown.
QString withoutIsolates(const QString& text);

} // namespace common
