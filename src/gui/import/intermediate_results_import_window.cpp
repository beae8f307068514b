/*
 * Builds the period results window for intermediate and secondary schools on top of
 * ResultsImportWindow. The base receives the stage, the caption, the eight periods and the
 * instructions, and this constructor adds the stage's own boxes: four student boxes in a grid with
 * a note under them, and sixteen subject and grade slots. Each slot's list offers switch-off, the
 * intermediate notice's cell and the secondary notice's cell. finishLayout runs last because it
 * lays out the boxes made before it. Later, applyPresets lets the main window overwrite the box
 * texts by index.
 */
#include "gui/import/intermediate_results_import_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace imports {

namespace {

// Eight periods; the base window offers them in its period box and loads the first one as its
// text.
const QStringList kIntermediatePeriods { QStringLiteral("الفصل الدراسي الأول الفترة الأولى"),
    QStringLiteral("الفصل الدراسي الأول الفترة الثانية"),
    QStringLiteral("الفصل الدراسي الأول الفترة الثالثة"), QStringLiteral("الفصل الدراسي الأول"),
    QStringLiteral("الفصل الدراسي الثاني الفترة الأولى"),
    QStringLiteral("الفصل الدراسي الثاني الفترة الثانية"),
    QStringLiteral("الفصل الدراسي الثاني الفترة الثالثة"), QStringLiteral("الفصل الدراسي الثاني") };

// Shown as the blue instructions note under the document step.
const QString kIntermediateInstructions = QStringLiteral(
    "للحصول على مستند إكسل : ادخل على نظام نور بحساب المدير ثم التقارير ثم تقارير الدرجات ثم إشعار "
    "درجات أعمال السنة  ثم حدد الفصل الدراسي ثم حدد الصف ( الأول متوسط ) ثم حدد الفصل ( اختر الكل "
    ") ثم حدد فتر ادخال الدرجات ثم اسم الطالب ( اختر الكل ) ثم عرض ثم تصدير إكسل  (كرر العملية على "
    "الصف الثاني و الثالث متوسط )");

// Slot k (from 1): the intermediate notice has subjects in AO and grades in
// U on rows 37 to 49 (slots 1 to 13); the secondary notice in AP and V on
// rows 34 to 48 (slots 1 to 15).
QStringList slotList(int slot, const char* intermediateColumn, const char* secondaryColumn)
{
    // Switch-off always comes first, so index 1 holds the intermediate cell whenever slot is at
    // most 13. For example, slot 1 gives {NO, AO37, AP34}, slot 14 gives {NO, AP47}, and slot 16
    // gives {NO} only.
    QStringList list { kSwitchedOff };
    if (slot <= 13)
        list << QString::fromLatin1(intermediateColumn) + QString::number(36 + slot);
    if (slot <= 15)
        list << QString::fromLatin1(secondaryColumn) + QString::number(33 + slot);
    return list;
}

} // namespace

IntermediateResultsImportWindow::IntermediateResultsImportWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ResultsImportWindow(session, windows, app::SchoolStage::Intermediate,
        QStringLiteral("استيراد نتائج الطلاب من مستند إكسل ( متوسط - ثانوي )"),
        kIntermediatePeriods, kIntermediateInstructions, parent)
{
    using Layout = imports::ResultsLayout;
    // One row of the student grid: its caption, the address loaded as its text, and the addresses
    // its list offers.
    struct StudentBox
    {
        QString caption;
        QString text;
        QStringList list;
    };
    // In the order of Layout::RankedStudentCell.
    const StudentBox studentBoxes[Layout::RankedStudentCellCount] = {
        { QStringLiteral("رقم هوية الطالب"), QStringLiteral("P32"),
            { QStringLiteral("P32"), QStringLiteral("Q29") } },
        { QStringLiteral("ترتيبه على الصف"), QStringLiteral("F52"), { QStringLiteral("F52") } },
        { QStringLiteral("ترتيبه على الفصل"), QStringLiteral("F53"), { QStringLiteral("F53") } },
        { QStringLiteral("التقدير العام"), kSwitchedOff, { kSwitchedOff, QStringLiteral("AM54") } },
    };
    // Captions go in column 0 and boxes in column 1, one row per student cell.
    auto* students = new QGridLayout;
    // The append order sets each box's index, and resultsLayout reads the boxes by that index,
    // taking OverallGradeCell aside for this stage.
    for (int i = 0; i < Layout::RankedStudentCellCount; ++i) {
        QComboBox* box = addressBox(QStringLiteral("studentCellBoxes_%1").arg(i),
            studentBoxes[i].list, studentBoxes[i].text);
        box->setFixedWidth(90);
        studentCellBoxes << box;
        students->addWidget(new QLabel(studentBoxes[i].caption), i, 0);
        students->addWidget(box, i, 1);
    }
    // This note is placed on the row after the last box and spans both columns.
    overallGradeNote = new QLabel(
        QStringLiteral("التقدير العام  : يستخدم لنتيجة نهاية الفصل الأول  أو نهاية الفصل الثاني"));
    overallGradeNote->setWordWrap(true);
    overallGradeNote->setMaximumWidth(220);
    overallGradeNote->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    students->addWidget(overallGradeNote, Layout::RankedStudentCellCount, 0, 1, 2);

    // Sixteen slots cover the intermediate notice's 13 and the secondary notice's 15. Slot 16's
    // lists hold only switch-off.
    for (int slot = 1; slot <= 16; ++slot) {
        const QStringList subjects = slotList(slot, "AO", "AP");
        const QStringList grades = slotList(slot, "U", "V");
        // Names start at index 0 ("subjectCellBoxes_0") while slots count from 1. Slots 1 to 13
        // load their intermediate cell; the others load switched off, so resultsLayout skips them
        // until the user picks an address.
        subjectCellBoxes << addressBox(QStringLiteral("subjectCellBoxes_%1").arg(slot - 1),
            subjects, slot <= 13 ? subjects.at(1) : kSwitchedOff);
        gradeCellBoxes << addressBox(QStringLiteral("gradeCellBoxes_%1").arg(slot - 1), grades,
            slot <= 13 ? grades.at(1) : kSwitchedOff);
    }
    // The grade caption here differs from the one in the primary window.
    finishLayout(students, resultSlotsGrid(QStringLiteral("التقدير")));
}

// Copies texts into boxes by index, up to the shorter of each list and its boxes. Extra presets
// are dropped, boxes past the end of a list keep their texts, and empty lists change nothing.
void IntermediateResultsImportWindow::applyPresets(
    QStringList subjectCells, QStringList gradeCells, QStringList studentCells)
{
    for (int i = 0; i < subjectCells.size() && i < subjectCellBoxes.size(); ++i)
        subjectCellBoxes[i]->setEditText(subjectCells.at(i));
    for (int i = 0; i < gradeCells.size() && i < gradeCellBoxes.size(); ++i)
        gradeCellBoxes[i]->setEditText(gradeCells.at(i));
    // Presets reach the identity and rank boxes only; the overall-grade box
    // keeps its text.
    for (int i = 0; i < studentCells.size() && i < imports::ResultsLayout::OverallGradeCell; ++i)
        studentCellBoxes[i]->setEditText(studentCells.at(i));
}

} // namespace imports
