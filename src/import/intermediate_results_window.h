#pragma once

#include "import/period_results_window.h"

// Import of an intermediate or secondary school's period results: one notice
// of year-work grades per sheet, its student found by identity number.
class Form11 : public PeriodResultsWindow
{
    Q_OBJECT
public:
    explicit Form11(db::Session& session, QWidget* parent = nullptr);

    QLabel* overallGradeNote = nullptr;

    // The main window presets the cell boxes for the school's stage: the
    // subject and grade boxes of the first slots and the first three
    // student boxes; the other boxes keep their texts.
    Q_INVOKABLE void applyPresets(QStringList combo1, QStringList combo2, QStringList combo3);
};
