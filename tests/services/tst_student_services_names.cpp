// The names list of the student-services window on a school laptop's
// screen: names of the length the authority's export holds (four parts, up
// to about 60 characters) show whole, at the size the window opens at.

#include "gui/app/application.h"
#include "gui/services/student_services_window.h"
#include "gui/ui/screen_fit.h"
#include "support/find_part.h"
#include "support/laptop_screen.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

const QString kClass = QStringLiteral("الثاني المتوسط");

} // namespace

class TestStudentServicesNames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;

private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void cleanup()
    {
        m_session.reset();
        m_folder.reset();
    }

    void longNamesShowWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("60 characters")
            << QStringLiteral("عبدالرحمن بن عبدالعزيز بن عبدالمحسن بن عبداللطيف العبدالكريم");
        QTest::newRow("four parts with a family")
            << QStringLiteral("عبدالرحمن عبدالعزيز عبدالله عبداللطيف آل عبدالكريم الدوسري");
        QTest::newRow("a name the list cut") << QStringLiteral("إبراهيم إبراهيم إبراهيم الدوسري");
    }
    void longNamesShowWhole()
    {
        QFETCH(QString, name);
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                      "VALUES ('1098765432', ?, ?, 'أ')"),
            { name, kClass });
        m_folder->exec(QStringLiteral("INSERT INTO student (id_nom, nam, s_class, s_section) "
                                      "VALUES ('1012345678', 'أحمد علي', ?, 'أ')"),
            { kClass });
        m_session = m_folder->session();
        QVERIFY(m_session->isLoggedIn());
        auto* window = m_session->windows().show<services::StudentServicesWindow>();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        QVERIFY(testing::saveRender(window,
            QStringLiteral("student_services_names_%1")
                .arg(QString::fromLatin1(QTest::currentDataTag())
                         .replace(QLatin1Char(' '), QLatin1Char('_')))));

        // The window, its frame counted, stays on the screen.
        QVERIFY(ui::availableArea(window).contains(ui::framedGeometry(window)));

        auto* list = testing::part<QListWidget>(*window, "studentList");
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        const QListWidgetItem* item = found.first();
        // Where the list draws the item's text: within its row, less the tick
        // box, less the margins the style keeps on either side of the text.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualItemRect(item);
        option.font = list->font();
        option.fontMetrics = list->fontMetrics();
        option.features
            = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = item->checkState();
        option.text = item->text();
        const QRect text
            = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        const int margin
            = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, list) + 1;
        const int needed = list->fontMetrics().horizontalAdvance(name);
        QVERIFY2(needed <= text.width() - 2 * margin,
            qPrintable(QStringLiteral("%1 pixels of name in %2 pixels of row")
                           .arg(needed)
                           .arg(text.width() - 2 * margin)));
        // And all of that row is in sight.
        QVERIFY(list->viewport()->rect().contains(text));
    }
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestStudentServicesNames)

#include "tst_student_services_names.moc"
