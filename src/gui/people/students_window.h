#pragma once

#include "ui/window_registry.h"

#include "people/grid_editor.h"

class QComboBox;

// The students window: the students of one class and section at a time,
// chosen in two pick-only boxes; new students join the chosen class and section.
class StudentsWindow : public people::GridEditor
{
    Q_OBJECT
public:
    explicit StudentsWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    QComboBox* Combo1_0 = nullptr; // class
    QComboBox* Combo1_1 = nullptr; // section
    QPushButton* Command5[2] = {}; // date buttons of the identity date and the birth date

    // A class picked (0) lists its sections and shows the first; a section
    // picked (1) shows its students.
    void Combo1_Click(int index);
    // Opens the date picker for the identity date (0) or the birth date (1).
    void Command5_Click(int index);

protected:
    void openGridQuery() override;
    QString keyTakenMessage(bool adding) override;
    void writeExtraFields(bool adding) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeEntryFields();
    void matchEntryHeights();
    // Fills the class (0) or section (1) box from `listSql`'s `field` and
    // picks its first item; with nothing to list, the grid is queried as the
    // boxes stand.
    void fillAndPickFirst(
        int index, const QString& listSql, const QVariantList& params, const QString& field);
};
