/*
 * Builds the primary period results window on top of ResultsImportWindow: four periods and three
 * student boxes, laid out as a form. The student boxes have no list, so each one shows only its
 * load address. Eleven subject and level slots load addresses that alternate between the notice's
 * two halves, worked out by subjectAtLoad and levelAtLoad. finishLayout runs last, after every box
 * exists.
 */
#include "gui/import/primary_results_import_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>

namespace imports {

namespace {

// Four periods; the base window loads the first one as the period box's text.
const QStringList kPrimaryPeriods { QStringLiteral("الفترة الأولى"),
    QStringLiteral("الفترة الثانية"), QStringLiteral("الفترة الثالثة"),
    QStringLiteral("الفترة الرابعة") };

const QString kPrimaryInstructions = QStringLiteral(
    "للحصول على مستند إكسل : ادخل على نظام نور بحساب المدير ثم التقارير ثم تقارير الطلاب ثم إشعار "
    "بنتيجة طالب  ثم حدد الفترة  ثم حدد الصف ( الأول الابتدائي ) ثم حدد الفصل ( 1 )  ثم اسم "
    "الطالب ( اختر الكل ) ثم عرض ثم تصدير إكسل  (كرر العملية على الصف الأول الفصل ( 2 ) .... ثم "
    "كرر  الصف الثاني و الثالث حتى الصف السادس)");

// The notice lists its subjects in two halves: name in Z and level in U on
// rows 30 to 35, name in G and level in E on rows 30 to 34.
QString subjectAtLoad(int slot)
{
    // Odd slots go to the Z half and even slots to the G half; integer division gives the row. For
    // example, slot 1 gives Z30, slot 2 gives G30, slot 3 gives Z31, slot 10 gives G34 and slot 11
    // gives Z35.
    return slot % 2 ? QStringLiteral("Z%1").arg(30 + slot / 2)
                    : QStringLiteral("G%1").arg(29 + slot / 2);
}
QString levelAtLoad(int slot)
{
    // Uses the same rows as subjectAtLoad, so each slot's level cell sits on its subject's row
    // (slot 4 gives E31 beside G31).
    return slot % 2 ? QStringLiteral("U%1").arg(30 + slot / 2)
                    : QStringLiteral("E%1").arg(29 + slot / 2);
}

} // namespace

PrimaryResultsImportWindow::PrimaryResultsImportWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ResultsImportWindow(session, windows, app::SchoolStage::Primary,
        QStringLiteral("استيراد نتائج الطلاب من مستند إكسل ( ابتدائي )"), kPrimaryPeriods,
        kPrimaryInstructions, parent)
{
    using Layout = imports::ResultsLayout;
    struct StudentBox
    {
        QString caption;
        QString text;
    };
    // In the order of Layout::PrimaryStudentCell.
    const StudentBox studentBoxes[Layout::PrimaryStudentCellCount] = {
        { QStringLiteral("اسم الطالب"), QStringLiteral("W12") },
        { QStringLiteral("الصف"), QStringLiteral("AA17") },
        { QStringLiteral("الفصل"), QStringLiteral("AA22") },
    };
    auto* students = new QFormLayout;
    for (int i = 0; i < Layout::PrimaryStudentCellCount; ++i) {
        // With an empty list the box shows only its load text. For the primary stage,
        // resultsLayout passes all three boxes on as student cells in index order.
        QComboBox* box
            = addressBox(QStringLiteral("studentCellBoxes_%1").arg(i), {}, studentBoxes[i].text);
        box->setFixedWidth(90);
        studentCellBoxes << box;
        students->addRow(new QLabel(studentBoxes[i].caption), box);
    }

    const QStringList off { kSwitchedOff };
    // Eleven slots: six odd ones on rows 30 to 35 and five even ones on rows 30 to 34.
    for (int slot = 1; slot <= 11; ++slot) {
        subjectCellBoxes << addressBox(
            QStringLiteral("subjectCellBoxes_%1").arg(slot - 1), off, subjectAtLoad(slot));
        gradeCellBoxes << addressBox(QStringLiteral("gradeCellBoxes_%1").arg(slot - 1),
            slot == 2 ? QStringList() : off, levelAtLoad(slot));
    }
    // The primary notice has a level per subject, so the grade boxes are captioned with that word.
    finishLayout(students, resultSlotsGrid(QStringLiteral("المستوى")));
}

} // namespace imports
