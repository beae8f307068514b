// The subjects chart of a class with thirteen subjects of real length, in the
// intermediate analysis window on a school laptop's screen: every subject's
// name is in sight, whole, under its place, in every chart type, at the
// least size the window allows and at the screen's size; and the chart-type
// box shows its longest entry whole.

#include "core/db/database.h"
#include "gui/analysis/analysis_window.h"
#include "gui/analysis/subjects_chart.h"
#include "gui/app/application.h"
#include "gui/ui/screen_fit.h"
#include "school.h"
#include "support/find_part.h"
#include "support/laptop_screen.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>

using analysis::ChartType;

namespace {

// The subjects of an intermediate class as the authority's export names them.
const QStringList kSubjects { QStringLiteral("الاجتماعيات"), QStringLiteral("القرآن الكريم"),
    QStringLiteral("الدراسات الإسلامية"), QStringLiteral("اللغة العربية"),
    QStringLiteral("الرياضيات"), QStringLiteral("العلوم"), QStringLiteral("اللغة الإنجليزية"),
    QStringLiteral("المهارات الرقمية"), QStringLiteral("التربية الفنية"),
    QStringLiteral("التربية البدنية والدفاع عن النفس"), QStringLiteral("التفكير الناقد"),
    QStringLiteral("المهارات الحياتية والأسرية"), QStringLiteral("الدراسات الاجتماعية") };

// A class of 30 students with results in the thirteen subjects, every grade
// held by some students in every subject.
void buildThirteenSubjects(const testing::ProgramFolder& folder)
{
    const QStringList grades { QStringLiteral("ضعيف"), QStringLiteral("مقبول"),
        QStringLiteral("جيد"), QStringLiteral("جيد جداً"), QStringLiteral("ممتاز") };
    constexpr int kStudents = 30;
    db::Database database;
    database.open(folder.databasePath(), app::databaseKey());
    database.begin();
    testing::addNumberedClass(database, testing::kClass, 8000, kStudents);
    for (int s = 0; s < kSubjects.size(); ++s) {
        int student = 0;
        for (int g = 0; g < grades.size(); ++g)
            for (int n = 0; n < 1 + (s * 3 + g * 5) % 6; ++n, ++student)
                database.exec(QStringLiteral("INSERT INTO student_results (id_nom, subject_nam, "
                                             "subject_grade, s_class) VALUES (?, ?, ?, ?)"),
                    { QString::number(8000 + student), kSubjects.at(s), grades.at(g),
                        testing::kClass });
    }
    database.commit();
}

// Where a name stands in the chart, in the chart widget's coordinates.
struct ShownName
{
    QString text;
    QRectF rect;
};

QString oneLine(QString text)
{
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// The texts the flat chart shows: the text items in sight in its scene, each
// with the rect it covers, which holds the whole text when no line of it runs
// past the item's edge.
QList<ShownName> flatNames(const analysis::SubjectsChart& chart, QStringList* overflowing)
{
    QList<ShownName> shown;
    auto* view = chart.findChild<QChartView*>();
    if (!view || !view->isVisible())
        return shown;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QRectF inView = view->mapFromScene(text->sceneBoundingRect()).boundingRect();
        // Every name is centred in its item: its lines take the middle of it.
        const double inked = text->document()->idealWidth();
        if (inked > text->boundingRect().width() + 0.5)
            *overflowing << oneLine(text->toPlainText());
        const QRectF lines(inView.center().x() - inked / 2, inView.top(), inked, inView.height());
        shown.append(
            { oneLine(text->toPlainText()), lines.translated(view->mapTo(&chart, QPoint(0, 0))) });
    }
    return shown;
}

// The names the three-dimensional types draw, where they draw them.
QList<ShownName> depthNames(const analysis::SubjectsChart& chart, QStringList* overflowing)
{
    QList<ShownName> shown;
    auto* view = testing::part<QWidget>(chart, "depthView");
    if (!view->isVisible())
        return shown;
    for (const analysis::NamePlace& place :
        analysis::depthChartNames(view->rect(), chart.data(), chart.chartType(), view)) {
        const QFontMetricsF metrics(place.font, view);
        for (const QString& line : analysis::wrapLabel(place.text, metrics, place.rect.width()))
            if (metrics.horizontalAdvance(line) > place.rect.width())
                *overflowing << place.text;
        if (analysis::wrappedHeight(place.text, metrics, place.rect.width())
            > place.rect.height() + 0.5)
            *overflowing << place.text;
        shown.append({ place.text, place.rect.translated(view->mapTo(&chart, QPoint(0, 0))) });
    }
    return shown;
}

// What is wrong with the subject names the chart shows, or empty: each
// subject's name shown whole, inside the chart, clear of the other names.
QString nameFault(const analysis::SubjectsChart& chart)
{
    QStringList overflowing;
    const QList<ShownName> shown = flatNames(chart, &overflowing) + depthNames(chart, &overflowing);
    QList<QRectF> places;
    for (const QString& subject : kSubjects) {
        auto it = std::find_if(shown.begin(), shown.end(),
            [&](const ShownName& name) { return name.text == subject; });
        if (it == shown.end())
            return subject + QStringLiteral(" is not shown");
        if (overflowing.contains(subject))
            return subject + QStringLiteral(" runs past its place");
        if (!QRectF(chart.rect()).contains(it->rect))
            return subject + QStringLiteral(" stands outside the chart");
        for (const QRectF& other : places)
            if (other.intersects(it->rect))
                return subject + QStringLiteral(" runs into another name");
        places << it->rect;
    }
    return {};
}

void clickTab(QTabBar* bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

class TestChartNames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    analysis::AnalysisWindow* m_form = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_folder = std::make_unique<testing::ProgramFolder>();
        buildThirteenSubjects(*m_folder);
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
        m_form = testing::showAnalysisWindow(*m_session);
        QVERIFY(m_form);
        clickTab(testing::part<QTabBar>(*m_form, "analysisTabs"),
            analysis::AnalysisWindowBase::SubjectsTab);
        QTest::mouseClick(
            testing::part<QPushButton>(*m_form, "showSubjectsButton"), Qt::LeftButton);
        clickTab(testing::part<QTabBar>(*m_form, "subjectsViewTabs"),
            analysis::AnalysisWindowBase::ChartView);
        auto* chart = testing::part<analysis::SubjectsChart>(*m_form, "subjectsChart");
        QCOMPARE(chart->data().rowCount(), int(kSubjects.size()));
    }

    void cleanupTestCase()
    {
        m_session.reset();
        m_folder.reset();
    }

    void everyNameWholeUnderItsPlace_data()
    {
        QTest::addColumn<bool>("least");
        QTest::addColumn<int>("item");
        for (bool least : { true, false })
            for (int item = 0; item < analysis::SubjectsChart::typeCaptions().size(); ++item)
                QTest::addRow("%s, %s", least ? "least size" : "whole screen",
                    qPrintable(analysis::SubjectsChart::typeCaptions().at(item)))
                    << least << item;
    }
    void everyNameWholeUnderItsPlace()
    {
        QFETCH(bool, least);
        QFETCH(int, item);
        // The least size, or the whole free area of the screen.
        const QSize size = least
            ? m_form->minimumSize()
            : ui::availableArea(m_form).size().shrunkBy(ui::frameMargins(m_form));
        QVERIFY2(
            ui::availableArea(m_form).size().shrunkBy(ui::frameMargins(m_form)).expandedTo(size)
                == ui::availableArea(m_form).size().shrunkBy(ui::frameMargins(m_form)),
            qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        m_form->resize(size);
        auto* box = testing::part<QComboBox>(*m_form, "chartTypeBox");
        box->setCurrentIndex(item);
        Q_EMIT box->activated(item);
        QApplication::processEvents();
        QCOMPARE(m_form->size(), size);
        QVERIFY(testing::saveRender(m_form,
            QStringLiteral("chart_names_%1x%2_type%3")
                .arg(size.width())
                .arg(size.height())
                .arg(item)));

        const QString fault
            = nameFault(*testing::part<analysis::SubjectsChart>(*m_form, "subjectsChart"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The chart on its own at the least size it asks for with these names,
    // for the types that stand the names along an axis (the pies share the
    // chart's height between rows of pies and are checked in the window).
    void everyNameWholeInTheLeastChart_data()
    {
        QTest::addColumn<ChartType>("type");
        for (int item = 0; item < analysis::SubjectsChart::typeCaptions().size(); ++item) {
            const QString caption = analysis::SubjectsChart::typeCaptions().at(item);
            if (analysis::SubjectsChart::typeForCaption(caption) == ChartType::Pie2D)
                continue;
            QTest::addRow("%s", qPrintable(caption))
                << *analysis::SubjectsChart::typeForCaption(caption);
        }
    }
    void everyNameWholeInTheLeastChart()
    {
        QFETCH(ChartType, type);
        analysis::SubjectsChart chart;
        chart.setData(testing::part<analysis::SubjectsChart>(*m_form, "subjectsChart")->data());
        chart.setChartType(type);
        chart.resize(chart.minimumSizeHint());
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QApplication::processEvents();
        QVERIFY(testing::saveRender(
            &chart, QStringLiteral("chart_names_least_chart_type%1").arg(int(type))));
        const QString fault = nameFault(chart);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void chartTypeBoxShowsItsLongestEntry()
    {
        m_form->resize(m_form->minimumSize());
        QApplication::processEvents();
        auto* box = testing::part<QComboBox>(*m_form, "chartTypeBox");
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect field = box->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i)
            // The label is drawn a pixel inside the field at either side.
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) <= field.width() - 2,
                qPrintable(QStringLiteral("%1: %2 pixels wide in a field of %3")
                               .arg(box->itemText(i))
                               .arg(box->fontMetrics().horizontalAdvance(box->itemText(i)))
                               .arg(field.width())));
    }
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestChartNames)

#include "tst_chart_names.moc"
