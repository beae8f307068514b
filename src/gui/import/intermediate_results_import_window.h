#pragma once

#include "gui/import/results_import_window.h"

namespace imports {

// Import of an intermediate or secondary school's period results: one notice
// of year-work grades per sheet, its student found by identity number.
class IntermediateResultsImportWindow : public ResultsImportWindow
{
    Q_OBJECT
public:
    explicit IntermediateResultsImportWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // The main window presets the cell boxes for the school's stage: the
    // subject and grade boxes of the first slots and the identity and rank
    // boxes of the student; the other boxes keep their texts.
    void applyPresets(QStringList subjectCells, QStringList gradeCells, QStringList studentCells);

private:
    QLabel* overallGradeNote = nullptr;
};

} // namespace imports
