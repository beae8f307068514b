#pragma once
// A small primary school for the analysis tests: a class with two sections and
// three subjects, a student without results who holds a count stored in an
// earlier period, a level with a trailing blank, and a second class with one
// subject that must never show in the first class's analyses.

#include "gui/analysis/primary_analysis_window.h"
#include "support/program_folder.h"

#include <QTest>

namespace testing::primary {

inline const QString kClass = QStringLiteral("الأول الابتدائي");
inline const QString kOtherClass = QStringLiteral("الثاني الابتدائي");
inline const QString kMaths = QStringLiteral("الرياضيات");
inline const QString kScience = QStringLiteral("العلوم");
inline const QString kArabic = QStringLiteral("لغتي");
inline const QString kPeriod = QStringLiteral("الفترة الأولى");
inline const QString kPeriodLine = kPeriod + QStringLiteral(" للعام الدراسي 1446 هـ");

inline const QString kNotPassed = QStringLiteral("غير مجتاز");
inline const QString kCapable = QStringLiteral("متمكن");
inline const QString kAdvanced = QStringLiteral("متقدم");
inline const QString kOutstanding = QStringLiteral("متفوق");

inline void addStudent(const ProgramFolder& folder, const QString& id, const QString& name,
    const QString& s_class, const QString& section, const QString& countMomtaz = QString())
{
    folder.exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section, "
                               "count_momtaz) VALUES (?, ?, ?, ?, ?)"),
        { id, name, s_class, section, countMomtaz });
}

// Levels in the order maths, science, Arabic.
inline void addResults(const ProgramFolder& folder, const QString& id, const QString& s_class,
    const QStringList& levels)
{
    const QStringList subjects { kMaths, kScience, kArabic };
    for (int i = 0; i < levels.size(); ++i)
        folder.exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                   "subject_grade, s_class) VALUES (?, ?, ?, ?)"),
            { id, subjects.at(i), levels.at(i), s_class });
}

inline void buildSchool(const ProgramFolder& folder)
{
    folder.exec(QStringLiteral("UPDATE optionform SET fatra = ?, school_year = ?, boy_girl = ?, "
                               "marhala = ?"),
        { kPeriod, QStringLiteral("1446 هـ"), QStringLiteral("بنين"), QStringLiteral("ابتدائي") });
    // Section "أ"; the third student has no results this period but a count
    // of 3 left from an earlier one.
    addStudent(folder, "1001", QStringLiteral("حسن علي"), kClass, QStringLiteral("أ"));
    addStudent(folder, "1002", QStringLiteral("بدر سالم"), kClass, QStringLiteral("أ"));
    addStudent(folder, "1003", QStringLiteral("خالد فهد"), kClass, QStringLiteral("أ"), "3");
    // Section "ب".
    addStudent(folder, "1004", QStringLiteral("سعد ناصر"), kClass, QStringLiteral("ب"));
    addStudent(folder, "1005", QStringLiteral("عمر يوسف"), kClass, QStringLiteral("ب"));
    addStudent(folder, "1006", QStringLiteral("باسل خالد"), kClass, QStringLiteral("ب"));
    addStudent(folder, "2001", QStringLiteral("فيصل حمد"), kOtherClass, QStringLiteral("أ"));

    addResults(folder, "1001", kClass, { kOutstanding, kOutstanding, kOutstanding });
    addResults(folder, "1002", kClass, { kNotPassed, kCapable, kOutstanding });
    // The maths level carries a trailing blank: it is no level word.
    addResults(folder, "1004", kClass, { kOutstanding + ' ', kOutstanding, kOutstanding });
    addResults(folder, "1005", kClass, { kAdvanced, kOutstanding, kNotPassed });
    addResults(folder, "1006", kClass, { kOutstanding, kOutstanding, kOutstanding });
    addResults(folder, "2001", kOtherClass, { kOutstanding });
}

// The class's subjects as the subject box lists them (Arabic order).
inline QStringList classSubjects()
{
    return { kMaths, kScience, kArabic };
}

// Loads the window afresh over the school and shows it at the size of a
// school laptop's screen.
inline analysis::PrimaryAnalysisWindow* showPrimaryWindow(AppSession& session)
{
    auto* form = session.windows().load<analysis::PrimaryAnalysisWindow>();
    if (!form)
        return nullptr;
    form->resize(1366, 768);
    form->show();
    return QTest::qWaitForWindowExposed(form) ? form : nullptr;
}

} // namespace testing::primary
