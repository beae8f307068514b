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

// The sheet's header shading, light grey.
inline const QColor kFollowUpHeaderShading(230, 230, 230);

// The heading line above the table: the subject, class and section each on
// one line (common::printedOnOneLine), as the wizard's boxes show them.
QString followUpHeading(const QString& subject, const QString& className, const QString& section);

// Builds the sheet for the students, given in the order of the rows; each
// name goes on one line.
// `progress` counts the student rows as they are written. Throws common::Error
// when the layout has no section or a section without cells.
platform::docx::Document buildFollowUpSheet(const FollowUpLayout& layout,
    const QStringList& students, const common::Progress& progress = {});

} // namespace services
