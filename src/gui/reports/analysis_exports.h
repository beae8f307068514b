#pragma once

// The export buttons of the intermediate and secondary analysis window: each
// checks the print right and that its grid holds rows, reads the grid, title
// and mode the window shows, builds its report while the window's progress
// runs, and shows the document. The window is always given back at the end.

#include "reports/report_grid.h"

#include <QSize>
#include <QString>

class AnalysisWindow;

namespace db {
class Session;
}
namespace analysis {
class FlexGrid;
}

namespace reports {

// The chart is drawn for its report at this size (pixels), the shape of the
// picture it fills (the landscape text width by 350 points), large enough to
// print sharply while its labels stay readable.
inline constexpr QSize kChartPictureSize(1100, 500);

// The file the chart picture is saved to in the program folder.
inline const QString kChartFileName = QStringLiteral("mychart.bmp");

// What a grid shows, header row first.
ReportGrid gridContents(const analysis::FlexGrid& grid);

void exportWeakStudents(AnalysisWindow& window, db::Session& session); // Command4
void exportWeakStudentsDraft(AnalysisWindow& window, db::Session& session); // Command10
void exportSubjects(AnalysisWindow& window, db::Session& session); // Command1
void exportChart(AnalysisWindow& window, db::Session& session); // Command6
void exportRanking(AnalysisWindow& window, db::Session& session); // Command8

} // namespace reports
