#include "gui/app/about_window.h"
#include "gui/app/instructions_window.h"
#include "gui/app/login_window.h"
#include "gui/app/main_window.h"
#include "gui/calendar/date_correction_window.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {
// Names of the visible labels and buttons of a window whose text does not fit
// the width they were given.
QStringList clippedTexts(QWidget* window)
{
    QStringList clipped;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap())
            continue;
        if (label->sizeHint().width() > label->width() + 1)
            clipped << label->text();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(window) && !button->text().isEmpty()
            && button->sizeHint().width() > button->width() + 1)
            clipped << button->text();
    }
    return clipped;
}

// A school logo; the picture is read by its content whatever its name says.
void writeLogo(const testing::ProgramFolder& folder)
{
    QImage logo(120, 120, QImage::Format_RGB32);
    logo.fill(QColor(0x2e, 0x7d, 0x32));
    QPainter painter(&logo);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(60, 60), 40, 40);
    painter.end();
    QVERIFY(logo.save(folder.file("data_folder/shear.gif"), "PNG"));
}

// Sends every pending layout request so that sizes are final before measuring.
void settle(QWidget* window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
}
}

// The shell's windows as the staff see them: every text fits, and each
// window is saved as a picture when RENDER_DIR names a folder.
class TestShellPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void loginWindow()
    {
        testing::ProgramFolder folder;
        writeLogo(folder);
        auto session = folder.session(false);
        auto* login = session->windows().load<app::LoginWindow>();
        settle(login);
        QCOMPARE(clippedTexts(login), QStringList());
        QVERIFY(testing::saveRender(login, "login"));

        QTest::keyClicks(testing::part<QLineEdit>(*login, "nameBox"), "admin");
        QTest::keyClicks(testing::part<QLineEdit>(*login, "passwordBox"), "nope");
        QTest::mouseClick(testing::part<QPushButton>(*login, "okButton"), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The refusal is read in full in both boxes.
        for (QLineEdit* box : { testing::part<QLineEdit>(*login, "nameBox"),
                 testing::part<QLineEdit>(*login, "passwordBox") }) {
            const int needed = box->fontMetrics().horizontalAdvance(box->text());
            QVERIFY2(needed < box->width() - 8, qPrintable(QString::number(box->width())));
        }
        QVERIFY(testing::saveRender(login, "login_failed"));
    }

    void loginWindowWithoutDatabase()
    {
        testing::ProgramFolder folder(false);
        auto session = folder.session(false);
        auto* login = session->windows().load<app::LoginWindow>();
        settle(login);
        auto* reason = testing::part<QTextEdit>(*login, "statusText");
        QVERIFY(reason->isVisible());
        // The missing file is named, kept left to right inside the Arabic text.
        QVERIFY(reason->toPlainText().contains(
            QChar(0x2066) + QDir::toNativeSeparators(folder.databasePath()) + QChar(0x2069)));
        // Every line in sight: nothing of it left to scroll to.
        QVERIFY(reason->height() >= reason->heightForWidth(reason->width()));
        QCOMPARE(reason->verticalScrollBar()->maximum(), 0);
        QVERIFY(testing::saveRender(login, "login_no_database"));
    }

    void mainWindow()
    {
        testing::ProgramFolder folder;
        writeLogo(folder);
        auto session = folder.session();
        auto* main = session->windows().load<app::MainWindow>();
        QVERIFY(!testing::part<QLabel>(*main, "logoLabel")->pixmap().isNull());
        settle(main);
        QCOMPARE(clippedTexts(main), QStringList());
        // Right to left: the commands stand on the right, the logo on the left.
        QVERIFY(testing::part<QGroupBox>(*main, "peopleGroup")->geometry().center().x()
            > testing::part<QLabel>(*main, "logoLabel")->geometry().center().x());
        QVERIFY(testing::part<QLabel>(*main, "dateLabel")->mapTo(main, QPoint()).x()
            > testing::part<QLabel>(*main, "timeLabel")->mapTo(main, QPoint()).x());
        QVERIFY(testing::saveRender(main, "main"));
        int index = 0;
        for (QAction* bar : main->menuBar()->actions()) {
            QMenu* menu = bar->menu();
            menu->popup(main->mapToGlobal(QPoint(main->width() - 10, 30)));
            settle(menu);
            QCOMPARE(clippedTexts(menu), QStringList());
            QVERIFY(testing::saveRender(menu, QStringLiteral("main_menu%1").arg(index++)));
            menu->hide();
        }
    }

    void instructionsWindow()
    {
        testing::ProgramFolder folder;
        auto session = folder.session();
        auto* instructions = session->windows().load<app::InstructionsWindow>();
        testing::part<QTimer>(*instructions, "blinkTimer")->stop();
        settle(instructions);
        QCOMPARE(clippedTexts(instructions), QStringList());
        QVERIFY(testing::saveRender(instructions, "instructions"));
    }

    void dateCorrectionAndAboutWindows()
    {
        testing::ProgramFolder folder;
        auto session = folder.session();
        auto* dateCorrection = session->windows().load<calendar::DateCorrectionWindow>();
        dateCorrection->fillDates();
        dateCorrection->setCurrentDate(session->hijriToday());
        settle(dateCorrection);
        QCOMPARE(clippedTexts(dateCorrection), QStringList());
        QVERIFY(testing::saveRender(dateCorrection, "date_correction"));

        auto* about = session->windows().load<app::AboutWindow>();
        settle(about);
        QCOMPARE(clippedTexts(about), QStringList());
        QVERIFY(testing::saveRender(about, "about"));
    }
};

QTEST_MAIN(TestShellPictures)
#include "tst_shell_pictures.moc"
