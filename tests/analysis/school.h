#pragma once
// A small school for the analysis tests: one class with two sections and three
// subjects, a student without results, a grade with a trailing blank, two
// students tied in class rank, and a second class that must never show.

#include "core/db/database.h"
#include "gui/analysis/analysis_window.h"
#include "support/program_folder.h"

#include <QTest>

namespace testing {

inline const QString kClass = QStringLiteral("الأول متوسط");
inline const QString kOtherClass = QStringLiteral("الثاني متوسط");
inline const QString kMaths = QStringLiteral("الرياضيات");
inline const QString kScience = QStringLiteral("العلوم");
inline const QString kArabic = QStringLiteral("اللغة العربية");
inline const QString kPeriod = QStringLiteral("الفترة الأولى");

inline void addStudent(const ProgramFolder& folder, const QString& id, const QString& name,
    const QString& s_class, const QString& section, const QVariant& orderClass = 0,
    const QVariant& orderSection = 0)
{
    folder.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section, "
                               "order_class, Order_Section, count_daeef, count_makpol, "
                               "count_jaeed, count_jaeedjedan, count_momtaz) "
                               "VALUES (?, ?, ?, ?, ?, ?, '', '', '', '', '')"),
        { id, name, s_class, section, orderClass, orderSection });
}

// Grades in the order maths, science, Arabic; ranks and overall grade as the
// results import writes them (text, the same on every row of the student).
inline void addResults(const ProgramFolder& folder, const QString& id, const QString& s_class,
    const QStringList& grades, const QString& orderClass, const QString& orderSection,
    const QString& overall)
{
    const QStringList subjects { kMaths, kScience, kArabic };
    for (int i = 0; i < grades.size(); ++i)
        folder.exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                   "subject_grade, s_class, order_class, Order_Section, "
                                   "takder_aam) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { id, subjects.at(i), grades.at(i), s_class, orderClass, orderSection, overall });
}

// In the transaction `database` holds open: the first period of 1446, and a
// class of `count` students of `s_class` named "طالب رقم 1" onwards, their
// ids counting from `firstId`, in sections أ and ب by turns.
inline void addNumberedClass(db::Database& database, const QString& s_class, int firstId, int count)
{
    database.exec(QStringLiteral("UPDATE optionform SET fatra = ?, school_year = ?"),
        { kPeriod, QStringLiteral("1446 هـ") });
    for (int i = 0; i < count; ++i)
        database.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                     "VALUES (?, ?, ?, ?)"),
            { QString::number(firstId + i), QStringLiteral("طالب رقم %1").arg(i + 1), s_class,
                i % 2 ? QStringLiteral("ب") : QStringLiteral("أ") });
}

inline void buildSchool(const ProgramFolder& folder)
{
    folder.exec(QStringLiteral("UPDATE optionform SET fatra = ?, school_year = ?"),
        { kPeriod, QStringLiteral("1446 هـ") });
    // Section "أ": three students, one of them without results this period.
    addStudent(
        folder, QStringLiteral("1001"), QStringLiteral("أحمد علي"), kClass, QStringLiteral("أ"));
    addStudent(
        folder, QStringLiteral("1002"), QStringLiteral("بدر سالم"), kClass, QStringLiteral("أ"));
    addStudent(
        folder, QStringLiteral("1003"), QStringLiteral("خالد فهد"), kClass, QStringLiteral("أ"));
    // Section "ب".
    addStudent(
        folder, QStringLiteral("1004"), QStringLiteral("سعد ناصر"), kClass, QStringLiteral("ب"));
    addStudent(
        folder, QStringLiteral("1005"), QStringLiteral("عمر يوسف"), kClass, QStringLiteral("ب"));
    addStudent(folder, QStringLiteral("2001"), QStringLiteral("فيصل حمد"), kOtherClass,
        QStringLiteral("أ"));

    addResults(folder, QStringLiteral("1001"), kClass,
        { QStringLiteral("ضعيف"), QStringLiteral("مقبول"), QStringLiteral("ممتاز") },
        QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("جيد"));
    addResults(folder, QStringLiteral("1002"), kClass,
        { QStringLiteral("ممتاز"), QStringLiteral("ممتاز"), QStringLiteral("جيد جداً") },
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("ممتاز"));
    // The maths grade carries a trailing blank: it is no grade word.
    addResults(folder, QStringLiteral("1004"), kClass,
        { QStringLiteral("ضعيف "), QStringLiteral("ضعيف"), QStringLiteral("جيد") },
        QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("مقبول"));
    addResults(folder, QStringLiteral("1005"), kClass,
        { QStringLiteral("جيد"), QStringLiteral("جيد جداً"), QStringLiteral("مقبول") },
        QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("جيد جداً"));
    addResults(folder, QStringLiteral("2001"), kOtherClass, { QStringLiteral("ضعيف") },
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("ضعيف"));
}

// The class's subjects as the subject box lists them (Arabic order).
inline QStringList classSubjects()
{
    return { kMaths, kScience, kArabic };
}

// Loads the analysis window afresh over the school and shows it at the size
// of a school laptop's screen.
inline analysis::AnalysisWindow* showAnalysisWindow(AppSession& session)
{
    auto* form = session.windows().load<analysis::AnalysisWindow>();
    if (!form)
        return nullptr;
    form->resize(1366, 768);
    form->show();
    return QTest::qWaitForWindowExposed(form) ? form : nullptr;
}

} // namespace testing
