#include "app/about_window.h"
#include "app/instructions_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "calendar/date_correction_window.h"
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
#include <QtTest>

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
        auto* form = session->windows().load<LoginWindow>();
        settle(form);
        QCOMPARE(clippedTexts(form), QStringList());
        QVERIFY(testing::saveRender(form, "form1"));

        QTest::keyClicks(form->Text1, "admin");
        QTest::keyClicks(form->Text2, "nope");
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The refusal is read in full in both boxes.
        for (QLineEdit* box : { form->Text1, form->Text2 }) {
            const int needed = box->fontMetrics().horizontalAdvance(box->text());
            QVERIFY2(needed < box->width() - 8, qPrintable(QString::number(box->width())));
        }
        QVERIFY(testing::saveRender(form, "form1_failed"));
    }

    void loginWindowWithoutDatabase()
    {
        testing::ProgramFolder folder(false);
        auto session = folder.session(false);
        auto* form = session->windows().load<LoginWindow>();
        settle(form);
        QVERIFY(form->statusLabel->isVisible());
        // The missing file is named, kept left to right inside the Arabic text.
        QVERIFY(form->statusLabel->text().contains(
            QChar(0x2066) + QDir::toNativeSeparators(folder.databasePath()) + QChar(0x2069)));
        QVERIFY(form->statusLabel->height()
            >= form->statusLabel->heightForWidth(form->statusLabel->width()));
        QVERIFY(testing::saveRender(form, "form1_no_database"));
    }

    void mainWindow()
    {
        testing::ProgramFolder folder;
        writeLogo(folder);
        auto session = folder.session();
        auto* main = session->windows().load<MainWindow>();
        QVERIFY(!main->Image2_5->pixmap().isNull());
        settle(main);
        QCOMPARE(clippedTexts(main), QStringList());
        // Right to left: the commands stand on the right, the logo on the left.
        QVERIFY(main->Frame1[0]->geometry().center().x() > main->Image2_5->geometry().center().x());
        QVERIFY(main->Label2[0]->mapTo(main, QPoint()).x()
            > main->Label2[1]->mapTo(main, QPoint()).x());
        QVERIFY(testing::saveRender(main, "form5"));
        int index = 0;
        for (QAction* bar : main->menuBar()->actions()) {
            QMenu* menu = bar->menu();
            menu->popup(main->mapToGlobal(QPoint(main->width() - 10, 30)));
            settle(menu);
            QCOMPARE(clippedTexts(menu), QStringList());
            QVERIFY(testing::saveRender(menu, QStringLiteral("form5_menu%1").arg(index++)));
            menu->hide();
        }
    }

    void instructionsWindow()
    {
        testing::ProgramFolder folder;
        auto session = folder.session();
        auto* form = session->windows().load<InstructionsWindow>();
        form->Timer1->stop();
        settle(form);
        QCOMPARE(clippedTexts(form), QStringList());
        QVERIFY(testing::saveRender(form, "form27"));
    }

    void dateCorrectionAndAboutWindows()
    {
        testing::ProgramFolder folder;
        auto session = folder.session();
        auto* form4 = session->windows().load<DateCorrectionWindow>();
        form4->fillDates();
        form4->Label2_1->setText(session->hijri_today());
        settle(form4);
        QCOMPARE(clippedTexts(form4), QStringList());
        QVERIFY(testing::saveRender(form4, "form4"));

        auto* form8 = session->windows().load<AboutWindow>();
        settle(form8);
        QCOMPARE(clippedTexts(form8), QStringList());
        QVERIFY(testing::saveRender(form8, "form8"));
    }
};

QTEST_MAIN(TestShellPictures)
#include "tst_shell_pictures.moc"
