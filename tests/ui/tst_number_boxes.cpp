// A number in an edit box reads from the right, beside its label, as every
// other text of the program does: no box of any window, in any of its views,
// sets a number at its far left. (Left alone, a box lays out a text without
// Arabic letters, a number or a date, left to right and sets it at the left.)
// Latin text still starts at the left, as it reads. The windows are taken
// from the registry, so a window added later is checked without touching
// this test.

#include "gui/app/application.h"
#include "gui/services/follow_up_sheets_window.h"
#include "gui/ui/window_registry.h"
#include "support/every_window.h"
#include "support/laptop_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

namespace {

// Where the box sets a number: as QLineEdit paints, the alignment taken in
// the direction of the text, and a number's direction is left to right.
bool hasLatinLetters(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.direction() == QChar::DirL; });
}

Qt::Alignment numberPlace(const QLineEdit* box)
{
    return QStyle::visualAlignment(Qt::LeftToRight, box->alignment())
        & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
}

} // namespace

class TestNumberBoxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_school = std::make_unique<testing::EveryWindowSchool>();
    }

    void cleanupTestCase() { m_school.reset(); }

    void numbersReadFromTheRight_data() { testing::addWindowRows(m_school->windows()); }

    void numbersReadFromTheRight()
    {
        QFETCH(int, index);
        testing::checkEveryView(m_school->windows(), index,
            [this](QWidget* window, const QString& view) { checkBoxes(window, view); });
    }

    // The follow-up wizard's section, as a user picks or types it.
    void sectionNumberReadsFromTheRight()
    {
        ui::WindowRegistry& windows = m_school->windows();
        auto* window = windows.load<services::FollowUpSheetsWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* section = window->findChild<QComboBox*>(QStringLiteral("sectionBox"));
        QVERIFY(section && section->lineEdit());
        section->lineEdit()->setText(QStringLiteral("3"));
        QCOMPARE(numberPlace(section->lineEdit()), Qt::AlignRight);
        windows.unload<services::FollowUpSheetsWindow>();
    }

    // A box follows its text as it changes: numbers and dates at the right,
    // Latin text from the left; a box centred on purpose stays centred.
    void boxFollowsItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("place");
        QTest::newRow("number") << QStringLiteral("80") << int(Qt::AlignRight);
        QTest::newRow("date") << QStringLiteral("1446/01/09") << int(Qt::AlignRight);
        QTest::newRow("Arabic digits") << QStringLiteral("١٢") << int(Qt::AlignRight);
        QTest::newRow("empty") << QString() << int(Qt::AlignRight);
        QTest::newRow("Latin") << QStringLiteral("Student Affairs") << int(Qt::AlignLeft);
        QTest::newRow("cell") << QStringLiteral("W12") << int(Qt::AlignLeft);
    }

    void boxFollowsItsText()
    {
        QFETCH(QString, text);
        QFETCH(int, place);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto* box = new QLineEdit(QStringLiteral("Kingdom"), &window);
        auto* centred = new QLineEdit(&window);
        centred->setAlignment(Qt::AlignCenter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setText(text);
        QCOMPARE(int(numberPlace(box)), place);
        // And back.
        box->setText(QStringLiteral("15"));
        QCOMPARE(numberPlace(box), Qt::AlignRight);
        centred->setText(text);
        QCOMPARE(numberPlace(centred), Qt::AlignHCenter);
    }

private:
    void checkBoxes(QWidget* window, const QString& view)
    {
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            // Boxes a user reads: in sight, in the program's direction (a
            // path reads left to right), not a password.
            if (!box->isVisible() || box->layoutDirection() != Qt::RightToLeft
                || box->echoMode() != QLineEdit::Normal || hasLatinLetters(box->text()))
                continue;
            const Qt::Alignment place = numberPlace(box);
            const QWidget* owner
                = qobject_cast<QComboBox*>(box->parentWidget()) ? box->parentWidget() : box;
            QVERIFY2(place != Qt::AlignLeft,
                qPrintable(QStringLiteral("%1: %2 (\"%3\") sets a number at its left")
                               .arg(view, owner->objectName(), box->text())));
        }
    }

    std::unique_ptr<testing::EveryWindowSchool> m_school;
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestNumberBoxes)
#include "tst_number_boxes.moc"
