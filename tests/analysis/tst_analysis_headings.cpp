// Every heading of the analysis grids shows whole in a window of a school
// laptop's size: a heading wider than its column («الدراسات الإسلامية» over
// a column of grades) wraps at its spaces, and the header row grows as tall
// as its headings need.

#include "gui/analysis/analysis_grid.h"
#include "gui/analysis/primary_analysis_window.h"
#include "gui/app/application.h"
#include "gui/ui/message.h"
#include "primary_school.h"
#include "school.h"
#include "support/find_part.h"
#include "support/laptop_screen.h"
#include "support/render_dir.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTest>

using namespace testing;
using analysis::AnalysisGrid;
using analysis::AnalysisWindowBase;

namespace {

// The subjects of the ministry's plan with the longest names.
const QStringList kSubjects { QStringLiteral("الدراسات الإسلامية"),
    QStringLiteral("اللغة الإنجليزية"), QStringLiteral("الدراسات الاجتماعية و المواطنة"),
    QStringLiteral("التربية البدنية و الدفاع عن النفس"), QStringLiteral("المهارات الرقمية") };

// A class of six students: the first four with the lowest grade in every
// subject, the last two with the highest, so that every analysis lists some.
void buildClass(const ProgramFolder& folder, const QString& s_class, const QString& lowest,
    const QString& highest)
{
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    database.begin();
    addNumberedClass(database, s_class, 5000, 6);
    // Students 0 to 3 take the lowest grade and students 4 and 5 the highest. Their ids run from
    // 5000 to 5005 and order_class from 6 down to 1. Order_Section runs 3, 3, 2, 2, 1, 1, by
    // integer division of the student by two.
    for (int student = 0; student < 6; ++student) {
        const QString grade = student < 4 ? lowest : highest;
        // Each student gets one row per subject, five rows in all, with the same grade in both
        // subject_grade and takder_aam.
        for (const QString& subject : kSubjects)
            database.exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                         "subject_grade, s_class, order_class, Order_Section, "
                                         "takder_aam) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                { QString::number(5000 + student), subject, grade, s_class,
                    QString::number(6 - student), QString::number(3 - student / 2), grade });
    }
    database.commit();
}

// Sets the box's item and then emits activated by hand, since setCurrentIndex alone emits only
// currentIndexChanged and would leave slots bound to activated unrun.
void pick(QComboBox* box, int item)
{
    box->setCurrentIndex(item);
    Q_EMIT box->activated(item);
}

// Clicks the middle of the tab's rectangle, so the switch goes through the tab bar's own mouse
// handling as a user's click does.
void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Each heading whose text, wrapped at its spaces, does not fit the place the
// style gives a heading's text in its section.
QStringList cutHeadings(const AnalysisGrid* grid)
{
    QStringList cut;
    const QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int column = 0; column < header->count(); ++column) {
        // Each section is measured on its own, with the width the header gives that column and the
        // whole height the header has at that moment.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = grid->cellText(0, column);
        option.rect = QRect(0, 0, header->sectionSize(column), header->height());
        // The style gives the rectangle a header label is drawn in inside the section, so the text
        // is checked against that room rather than the full section.
        const QRect place
            = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        // Measures against a zero-height rectangle with word wrap at the place's width, so a word
        // longer than the width shows as extra width and too many lines show as extra height.
        const QRect needed = metrics.boundingRect(
            QRect(0, 0, place.width(), 0), int(Qt::AlignCenter | Qt::TextWordWrap), option.text);
        // For example, a heading needing 120×48 in a 100×60 place is reported as cut for its width
        // alone, in the form "text (120×48 in 100×60)".
        if (needed.width() > place.width() || needed.height() > place.height())
            cut << QStringLiteral("%1 (%2×%3 in %4×%5)")
                       .arg(option.text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(place.width())
                       .arg(place.height());
    }
    return cut;
}

} // namespace

class TestAnalysisHeadings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void everyHeadingWhole_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::newRow("intermediate") << false;
        QTest::newRow("primary") << true;
    }

    void everyHeadingWhole()
    {
        QFETCH(bool, primary);
        ui::MessageHook hook;
        ProgramFolder folder;
        // The primary case sets optionform's boy_girl and marhala for a primary school and fills
        // the class with the primary grade names, while the other case keeps the folder's options
        // as they stand.
        if (primary) {
            folder.exec(QStringLiteral("UPDATE optionform SET boy_girl = ?, marhala = ?"),
                { QStringLiteral("بنين"), QStringLiteral("ابتدائي") });
            buildClass(folder, primary::kClass, primary::kNotPassed, primary::kOutstanding);
        } else {
            buildClass(folder, kClass, QStringLiteral("ضعيف"), QStringLiteral("ممتاز"));
        }
        auto session = folder.session();
        // The primary window is cast to the shared base, so the rest of the test reaches either
        // window through the same tab indices and part names.
        AnalysisWindowBase* form = primary
            ? static_cast<AnalysisWindowBase*>(primary::showPrimaryWindow(*session))
            : showAnalysisWindow(*session);
        // Asked for 1366×768, as large as the laptop's screen lets it be.
        QVERIFY(form);
        const QString prefix = primary ? QStringLiteral("headings_primary_")
                                       : QStringLiteral("headings_intermediate_");
        auto* tabs = part<QTabBar>(*form, "analysisTabs");
        // A QVERIFY inside this lambda returns only from the lambda, which is why each call below
        // is followed by a check of currentTestFailed.
        const auto check = [&](const char* grid, const QString& view) {
            QApplication::processEvents();
            auto* shown = part<AnalysisGrid>(*form, grid);
            QVERIFY(shown->isVisible());
            // More than one grid row means at least one student row under the header row, so the
            // headings are checked on a filled grid.
            QVERIFY2(shown->gridRowCount() > 1, qPrintable(view));
            const QStringList cut = cutHeadings(shown);
            QVERIFY2(cut.isEmpty(), qPrintable(view + QStringLiteral(": ") + cut.join(", ")));
            QVERIFY(testing::saveRender(form, prefix + view));
        };

        // Every subject a column of its own, then one subject.
        QTest::mouseClick(part<QPushButton>(*form, "showWeakButton"), Qt::LeftButton);
        check("weakGrid", QStringLiteral("weak_all_subjects"));
        if (QTest::currentTestFailed())
            return;
        // Reads the weak grid's header row to confirm the first subject had a column of its own
        // before a single subject is picked.
        QStringList headings;
        for (int column = 0; column < part<AnalysisGrid>(*form, "weakGrid")->columnCount();
             ++column)
            headings << part<AnalysisGrid>(*form, "weakGrid")->cellText(0, column);
        QVERIFY2(headings.contains(kSubjects.first()), qPrintable(headings.join(", ")));
        // Item 1 of the subject box is chosen through activated, so the window reacts as it would
        // to a user's choice.
        pick(part<QComboBox>(*form, "subjectBox"), 1);
        QTest::mouseClick(part<QPushButton>(*form, "showWeakButton"), Qt::LeftButton);
        check("weakGrid", QStringLiteral("weak_one_subject"));
        if (QTest::currentTestFailed())
            return;

        clickTab(tabs, AnalysisWindowBase::SubjectsTab);
        QTest::mouseClick(part<QPushButton>(*form, "showSubjectsButton"), Qt::LeftButton);
        check("subjectsGrid", QStringLiteral("subjects_counts"));
        if (QTest::currentTestFailed())
            return;
        auto* aggregate = part<QRadioButton>(*form, "aggregateButton");
        // The click lands 8 pixels in from the button's right edge, halfway down its height.
        QTest::mouseClick(
            aggregate, Qt::LeftButton, {}, QPoint(aggregate->width() - 8, aggregate->height() / 2));
        QTest::mouseClick(part<QPushButton>(*form, "showSubjectsButton"), Qt::LeftButton);
        check("subjectsGrid", QStringLiteral("subjects_aggregate"));
        if (QTest::currentTestFailed())
            return;

        clickTab(tabs, AnalysisWindowBase::TopStudentsTab);
        // A primary window lists its outstanding students on this tab and the other window lists a
        // ranking, each in a grid of its own.
        QTest::mouseClick(
            part<QPushButton>(*form, primary ? "showOutstandingButton" : "showRankingButton"),
            Qt::LeftButton);
        check(primary ? "outstandingGrid" : "rankingGrid", QStringLiteral("top"));
    }
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestAnalysisHeadings)
#include "tst_analysis_headings.moc"
