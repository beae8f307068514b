// The date picker's day names as the user reads them on the laptop's screen:
// each name stands centred over its own column of days, drawn whole, and no
// two names run together.

#include "gui/app/application.h"
#include "gui/calendar/date_picker.h"
#include "gui/ui/message.h"
#include "gui/ui/window_registry.h"
#include "support/find_part.h"
#include "support/laptop_screen.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestDatePickerWeekdays : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_hook = std::make_unique<ui::MessageHook>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_session = m_folder->session();
    }

    void cleanupTestCase()
    {
        m_session.reset();
        m_hook.reset();
    }

    void namesStandOverTheirColumns()
    {
        auto* picker = calendar::DatePicker::openFor(m_session->windows(), nullptr, {});
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QVERIFY(testing::saveRender(picker, QStringLiteral("date_picker")));

        QRect previous;
        for (int column = 0; column < 7; ++column) {
            QLabel* name = testing::partAt<QLabel>(*picker, "weekdayLabels", column);
            const QString text = name->text();
            // Where the name's letters lie, in the picker's coordinates.
            const int width = name->fontMetrics().horizontalAdvance(text);
            const QRect label(name->mapTo(picker, QPoint(0, 0)), name->size());
            QVERIFY2(width <= label.width(), qPrintable(text));
            const QRect letters(label.center().x() - width / 2, label.top(), width, label.height());

            for (int week = 0; week < 6; ++week) {
                QPushButton* day
                    = testing::partAt<QPushButton>(*picker, "dayButtons", week * 7 + column);
                const QRect cell(day->mapTo(picker, QPoint(0, 0)), day->size());
                QVERIFY2(std::abs(letters.center().x() - cell.center().x()) <= 2,
                    qPrintable(QStringLiteral("%1: %2 against %3")
                                   .arg(text)
                                   .arg(letters.center().x())
                                   .arg(cell.center().x())));
                // Over its own column, not reaching into the next.
                QVERIFY2(letters.left() >= cell.left() - 2 && letters.right() <= cell.right() + 2,
                    qPrintable(text));
            }
            // Column 0 lies at the right; each next name stands to the left
            // of the one before, apart from it by more than the space
            // between two words, so that the names do not read as a phrase.
            const int gap = name->fontMetrics().height() / 2;
            if (column > 0)
                QVERIFY2(letters.right() + gap <= previous.left(),
                    qPrintable(text + QStringLiteral(" runs into ")
                        + testing::partAt<QLabel>(*picker, "weekdayLabels", column - 1)->text()));
            previous = letters;
        }
        picker->goBack();
    }

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    std::unique_ptr<ui::MessageHook> m_hook;
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestDatePickerWeekdays)
#include "tst_date_picker_weekdays.moc"
