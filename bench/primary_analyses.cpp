// Times the three analyses of a primary school on a large school: 2,000
// students of one class in eight sections, ten subjects each, every level
// present. Prints the time of each analysis over the whole class.

#include "core/analysis/outstanding_students.h"
#include "core/analysis/primary_subjects_analysis.h"
#include "core/analysis/students_by_level.h"
#include "core/app/config.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/db/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The school has one class of 2,000 students, each with a section from 1 to 8 and a result row in
// every one of the ten subjects, so the data holds 22,000 result rows in all.
constexpr int studentCount = 2000;
constexpr int subjectCount = 10;
// Every student row and every result row carries this class, and every analysis below is asked for
// this class.
const QString kClass = QStringLiteral("الرابع الابتدائي");

// Appends the ten subject names to subjects, which the caller hands over empty and later passes to
// each analysis, then writes every student and result inside one transaction. Section 1 + i % 8
// gives 250 students to each section.
void fillSchool(db::Database& database, QStringList& subjects)
{
    for (int s = 0; s < subjectCount; ++s)
        subjects << QStringLiteral("المادة رقم %1").arg(s + 1);
    const QStringList levels { QStringLiteral("غير مجتاز"), QStringLiteral("متمكن"),
        QStringLiteral("متقدم"), QStringLiteral("متفوق") };
    database.begin();
    for (int i = 0; i < studentCount; ++i) {
        const QString id = QString::number(1000000000 + i);
        database.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section, "
                                     "count_momtaz) VALUES (?, ?, ?, ?, '')"),
            { id, QStringLiteral("طالب رقم %1").arg(i), kClass, QString::number(1 + i % 8) });
        // Students whose index divides by 7 (286 of them, from 0 to 1995) get the last level in
        // every subject. Any other student takes levels.at((i + s) % 4): for example, i = 1 gets
        // "متمكن" in subject 0 and "غير مجتاز" in subject 3, so every level appears.
        for (int s = 0; s < subjectCount; ++s) {
            // Every seventh student is outstanding in everything.
            const QString level = i % 7 == 0 ? levels.last() : levels.at((i + s) % 4);
            database.exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                         "subject_grade, s_class) VALUES (?, ?, ?, ?)"),
                { id, subjects.at(s), level, kClass });
        }
    }
    database.commit();
}

// Runs the callable once and returns the wall time in milliseconds. Any result of run is dropped,
// so each lambda passes what it found out through its captures.
template <typename Run> qint64 timed(Run run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.elapsed();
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
    // The database file lives in data_folder, inside the same folder that the Session is given
    // later.
    QDir(dir.path()).mkpath(QStringLiteral("data_folder"));
    app::setSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    QStringList subjects;
    {
        db::Database database;
        database.open(dir.filePath(QStringLiteral("data_folder/vardelio.db")), app::databaseKey(),
            db::Database::Opening::CreatingIfMissing);
        db::schema::createTables(database);
        db::schema::fillDelivered(
            database, { QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("bench") });
        fillSchool(database, subjects);
    }
    db::Session session(dir.path());
    QString error;
    if (!session.start(&error)) {
        std::printf("cannot open the database: %s\n", qPrintable(error));
        return 1;
    }

    // Reused by each analysis that lists students; it holds the row count of the table that
    // analysis returned.
    int listed = 0;
    const qint64 levels = timed([&] {
        listed = int(analysis::StudentsByLevel::run(session,
            { kClass, analysis::kEvery, analysis::kEvery,
                { analysis::Level::NotPassed, analysis::Level::Capable }, subjects })
                         .table.rows.size());
    });
    std::printf("primary analyses of %d students, %d subjects\n", studentCount, subjectCount);
    std::printf("  students by level (all subjects): %lld ms, %d listed\n",
        static_cast<long long>(levels), listed);
    // The same filter with the first subject in place of analysis::kEvery and a single level.
    const qint64 oneSubject = timed([&] {
        listed = int(analysis::StudentsByLevel::run(session,
            { kClass, analysis::kEvery, subjects.first(), { analysis::Level::Capable }, subjects })
                         .table.rows.size());
    });
    std::printf("  students by level (one subject):  %lld ms, %d listed\n",
        static_cast<long long>(oneSubject), listed);
    // This call and the next differ in the flag and the two level lists. Their results are
    // dropped, so only the time is reported.
    const qint64 perLevel = timed([&] {
        analysis::PrimarySubjectsAnalysis::run(
            session, { kClass, analysis::kEvery, false, {}, {}, subjects });
    });
    std::printf("  subjects per level:               %lld ms\n", static_cast<long long>(perLevel));
    const qint64 aggregate = timed([&] {
        analysis::PrimarySubjectsAnalysis::run(session,
            { kClass, analysis::kEvery, true, { analysis::Level::NotPassed },
                { analysis::Level::Outstanding }, subjects });
    });
    std::printf("  subjects aggregate:               %lld ms\n", static_cast<long long>(aggregate));
    const qint64 outstanding = timed([&] {
        listed = int(
            analysis::OutstandingStudents::run(session, { kClass, analysis::kEvery, subjectCount })
                .table.rows.size());
    });
    std::printf("  outstanding students:             %lld ms, %d listed\n",
        static_cast<long long>(outstanding), listed);
    // Always exits with 0: the figures are printed and no count is checked.
    return 0;
}
