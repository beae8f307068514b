#pragma once

#include <QObject>

class QComboBox;

namespace ui {

// Makes a combo box pick-only: its item is chosen from the list, with the
// mouse or with the keys that move through it (Up, Down, Page Up, Page Down,
// Home, End); no typed character changes what it shows. A move by key is a
// pick like a click in the list: the box emits activated() and
// textActivated(). Tab moves on and F4, Alt+Down and Alt+Up open the list;
// every other key is swallowed. The box may still be editable so that code
// can set a text its list lacks.
void makePickOnly(QComboBox* box);

} // namespace ui
