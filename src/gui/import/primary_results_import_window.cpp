#include "import/primary_results_import_window.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>

namespace {

const QStringList kPeriods { QStringLiteral("الفترة الأولى"), QStringLiteral("الفترة الثانية"),
    QStringLiteral("الفترة الثالثة"), QStringLiteral("الفترة الرابعة") };

const QString kInstructions = QStringLiteral(
    "للحصول على مستند إكسل : ادخل على نظام نور بحساب المدير ثم التقارير ثم تقارير الطلاب ثم إشعار "
    "بنتيجة طالب  ثم حدد الفترة  ثم حدد الصف ( الأول الابتدائي ) ثم حدد الفصل ( 1 )  ثم اسم "
    "الطالب ( اختر الكل ) ثم عرض ثم تصدير إكسل  (كرر العملية على الصف الأول الفصل ( 2 ) .... ثم "
    "كرر  الصف الثاني و الثالث حتى الصف السادس)");

// The notice lists its subjects in two halves: name in Z and level in U on
// rows 30 to 35, name in G and level in E on rows 30 to 34.
QString subjectAtLoad(int slot)
{
    return slot % 2 ? QStringLiteral("Z%1").arg(30 + slot / 2)
                    : QStringLiteral("G%1").arg(29 + slot / 2);
}
QString levelAtLoad(int slot)
{
    return slot % 2 ? QStringLiteral("U%1").arg(30 + slot / 2)
                    : QStringLiteral("E%1").arg(29 + slot / 2);
}

} // namespace

PrimaryResultsImportWindow::PrimaryResultsImportWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ResultsImportWindow(session, windows, imports::ResultsLayout::Stage::Primary,
        QStringLiteral("استيراد نتائج الطلاب من مستند إكسل ( ابتدائي )"), kPeriods, kInstructions,
        parent)
{
    const QString studentCaptions[3]
        = { QStringLiteral("اسم الطالب"), QStringLiteral("الصف"), QStringLiteral("الفصل") };
    const QString studentCells[3]
        = { QStringLiteral("W12"), QStringLiteral("AA17"), QStringLiteral("AA22") };
    auto* students = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        Combo3 << addressBox(QStringLiteral("Combo3_%1").arg(i), {}, studentCells[i]);
        Combo3[i]->setFixedWidth(90);
        students->addRow(new QLabel(studentCaptions[i]), Combo3[i]);
    }

    const QStringList off { imports::kOff };
    for (int slot = 1; slot <= 11; ++slot) {
        Combo1 << addressBox(QStringLiteral("Combo1_%1").arg(slot - 1), off, subjectAtLoad(slot));
        Combo2 << addressBox(QStringLiteral("Combo2_%1").arg(slot - 1),
            slot == 2 ? QStringList() : off, levelAtLoad(slot));
    }
    finishLayout(students, resultSlotsGrid(QStringLiteral("المستوى")));
}
