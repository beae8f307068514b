/*
 * Fills combo boxes and list widgets with stored texts. Each item shows common::oneLine of its
 * text and keeps the full text under kStoredTextRole. The storedText readers return that role, or
 * the item's shown text when an item was added without it.
 */
#include "gui/ui/stored_items.h"

#include "core/common/one_line.h"

#include <QComboBox>
#include <QListWidget>

namespace ui {

void addStoredItems(QComboBox* box, const QStringList& stored)
{
    for (const QString& text : stored) {
        box->addItem(common::oneLine(text));
        // addItem appends, so the new item's index is count() - 1.
        box->setItemData(box->count() - 1, text, kStoredTextRole);
    }
}

void addStoredItems(QListWidget* list, const QStringList& stored)
{
    for (const QString& text : stored)
        addStoredItem(list, text);
}

QListWidgetItem* addStoredItem(QListWidget* list, const QString& stored)
{
    auto* item = new QListWidgetItem(common::oneLine(stored), list);
    item->setData(kStoredTextRole, stored);
    return item;
}

QString storedText(const QComboBox* box, int index)
{
    const QVariant stored = box->itemData(index, kStoredTextRole);
    return stored.isValid() ? stored.toString() : box->itemText(index);
}

QString storedText(const QComboBox* box)
{
    const QString shown = box->currentText();
    const int current = box->currentIndex();
    // An editable box can show typed text that differs from its current item's; the current item
    // answers only when its text matches exactly.
    if (current >= 0 && box->itemText(current) == shown)
        return storedText(box, current);
    // A text typed into the box that an item shows stands for that item.
    const int found = box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return found >= 0 ? storedText(box, found) : shown;
}

QString storedText(const QListWidgetItem* item)
{
    const QVariant stored = item->data(kStoredTextRole);
    return stored.isValid() ? stored.toString() : item->text();
}

} // namespace ui
