#pragma once

// The follow-up sheet a teacher fills by hand: a heading with the subject,
// class and section, and one table with a row per student (ordinal and name)
// followed by empty cells grouped in named sections.

#include "core/common/progress.h"
#include "core/platform/docx/document.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace services {

// A group of columns of the sheet under one header.
struct FollowUpSection
{
    QString name;
    int cells = 0;
};

struct FollowUpLayout
{
    QList<FollowUpSection> sections;
    double fontSize = 8; // points, for the whole sheet
    platform::docx::Orientation orientation = platform::docx::Orientation::Portrait;
    QString subject;
    QString className;
    QString section;
};

// The least width of a box, in points (3.2 mm). A teacher's mark, a digit or a
// tick written within a row of the sheet (its rows print some 5 mm high), is
// about 2 to 2.5 mm wide, some 3 mm with the pen's line; the box's own lines
// take the rest. A one-box heading turned to run up its box at the least
// legible size (6 points of Arial, 6.7 points high) fits between margins of
// a point.
constexpr double kLeastBoxWidth = 9;

// The width of each box of the layout's sheet, in points: the boxes share
// three quarters of the page's text width.
double followUpBoxWidth(const FollowUpLayout& layout);

// The most boxes a sheet on paper of the orientation holds, each at least
// kLeastBoxWidth wide.
int mostFollowUpBoxes(platform::docx::Orientation orientation);

// What to tell the teacher when the layout's boxes are too narrow to write
// in: how many there are, how many the paper holds, and what to change;
// empty when they are wide enough.
QString narrowBoxesMessage(const FollowUpLayout& layout);

// The sheet's header shading, light grey.
inline const QColor kFollowUpHeaderShading(230, 230, 230);

// The heading line above the table: the subject, class and section each on
// one line (common::printedOnOneLine), as the wizard's boxes show them.
QString followUpHeading(const QString& subject, const QString& className, const QString& section);

// Builds the sheet for the students, given in the order of the rows; each
// name goes on one line.
// The heading row (the ordinal, the name and the sections' names) is repeated
// at the top of every page.
// `progress` counts the student rows as they are written. Throws common::Error
// when the layout has no section, a section without cells, or boxes too
// narrow to write in (narrowBoxesMessage).
platform::docx::Document buildFollowUpSheet(const FollowUpLayout& layout,
    const QStringList& students, const common::Progress& progress = {});

} // namespace services
