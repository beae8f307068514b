// Times the ranking report of a large school: 2,000 ranked students in the
// twelve columns of the ranking grid, built into a document and written to
// disk. Prints the time to build the document and the time to save it.
// Given a file name, it also keeps the document there, so that the documents
// of two versions of the writer can be compared.

#include "core/analysis/ranking.h"
#include "core/reports/analysis_reports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int studentCount = 2000;

// A ranking of the class as the analysis lists it.
analysis::ResultTable rankingResult()
{
    using analysis::Value;
    analysis::ResultTable result = analysis::Ranking::emptyTable();
    // The heading this benchmark has always printed, so that its documents
    // compare with those of earlier versions.
    result.columns.last().heading = QStringLiteral("التقدير العام");
    const QStringList grades { QStringLiteral("ممتاز"), QStringLiteral("جيد جداً"),
        QStringLiteral("جيد"), QStringLiteral("مقبول") };
    for (int i = 1; i <= studentCount; ++i) {
        result.rows << QList<Value> { Value(qint64(i)),
            Value(QStringLiteral("عبدالرحمن بن محمد بن عبدالله آل سعود %1").arg(i)),
            Value(QStringLiteral("الثالث المتوسط")), Value(QString::number(1 + i % 6)),
            Value(qint64(i)), Value(qint64(1 + i / 6)), Value(qint64(i % 2)), Value(qint64(i % 3)),
            Value(qint64(i % 4)), Value(qint64(i % 5)), Value(qint64(i % 7)),
            Value(grades.at(i % grades.size())) };
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("cannot create a temporary folder\n");
        return 1;
    }
    app::SchoolSettings settings;
    settings.bodyFont = { QStringLiteral("Amiri"), app::FontSize(12) };
    settings.thirdColumn = app::ThirdColumn::ReferenceLabels;
    settings.logoWidth = settings.logoHeight = app::Points(80);
    for (auto& line : settings.arabicLines)
        line = { QStringLiteral("وزارة التعليم"), { QStringLiteral("Amiri"), app::FontSize(12) } };
    const analysis::ResultTable ranking = rankingResult();
    const QString title = QStringLiteral("الفترة الأولى للعام الدراسي 1446 هـ\r\nطلاب الصف");

    QElapsedTimer timer;
    timer.start();
    int steps = 0;
    const platform::docx::Document document
        = reports::rankingReport(settings, ranking, title, [&](int value, int) { steps = value; });
    const qint64 buildMs = timer.elapsed();
    timer.restart();
    document.save(dir.filePath(QStringLiteral("ranking.docx")));
    const qint64 saveMs = timer.elapsed();

    std::printf("ranking report of %d students (%d progress steps)\n", studentCount, steps);
    std::printf("  build: %lld ms\n", static_cast<long long>(buildMs));
    std::printf("  save:  %lld ms\n", static_cast<long long>(saveMs));
    std::printf("  total: %lld ms\n", static_cast<long long>(buildMs + saveMs));
    if (argc > 1)
        document.save(QString::fromLocal8Bit(argv[1]));
    return 0;
}
