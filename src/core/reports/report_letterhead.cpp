#include "core/reports/report_letterhead.h"

#include "core/common/one_line.h"
#include "core/platform/docx/document.h"
#include "core/platform/docx/text_measure.h"

#include <QImageReader>

namespace reports {

using namespace platform::docx;

namespace {

constexpr int kLines = 5;
constexpr int kArabicColumn = 0;
constexpr int kLogoColumn = 1;
constexpr int kEnglishColumn = 2;
constexpr double kLogoMargin = 10; // points beside the logo in its column
// A width no letterhead line is broken in: each is one line.
constexpr double kUnbroken = 1e6;

// The middle column takes the logo's width plus its margin; the outer columns
// give or take half the difference each, so the table keeps its width.
void fitLogoColumn(Table& table, const app::SchoolSettings& settings)
{
    const std::optional<double> logoWidth = settings.logoWidth.points();
    if (!logoWidth)
        return;
    const double middle = *logoWidth + kLogoMargin;
    const double shift = (table.columnWidth(kLogoColumn) - middle) / 2;
    table.setColumnWidth(kArabicColumn, table.columnWidth(kArabicColumn) + shift);
    table.setColumnWidth(kLogoColumn, middle);
    table.setColumnWidth(kEnglishColumn, table.columnWidth(kEnglishColumn) + shift);
}

void fillLines(Table& table, int column,
    const std::array<app::LetterheadLine, app::kLetterheadLines>& lines, bool latin)
{
    for (int row = 0; row < kLines; ++row) {
        const app::LetterheadLine& line = lines[size_t(row)];
        const QString text = common::printedOnOneLine(line.text.value_or(QString()));
        // An unused line leaves its cell untouched, font included.
        if (text.isEmpty())
            continue;
        const double size = line.font.size.points().value_or(0);
        const Font font
            = latin ? Font::latin(line.font.face, size) : Font::complex(line.font.face, size);
        table.cell(row, column).setText(text, font);
    }
}

void fillThirdColumn(Table& table, const app::SchoolSettings& settings)
{
    const std::optional<app::ThirdColumn> third = settings.thirdColumn.named();
    if (third == app::ThirdColumn::EnglishLines) {
        fillLines(table, kEnglishColumn, settings.englishLines, true);
    } else if (third == app::ThirdColumn::ReferenceLabels) {
        const QStringList labels { kNumberLabel, kDateLabel, kAttachmentsLabel };
        for (int row = 0; row < labels.size(); ++row)
            table.cell(row, kEnglishColumn)
                .setText(labels.at(row), Font::complex(QStringLiteral("Arial"), 11));
    }
    // Any other value leaves the column empty.
}

void insertLogo(Table& table, const app::SchoolSettings& settings)
{
    if (settings.logoFile.isEmpty())
        return;
    Cell cell = table.cell(0, kLogoColumn);
    std::optional<Picture> logo = cell.addPictureFile(settings.logoFile);
    if (!logo)
        return; // no logo chosen yet, or not a picture: the column stays empty
    if (const std::optional<double> height = settings.logoHeight.points())
        logo->setHeight(*height);
    if (const std::optional<double> width = settings.logoWidth.points())
        logo->setWidth(*width);
    cell.setAlignment(Align::Centre);
}

} // namespace

double reportLetterhead(Document& document, const app::SchoolSettings& settings)
{
    Table table = document.addTable(kLines, 3);
    fitLogoColumn(table, settings);
    fillLines(table, kArabicColumn, settings.arabicLines, false);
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

std::optional<double> reportLetterheadHeight(const app::SchoolSettings& settings)
{
    if (!canMeasureText())
        return std::nullopt;
    TextMeasure measure;
    const Document blank;
    const Font inherited = blank.defaultFont();
    const QString bodyFace = settings.bodyFont.face.trimmed().isEmpty()
        ? inherited.complexName
        : settings.bodyFont.face.trimmed();
    const double bodySize = settings.bodyFont.size.points().value_or(inherited.complexSize);
    // A cell's lines, each in its own font; what a line leaves unset it
    // inherits from the body font.
    const auto linesHeight
        = [&](const std::array<app::LetterheadLine, app::kLetterheadLines>& lines) {
              double height = 0;
              for (const app::LetterheadLine& line : lines) {
                  const QString text = common::printedOnOneLine(line.text.value_or(QString()));
                  if (text.isEmpty())
                      continue;
                  const QString face = line.font.face.trimmed();
                  for (const double lineHeight :
                      measure.lineHeights(text, face.isEmpty() ? bodyFace : face,
                          line.font.size.points().value_or(bodySize), kUnbroken))
                      height += lineHeight;
              }
              return height;
          };
    // The rows a column's merge covers keep an empty line each, in the
    // inherited Latin font.
    double height = kLines * measure.lineHeight(inherited.name, inherited.size);
    height = std::max(height, linesHeight(settings.arabicLines));
    const std::optional<app::ThirdColumn> third = settings.thirdColumn.named();
    if (third == app::ThirdColumn::EnglishLines)
        height = std::max(height, linesHeight(settings.englishLines));
    else if (third == app::ThirdColumn::ReferenceLabels)
        height = std::max(height,
            3 * measure.lineHeights(kNumberLabel, QStringLiteral("Arial"), 11, kUnbroken).value(0));
    if (!settings.logoFile.isEmpty()) {
        // A picture's natural size is taken at 96 dots per inch.
        const QSize pixels = QImageReader(settings.logoFile).size();
        const double logo
            = settings.logoHeight.points().value_or(pixels.isValid() ? pixels.height() * 0.75 : 0);
        height = std::max(height, logo + measure.lineHeight(bodyFace, bodySize) / 3);
    }
    return height;
}

} // namespace reports
