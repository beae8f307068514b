#include "import/intermediate_results_import_window.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QStringList kPeriods { QStringLiteral("الفصل الدراسي الأول الفترة الأولى"),
    QStringLiteral("الفصل الدراسي الأول الفترة الثانية"),
    QStringLiteral("الفصل الدراسي الأول الفترة الثالثة"), QStringLiteral("الفصل الدراسي الأول"),
    QStringLiteral("الفصل الدراسي الثاني الفترة الأولى"),
    QStringLiteral("الفصل الدراسي الثاني الفترة الثانية"),
    QStringLiteral("الفصل الدراسي الثاني الفترة الثالثة"), QStringLiteral("الفصل الدراسي الثاني") };

const QString kInstructions = QStringLiteral(
    "للحصول على مستند إكسل : ادخل على نظام نور بحساب المدير ثم التقارير ثم تقارير الدرجات ثم إشعار "
    "درجات أعمال السنة  ثم حدد الفصل الدراسي ثم حدد الصف ( الأول متوسط ) ثم حدد الفصل ( اختر الكل "
    ") ثم حدد فتر ادخال الدرجات ثم اسم الطالب ( اختر الكل ) ثم عرض ثم تصدير إكسل  (كرر العملية على "
    "الصف الثاني و الثالث متوسط )");

// Slot k (from 1): the intermediate notice has subjects in AO and grades in
// U on rows 37 to 49 (slots 1 to 13); the secondary notice in AP and V on
// rows 34 to 48 (slots 1 to 15).
QStringList slotList(int slot, const char* intermediateColumn, const char* secondaryColumn)
{
    QStringList list { imports::kOff };
    if (slot <= 13)
        list << QString::fromLatin1(intermediateColumn) + QString::number(36 + slot);
    if (slot <= 15)
        list << QString::fromLatin1(secondaryColumn) + QString::number(33 + slot);
    return list;
}

} // namespace

IntermediateResultsImportWindow::IntermediateResultsImportWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ResultsImportWindow(session, windows, imports::ResultsLayout::Stage::IntermediateSecondary,
        QStringLiteral("استيراد نتائج الطلاب من مستند إكسل ( متوسط - ثانوي )"), kPeriods,
        kInstructions, parent)
{
    struct StudentBox
    {
        QString caption;
        QString text;
        QStringList list;
    };
    const StudentBox studentBoxes[4] = {
        { QStringLiteral("رقم هوية الطالب"), QStringLiteral("P32"),
            { QStringLiteral("P32"), QStringLiteral("Q29") } },
        { QStringLiteral("ترتيبه على الصف"), QStringLiteral("F52"), { QStringLiteral("F52") } },
        { QStringLiteral("ترتيبه على الفصل"), QStringLiteral("F53"), { QStringLiteral("F53") } },
        { QStringLiteral("التقدير العام"), imports::kOff,
            { imports::kOff, QStringLiteral("AM54") } },
    };
    auto* students = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        Combo3 << addressBox(
            QStringLiteral("Combo3_%1").arg(i), studentBoxes[i].list, studentBoxes[i].text);
        Combo3[i]->setFixedWidth(90);
        students->addWidget(new QLabel(studentBoxes[i].caption), i, 0);
        students->addWidget(Combo3[i], i, 1);
    }
    overallGradeNote = new QLabel(
        QStringLiteral("التقدير العام  : يستخدم لنتيجة نهاية الفصل الأول  أو نهاية الفصل الثاني"));
    overallGradeNote->setWordWrap(true);
    overallGradeNote->setMaximumWidth(220);
    overallGradeNote->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    students->addWidget(overallGradeNote, 4, 0, 1, 2);

    for (int slot = 1; slot <= 16; ++slot) {
        const QStringList subjects = slotList(slot, "AO", "AP");
        const QStringList grades = slotList(slot, "U", "V");
        Combo1 << addressBox(QStringLiteral("Combo1_%1").arg(slot - 1), subjects,
            slot <= 13 ? subjects.at(1) : imports::kOff);
        Combo2 << addressBox(QStringLiteral("Combo2_%1").arg(slot - 1), grades,
            slot <= 13 ? grades.at(1) : imports::kOff);
    }
    finishLayout(students, resultSlotsGrid(QStringLiteral("التقدير")));
}

void IntermediateResultsImportWindow::applyPresets(QStringList combo1, QStringList combo2, QStringList combo3)
{
    for (int i = 0; i < combo1.size() && i < Combo1.size(); ++i)
        Combo1[i]->setEditText(combo1.at(i));
    for (int i = 0; i < combo2.size() && i < Combo2.size(); ++i)
        Combo2[i]->setEditText(combo2.at(i));
    for (int i = 0; i < combo3.size() && i < 3; ++i)
        Combo3[i]->setEditText(combo3.at(i));
}
