#pragma once

#include <QObject>

class QComboBox;

namespace ui {

// Makes a combo box pick-only: its item is chosen from the list with the
// mouse; no typed character and no key (arrows, Home, End, Delete …) changes
// what it shows. The box may still be editable so that code can set a text
// its list lacks.
void makePickOnly(QComboBox* box);

} // namespace ui
