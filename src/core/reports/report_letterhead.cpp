#include "core/reports/report_letterhead.h"

#include "core/platform/docx/document.h"

namespace reports {

using namespace platform::docx;

namespace {

constexpr int kLines = 5;
constexpr int kArabicColumn = 0;
constexpr int kLogoColumn = 1;
constexpr int kEnglishColumn = 2;
constexpr double kLogoMargin = 10; // points beside the logo in its column

// The middle column takes the logo's width plus its margin; the outer columns
// give or take half the difference each, so the table keeps its width.
void fitLogoColumn(Table& table, const ReportSettings& settings)
{
    const std::optional<double> logoWidth = pointsValue(settings.logoWidth);
    if (!logoWidth)
        return;
    const double middle = *logoWidth + kLogoMargin;
    const double shift = (table.columnWidth(kLogoColumn) - middle) / 2;
    table.setColumnWidth(kArabicColumn, table.columnWidth(kArabicColumn) + shift);
    table.setColumnWidth(kLogoColumn, middle);
    table.setColumnWidth(kEnglishColumn, table.columnWidth(kEnglishColumn) + shift);
}

void fillLines(Table& table, int column, const std::array<HeaderLine, 5>& lines, bool latin)
{
    for (int row = 0; row < kLines; ++row) {
        const HeaderLine& line = lines[size_t(row)];
        // An unused line leaves its cell untouched, font included.
        if (line.text.isEmpty())
            continue;
        const double size = pointsValue(line.size).value_or(0);
        const Font font = latin ? Font::latin(line.font, size) : Font::complex(line.font, size);
        table.cell(row, column).setText(line.text, font);
    }
}

void fillThirdColumn(Table& table, const ReportSettings& settings)
{
    if (settings.showE == QStringLiteral("لا")) {
        fillLines(table, kEnglishColumn, settings.english, true);
    } else if (settings.showE == QStringLiteral("نعم")) {
        const QStringList labels { kNumberLabel, kDateLabel, kAttachmentsLabel };
        for (int row = 0; row < labels.size(); ++row)
            table.cell(row, kEnglishColumn)
                .setText(labels.at(row), Font::complex(QStringLiteral("Arial"), 11));
    }
    // Any other value leaves the column empty.
}

void insertLogo(Table& table, const ReportSettings& settings)
{
    if (settings.logoPath.isEmpty())
        return;
    Cell cell = table.cell(0, kLogoColumn);
    std::optional<Picture> logo = cell.addPictureFile(settings.logoPath);
    if (!logo)
        return; // no logo chosen yet, or not a picture: the column stays empty
    if (const std::optional<double> height = pointsValue(settings.logoHeight))
        logo->setHeight(*height);
    if (const std::optional<double> width = pointsValue(settings.logoWidth))
        logo->setWidth(*width);
    cell.setAlignment(Align::Centre);
}

} // namespace

double reportLetterhead(Document& document, const ReportSettings& settings)
{
    Table table = document.addTable(kLines, 3);
    fitLogoColumn(table, settings);
    fillLines(table, kArabicColumn, settings.arabic, false);
    fillThirdColumn(table, settings);
    insertLogo(table, settings);
    for (int column = 0; column < 3; ++column)
        table.merge(0, column, kLines - 1, column);

    // With the columns merged only the rule under the letterhead remains.
    for (const Edge edge : { Edge::Top, Edge::Left, Edge::Right, Edge::InsideVertical }) {
        table.setRowBorder(0, edge, Line::None);
        table.setBorder(edge, Line::None);
    }
    return table.width();
}

} // namespace reports
