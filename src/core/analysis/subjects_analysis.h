#pragma once

#include "core/analysis/analysis_common.h"
#include "core/analysis/result_table.h"

#include <QVector>

namespace analysis {

// What the chart of the subjects analysis draws: one data row per subject,
// one data column per counted quantity. Row labels name the subjects, column
// labels the quantities (the legend). A subject's label is on one line.
struct ChartData
{
    QStringList rowLabels;
    QStringList columnLabels;
    QVector<QVector<double>> values; // [row][column]

    int rowCount() const { return int(rowLabels.size()); }
    int columnCount() const { return int(columnLabels.size()); }
    // The chart of a window before any analysis: one point "المادة" / "الضعف" = 100.
    static ChartData empty();
};

// The choices of the second tab.
struct SubjectsChoice
{
    QString s_class;
    std::optional<QString> section; // no value for every section
    bool aggregate = false; // weak and excelling counts, else a count per grade
    QStringList weakLevels; // the grades of the weakness choice (aggregate only)
    QStringList excelLevels; // the grades of the excellence choice (aggregate only)
    QStringList subjects; // the class's subjects, in list order
};

// The scale one stage counts on: the stored words counted one by one in the
// per-grade layout (low to high) with their column headers.
struct SubjectsScale
{
    QStringList grades;
    QStringList headers;
};

struct SubjectsResult
{
    SubjectsChoice choice;
    // Serial, subject, the students counted, then a count and a share for
    // each grade (GradeCount, GradeShare) or for the weakness and the
    // excellence choice (WeakCount, WeakShare, ExcelCount, ExcelShare).
    ResultTable table;
    QString title; // two lines: above the grid and the chart, title of the subjects report
    QString titleOneLine; // title of the chart report

    // What the chart draws: a row per subject, a column per count (never the
    // shares), labelled by the grade word or by "الضعف" and "التفوق".
    ChartData chart() const;
};

class SubjectsAnalysis
{
public:
    // Checks the choices and counts the grades per subject; a missing choice
    // or a class without students stops it with common::Error carrying the
    // message to show. The view right is the caller's to check first.
    static SubjectsResult run(
        db::Session& session, const SubjectsChoice& choice, const common::Progress& progress = {});

    // The same counts on any scale.
    static SubjectsResult count(db::Session& session, const SubjectsChoice& choice,
        const SubjectsScale& scale, const common::Progress& progress = {});

    // The title with `lineBreak` between the period and the rest.
    static QString title(
        const QString& periodLine, const SubjectsChoice& choice, const QString& lineBreak);

    // The choices of the weakness and the excellence boxes, in list order:
    // the grades each counts.
    static QList<QStringList> weakChoices();
    static QList<QStringList> excelChoices();
    // The intermediate and secondary grade scale.
    static const SubjectsScale& gradeScale();
};

} // namespace analysis
