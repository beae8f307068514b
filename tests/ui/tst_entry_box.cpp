// The data-entry boxes: a box made one selects its whole text when a click
// gives it the focus, a line box and a text area alike, and keeps the
// keyboard layout it switches to; a box that is not one keeps the cursor
// where the click put it.

#include "gui/ui/entry_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class TestEntryBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clickSelectsTheWholeText_data()
    {
        QTest::addColumn<bool>("textArea");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QString>("layout");
        QTest::newRow("line box, Arabic") << false << true << QStringLiteral("a");
        QTest::newRow("line box, English") << false << true << QStringLiteral("e");
        QTest::newRow("text area") << true << true << QStringLiteral("a");
        QTest::newRow("line box not watched") << false << false << QString();
        QTest::newRow("text area not watched") << true << false << QString();
    }

    void clickSelectsTheWholeText()
    {
        QFETCH(bool, textArea);
        QFETCH(bool, watched);
        QFETCH(QString, layout);
        const QString text = QStringLiteral("مدرسة الأمل المتوسطة");
        QWidget window;
        auto* other = new QPushButton(QStringLiteral("موافق"));
        QWidget* box = nullptr;
        if (textArea)
            box = new QPlainTextEdit(text);
        else
            box = new QLineEdit(text);
        auto* layoutOfWindow = new QVBoxLayout(&window);
        layoutOfWindow->addWidget(other);
        layoutOfWindow->addWidget(box);
        if (watched)
            ui::watchEntryBox(box, layout);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();

        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QCoreApplication::processEvents();
        QCOMPARE(window.focusWidget(), box);
        const QString selected = textArea
            ? static_cast<QPlainTextEdit*>(box)->textCursor().selectedText()
            : static_cast<QLineEdit*>(box)->selectedText();
        QCOMPARE(selected, watched ? text : QString());
        QCOMPARE(box->property("keyboardLayout").toString(), layout);
    }
};

QTEST_MAIN(TestEntryBox)
#include "tst_entry_box.moc"
