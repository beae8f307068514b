#pragma once

#include "gui/ui/window_registry.h"

#include "gui/people/grid_editor.h"

#include <functional>

class QComboBox;

namespace people {

// The students window: the students of one class and section at a time,
// chosen in two pick-only boxes; new students join the chosen class and section.
class StudentsWindow : public people::GridEditor
{
    Q_OBJECT
public:
    explicit StudentsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Lists the picked class's sections and shows the first.
    void showClass();
    // Shows the students of the picked class and section.
    void showSection();
    // Open the date picker on the identity date or the birth date.
    void pickIdentityDate();
    void pickBirthDate();

protected:
    void openGridQuery() override;
    void storeEntry(const std::optional<QString>& idBeforeEdit) override;
    void removeEntry() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QComboBox* classBox = nullptr;
    QComboBox* sectionBox = nullptr;
    QPushButton* identityDateButton = nullptr; // "..." beside the identity date
    QPushButton* birthDateButton = nullptr; // "..." beside the birth date

    void placeEntryFields();
    void matchEntryHeights();
    // Fills `box` with `list` and picks its first item; with nothing to
    // list, the grid is queried as the boxes stand.
    void fillAndPickFirst(QComboBox* box, const std::function<QStringList()>& list);
};

} // namespace people
