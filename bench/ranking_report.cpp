// Times the ranking report of a large school as the program makes it: 2,000
// ranked students in the twelve columns of the ranking grid, built into a
// document, its tables fitted to their columns and written to disk, under a
// GUI application as the program runs (QT_QPA_PLATFORM=offscreen without a
// display). Prints the time of each step over a few rounds, and of the same
// report written without the fitting, to set the fitting's cost against.
// Given a file name, it also keeps the fitted document there, so that the
// documents of two versions of the writer can be compared.

#include "core/analysis/ranking.h"
#include "core/reports/analysis_reports.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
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
    QGuiApplication app(argc, argv);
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

    // The program has read the system's fonts for its windows before the user
    // asks for any report.
    QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("سنبراق"));

    // Each round makes the report as the program shows it (built, fitted,
    // written) and as built (written without the fitting), each document
    // gone before the next is made, the two in turn one way and then the
    // other. The first round also reads the report's fonts, as the first
    // report of a run does.
    constexpr int rounds = 6;
    QList<qint64> build, fit, save, unfittedBuild, unfittedSave, fitted, unfitted;
    QElapsedTimer timer;
    int steps = 0;
    const auto makeFitted = [&](bool last) {
        timer.start();
        platform::docx::Document document = reports::rankingReport(
            settings, ranking, title, [&](int value, int) { steps = value; });
        build << timer.restart();
        document.fitTables();
        fit << timer.restart();
        document.save(dir.filePath(QStringLiteral("ranking.docx")));
        save << timer.elapsed();
        fitted << build.last() + fit.last() + save.last();
        if (last && argc > 1)
            document.save(QString::fromLocal8Bit(argv[1]));
    };
    const auto makeUnfitted = [&] {
        timer.start();
        const platform::docx::Document document = reports::rankingReport(settings, ranking, title);
        unfittedBuild << timer.restart();
        document.save(dir.filePath(QStringLiteral("unfitted.docx")));
        unfittedSave << timer.elapsed();
        unfitted << unfittedBuild.last() + unfittedSave.last();
    };
    for (int round = 0; round < rounds; ++round) {
        const bool last = round == rounds - 1;
        if (round % 2 == 0) {
            makeFitted(last);
            makeUnfitted();
        } else {
            makeUnfitted();
            makeFitted(last);
        }
    }

    const auto figures = [](QList<qint64> times) {
        const qint64 first = times.first();
        std::sort(times.begin(), times.end());
        return QStringLiteral("median %1 ms (first %2, least %3, most %4)")
            .arg(times.at(times.size() / 2))
            .arg(first)
            .arg(times.first())
            .arg(times.last())
            .toLocal8Bit();
    };
    std::printf("ranking report of %d students (%d progress steps), %d rounds\n", studentCount,
        steps, rounds);
    std::printf("  build:  %s\n", figures(build).constData());
    std::printf("  fit:    %s\n", figures(fit).constData());
    std::printf("  save:   %s\n", figures(save).constData());
    std::printf("  total:  %s\n", figures(fitted).constData());
    std::printf("without the fitting\n");
    std::printf("  build:  %s\n", figures(unfittedBuild).constData());
    std::printf("  save:   %s\n", figures(unfittedSave).constData());
    std::printf("  total:  %s\n", figures(unfitted).constData());
    return 0;
}
