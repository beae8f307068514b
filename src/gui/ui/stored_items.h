#pragma once

// Lists and boxes filled with texts the database stores (names, classes,
// subjects, reference-list entries, template names). A stored text may hold
// line breaks or tabs, as a spreadsheet cell gave it (Alt+Enter): each item
// shows it on one line (common::oneLine), as the grids do, and keeps the
// text as stored for what the window looks up, stores or prints with it.

#include <QString>
#include <QStringList>
#include <Qt>

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace ui {

// Where an item keeps its stored text.
inline constexpr int kStoredTextRole = Qt::UserRole + 1;

// Adds one item per stored text, shown on one line.
void addStoredItems(QComboBox* box, const QStringList& stored);
void addStoredItems(QListWidget* list, const QStringList& stored);
QListWidgetItem* addStoredItem(QListWidget* list, const QString& stored);

// The stored text of the box's item `index`; an item added otherwise gives
// its own text.
QString storedText(const QComboBox* box, int index);
// What the box holds, as stored: the stored text of the item it shows, or
// the text typed into an editable box when no item shows that text.
QString storedText(const QComboBox* box);
QString storedText(const QListWidgetItem* item);

} // namespace ui
