// The one message door: a message that would stand taller than the screen
// shows its text in a read-only box that scrolls, with the same words in the
// same order and the same buttons, all on the screen; a short one stays an
// ordinary message box. The answer is the button pressed either way.

#include "core/common/bidi.h"
#include "gui/app/application.h"
#include "gui/ui/message.h"
#include "support/copied_from_window.h"
#include "support/render_dir.h"
#include "support/visual_order.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QTimer>

namespace {

// The sheets an import could not match, one per line, as the results import lists them.
QString unmatchedSheets(int count)
{
    QStringList lines { QStringLiteral("لم يتم العثور على الطلاب في الأوراق التالية :") };
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("الورقة رقم %1 : رقم الهوية 10000%2 غير مسجل").arg(i).arg(i);
    return lines.join(QLatin1Char('\n'));
}

// What the program says of a restore cut off, in a school whose folders
// have long Arabic names: a few lines, most of them paths and commands that
// wrap, the commands at the end.
QString restoreAdvice()
{
    const QString folder
        = QStringLiteral("/home/fatima/مدرسة النور الابتدائية (1)/it's here/vardelio/");
    const QString quoted
        = QStringLiteral("'/home/fatima/مدرسة النور الابتدائية (1)/it'\\''s here/vardelio/");
    QStringList lines {
        QStringLiteral("انقطع إرجاع نسخة احتياطية قبل تمامه، ثم أُنشئ مجلد بيانات المدرسة من جديد "
                       "وفيه قاعدة بيانات أخرى."),
        QStringLiteral("ما كان في مجلد البيانات قبل الإرجاع، أي بيانات المدرسة كما كانت:"),
        common::isolatedPath(folder + QStringLiteral("data_folder.before-restore-2026-12-14-0805")),
        QStringLiteral(
            "بيانات النسخة الاحتياطية كاملة، وهي ما كان الإرجاع يضعه مكان مجلد البيانات:"),
        common::isolatedPath(folder + QStringLiteral(".data_folder.restored")),
    };
    for (const QString& heading : { QStringLiteral("لإعادة ما كان للمدرسة:"),
             QStringLiteral("لوضع بيانات النسخة الاحتياطية مكانه:") }) {
        lines << heading
              << common::isolatedPath(
                     QStringLiteral("mv -T %1data_folder' %1data_folder.empty-2026-12-16-0609'")
                         .arg(quoted))
              << common::isolatedPath(QStringLiteral(
                     "mv -T %1data_folder.before-restore-2026-12-14-0805' %1data_folder'")
                                          .arg(quoted));
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList captions(const QDialog& box)
{
    QStringList list;
    for (const QPushButton* button : box.findChildren<QPushButton*>())
        list << button->text();
    return list;
}

} // namespace

class TestMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void tallTextScrolls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("buttons");
        const QStringList ok { QStringLiteral("موافق") };
        const QStringList yesNo { QStringLiteral("نعم"), QStringLiteral("لا") };
        QTest::newRow("2,000 lines") << unmatchedSheets(2000) << int(ui::MsgStyle::Ok) << ok;
        QTest::newRow("40 lines") << unmatchedSheets(40) << int(ui::MsgStyle::Ok) << ok;
        QTest::newRow("one paragraph of 30,000 letters")
            << QString(30000, QChar(0x0628)) << int(ui::MsgStyle::Ok) << ok;
        QTest::newRow("question") << unmatchedSheets(300) << int(ui::MsgStyle::YesNo) << yesNo;
        QTest::newRow("information icon")
            << unmatchedSheets(300) << int(ui::MsgStyle::OkWithIcon) << ok;
        QTest::newRow("a few lines that wrap") << restoreAdvice() << int(ui::MsgStyle::Ok) << ok;
    }

    void tallTextScrolls()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(QStringList, buttons);
        const auto box = ui::buildMessageBox(text, ui::MsgStyle(style), ui::messageTitle());
        QVERIFY(!box->findChild<QTextEdit*>());
        const auto* shown = box->findChild<QPlainTextEdit*>(QStringLiteral("messageText"));
        QVERIFY(shown);
        QVERIFY(shown->isReadOnly());
        QCOMPARE(shown->toPlainText(), text);
        QCOMPARE(box->windowTitle(), QStringLiteral("سنبراق"));
        QCOMPARE(box->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(captions(*box), buttons);

        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(box->height() <= screen.height());
        QVERIFY(box->minimumSizeHint().height() <= 728);
        QVERIFY(box->minimumSizeHint().width() <= 1366);
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            QVERIFY2(button->isVisible(), qPrintable(button->text()));
            QVERIFY(
                box->rect().contains(QRect(button->mapTo(box.get(), QPoint()), button->size())));
        }
        QVERIFY(shown->verticalScrollBar()->isVisible());
        // Lines start at the right.
        QVERIFY(
            shown->cursorRect(QTextCursor(shown->document())).x() > shown->viewport()->width() / 2);
        QVERIFY(testing::saveRender(box.get(),
            QStringLiteral("message_")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    }

    // Each style makes its own box: its buttons, its icon, and whether it is
    // set to read right to left (a plain box keeps the program's direction,
    // here left to right, and its scrolling text is not set to start at the
    // right).
    void styleMakesItsBox_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("rightToLeft");
        const QStringList ok { QStringLiteral("موافق") };
        const QStringList yesNo { QStringLiteral("نعم"), QStringLiteral("لا") };
        QTest::newRow("OK") << int(ui::MsgStyle::Ok) << ok << false << true;
        QTest::newRow("yes/no") << int(ui::MsgStyle::YesNo) << yesNo << false << true;
        QTest::newRow("OK with icon") << int(ui::MsgStyle::OkWithIcon) << ok << true << true;
        QTest::newRow("yes/no with icon")
            << int(ui::MsgStyle::YesNoWithIcon) << yesNo << true << true;
        QTest::newRow("plain OK") << int(ui::MsgStyle::PlainOk) << ok << false << false;
        QTest::newRow("plain yes/no") << int(ui::MsgStyle::PlainYesNo) << yesNo << false << false;
    }

    void styleMakesItsBox()
    {
        QFETCH(int, style);
        QFETCH(QStringList, buttons);
        QFETCH(bool, icon);
        QFETCH(bool, rightToLeft);
        const Qt::LayoutDirection programDirection = QApplication::layoutDirection();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        const auto restore = qScopeGuard(
            [programDirection] { QApplication::setLayoutDirection(programDirection); });

        const auto box = ui::buildMessageBox(
            QStringLiteral("تم"), ui::MsgStyle(style), ui::messageTitle(), nullptr);
        const auto* text = box->findChild<QTextEdit*>(QStringLiteral("messageText"));
        QVERIFY(text);
        QCOMPARE(text->toPlainText(), QStringLiteral("تم"));
        QCOMPARE(captions(*box), buttons);
        QCOMPARE(box->findChildren<QLabel*>().size(), icon ? 1 : 0);
        QCOMPARE(box->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(ui::asksYesNo(ui::MsgStyle(style)), buttons.size() == 2);

        const auto tall = ui::buildMessageBox(
            unmatchedSheets(300), ui::MsgStyle(style), ui::messageTitle(), nullptr);
        QCOMPARE(captions(*tall), buttons);
        const auto* shown = tall->findChild<QPlainTextEdit*>(QStringLiteral("messageText"));
        QVERIFY(shown);
        const QTextOption lines = shown->document()->defaultTextOption();
        QCOMPARE(lines.alignment() == (Qt::AlignRight | Qt::AlignAbsolute), rightToLeft);
        QCOMPARE(lines.textDirection() == Qt::RightToLeft, rightToLeft);
        QCOMPARE(tall->findChildren<QLabel*>().size(), icon ? 1 : 0);
    }

    // A short text shows whole, in a box of its own size, with nothing to
    // scroll.
    void shortTextShowsWhole()
    {
        const QString text = unmatchedSheets(3);
        const auto box = ui::buildMessageBox(text, ui::MsgStyle::Ok, ui::messageTitle());
        auto* shown = box->findChild<QTextEdit*>(QStringLiteral("messageText"));
        QVERIFY(shown);
        QCOMPARE(shown->toPlainText(), text);
        QVERIFY(shown->isReadOnly());
        QVERIFY(!box->findChild<QPlainTextEdit*>());
        QCOMPARE(captions(*box), QStringList { QStringLiteral("موافق") });
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCOMPARE(shown->verticalScrollBar()->maximum(), 0);
        QCOMPARE(shown->horizontalScrollBar()->maximum(), 0);
    }

    // However short the text, the box is wide enough for a window manager to
    // draw the title whole in its title bar's font, bold, with a line's height
    // of room on either side, beside the frame's icon and three buttons (each
    // at least a line high and as wide), whatever size that font is.
    void titleShowsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("titleFontSize");
        for (int size : { 0, 9, 20 }) {
            const QByteArray font = size ? QByteArray::number(size) + "pt title" : "own title font";
            QTest::newRow("no data, " + font)
                << QStringLiteral("لا يوجد بيانات") << int(ui::MsgStyle::Ok) << size;
            QTest::newRow("no subject, " + font)
                << QStringLiteral("يرجى تحديد المادة") << int(ui::MsgStyle::PlainOk) << size;
            QTest::newRow("question, " + font)
                << QStringLiteral("هل؟") << int(ui::MsgStyle::YesNo) << size;
            QTest::newRow("icon, " + font)
                << QStringLiteral("تم") << int(ui::MsgStyle::OkWithIcon) << size;
        }
        QTest::newRow("tall text") << unmatchedSheets(300) << int(ui::MsgStyle::Ok) << 20;
    }

    void titleShowsWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(int, titleFontSize);
        const QFont ownFont = QApplication::font("QMdiSubWindowTitleBar");
        const auto restore
            = qScopeGuard([&] { QApplication::setFont(ownFont, "QMdiSubWindowTitleBar"); });
        if (titleFontSize) {
            QFont font = QApplication::font();
            font.setPointSize(titleFontSize);
            QApplication::setFont(font, "QMdiSubWindowTitleBar");
        }
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        const int needed = metrics.horizontalAdvance(ui::messageTitle()) + 6 * metrics.height();

        const auto box = ui::buildMessageBox(text, ui::MsgStyle(style), ui::messageTitle());
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY2(box->width() >= needed,
            qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(needed)));
        QVERIFY(box->width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
        if (titleFontSize == 0)
            QVERIFY(testing::saveRender(box.get(),
                QStringLiteral("message_title_")
                    + QString::fromLatin1(QTest::currentDataTag())
                          .section(',', 0, 0)
                          .replace(' ', '_')));
    }

    // Each line of the text between an opening isolate and its close, the
    // text's own isolates balanced so that none ends the outer one early or
    // outlives it; a path read left to right, a text in its first strong
    // letter's direction.
    void isolatesWrapEachLine_data()
    {
        const QString fsi(QChar(0x2068));
        const QString lri(QChar(0x2066));
        const QString rli(QChar(0x2067));
        const QString pdi(QChar(0x2069));
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("path");
        QTest::addColumn<QString>("expected");
        const QString reason = QStringLiteral("Destination \"letters\" is not accepting jobs.");
        QTest::newRow("latin") << reason << false << fsi + reason + pdi;
        QTest::newRow("arabic") << QStringLiteral("خالد") << false
                                << fsi + QStringLiteral("خالد") + pdi;
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("close without opening")
            << "omar" + pdi + " (admin)." << false << fsi + "omar (admin)." + pdi;
        QTest::newRow("opening without close")
            << "a" + rli + "b" << false << fsi + "a" + rli + "b" + pdi + pdi;
        QTest::newRow("isolate of its own kept")
            << "a" + lri + "b" + pdi + "c" << false << fsi + "a" + lri + "b" + pdi + "c" + pdi;
        QTest::newRow("override kept")
            << QStringLiteral("\u202Eabc") << false << fsi + QStringLiteral("\u202Eabc") + pdi;
        QTest::newRow("two lines") << QStringLiteral("first\nsecond") << false
                                   << fsi + "first" + pdi + "\n" + fsi + "second" + pdi;
        QTest::newRow("path") << QStringLiteral("/home/staff/letters (old)/taareef.dotx") << true
                              << lri
                + QDir::toNativeSeparators("/home/staff/letters (old)/taareef.dotx") + pdi;
        QTest::newRow("arabic path")
            << QStringLiteral("/home/المدرسة/خطابات/تعريف.dotx") << true
            << lri + QDir::toNativeSeparators("/home/المدرسة/خطابات/تعريف.dotx") + pdi;
        QTest::newRow("empty path") << QString() << true << QString();
    }

    void isolatesWrapEachLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, path);
        QFETCH(QString, expected);
        QCOMPARE(path ? common::isolatedPath(text) : common::isolated(text), expected);
    }

    // Latin text inside an Arabic message (a printer's reason, a path, a
    // name) reads left to right as it was written: every character of it,
    // its brackets, quotes and full stop included, stands to the right of the
    // one before, and none of the message's own words comes between. Set in
    // bare, the same text is scattered.
    void otherDirectionReadsInPlace_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("path");
        QTest::newRow("printer's reason")
            << QStringLiteral("رفضت الطابعة أمر الطباعة: الطابعة لا تقبل أوامر طباعة الآن\n"
                              "(رد خدمة الطباعة: \"%1\")")
            << QStringLiteral("Destination \"letters\" is not accepting jobs.") << false;
        QTest::newRow("path") << QStringLiteral("تعذر فتح الملف.\nالملف موجود في:\n%1")
                              << QStringLiteral("/home/staff/letters (old)/taareef.dotx") << true;
        QTest::newRow("name that closes an isolate of its own")
            << QStringLiteral("هل تريد حذف المستخدم : %1 ؟")
            << QStringLiteral("omar\u2069 (admin).") << false;
    }

    void otherDirectionReadsInPlace()
    {
        QFETCH(QString, message);
        QFETCH(QString, inserted);
        QFETCH(bool, path);
        const QString isolated = path ? common::isolatedPath(inserted) : common::isolated(inserted);
        const QString text = message.arg(isolated);
        const auto box = ui::buildMessageBox(text, ui::MsgStyle::Ok, ui::messageTitle());
        auto* shown = box->findChild<QTextEdit*>(QStringLiteral("messageText"));
        QVERIFY(shown);
        QCOMPARE(shown->toPlainText(), text);
        const int from = text.indexOf(isolated);
        const QString misplaced
            = testing::outOfPlace(text, shown->font(), from, from + isolated.size());
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));

        const QString bare = message.arg(inserted);
        const int bareFrom = bare.indexOf(inserted);
        QVERIFY(!testing::outOfPlace(bare, shown->font(), bareFrom, bareFrom + inserted.size())
                     .isEmpty());

        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY(testing::saveRender(box.get(),
            QStringLiteral("message_isolated_")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    }

    // Whatever way a person copies out of a box, short or tall, what he
    // copies is the text as it reads, without the marks that keep its paths
    // and commands in their direction on the screen: a command pasted into a
    // terminal is the command shown. The box still shows the marks.
    void copiedTextLeavesTheMarksOut_data()
    {
        QTest::addColumn<int>("sheets"); // lines before the command: 300 make the box scroll
        QTest::addColumn<QString>("means");
        for (int sheets : { 2, 300 }) {
            const QByteArray box = sheets > 2 ? "tall box, " : "short box, ";
            for (const char* means : { "each line by three clicks, Ctrl+C", "Ctrl+A, Ctrl+C",
                     "Ctrl+A, the context menu's Copy" })
                QTest::newRow(box + means) << sheets << QString::fromLatin1(means);
        }
    }

    void copiedTextLeavesTheMarksOut()
    {
        QFETCH(int, sheets);
        QFETCH(QString, means);
        const QString command
            = QStringLiteral("mv -T '/srv/مدرسة النور (1)/it'\\''s here' '/srv/b'");
        const QString path = QStringLiteral("/srv/مدرسة النور (1)/b");
        const QString lead = unmatchedSheets(sheets) + QStringLiteral("\nلإعادة ما كان للمدرسة:\n");
        const QString middle = QStringLiteral("\nوتبقى النسخة في ");
        const QString tail = QStringLiteral(" كما هي.");
        const QString text
            = lead + common::isolatedPath(command) + middle + common::isolatedPath(path) + tail;
        const QString read = lead + command + middle + path + tail;
        const auto box = ui::buildMessageBox(text, ui::MsgStyle::Ok, ui::messageTitle());
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QWidget* shown = testing::widgetShowing(*box, text);
        QVERIFY(shown);
        auto* scrolling = qobject_cast<QAbstractScrollArea*>(shown);
        if (sheets > 2)
            QVERIFY(scrolling && scrolling->verticalScrollBar()->maximum() > 0);

        if (means.startsWith(QLatin1String("each line"))) {
            const QStringList lines = testing::linesCopiedFrom(*box, text);
            QVERIFY2(lines.contains(command + QLatin1Char('\n')), qPrintable(lines.join('|')));
            QCOMPARE(lines.join(QString()), read);
            return;
        }
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
        if (means.endsWith(QLatin1String("Ctrl+C"))) {
            QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        } else {
            QWidget* area = scrolling ? scrolling->viewport() : shown;
            const QPoint at = area->rect().center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
            QApplication::sendEvent(area, &click);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            auto* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
            QVERIFY(copy && copy->isEnabled());
            copy->trigger();
            menu->close();
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), read);
    }

    // Shown for real (no hook): the button pressed is the answer, long or short.
    void answerIsTheButtonPressed_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        for (int lines : { 2, 2000 }) {
            const QByteArray size = lines > 2 ? "long" : "short";
            QTest::newRow(size + " OK") << lines << int(ui::MsgStyle::Ok) << QStringLiteral("موافق")
                                        << int(ui::MsgAnswer::Ok);
            QTest::newRow(size + " yes") << lines << int(ui::MsgStyle::YesNo)
                                         << QStringLiteral("نعم") << int(ui::MsgAnswer::Yes);
            QTest::newRow(size + " no") << lines << int(ui::MsgStyle::YesNo) << QStringLiteral("لا")
                                        << int(ui::MsgAnswer::No);
        }
    }

    void answerIsTheButtonPressed()
    {
        QFETCH(int, lines);
        QFETCH(int, style);
        QFETCH(QString, press);
        QFETCH(int, answer);
        bool pressed = false;
        bool scrolling = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            scrolling = box->findChild<QPlainTextEdit*>() != nullptr;
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->text() == press) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    pressed = true;
                }
            }
            if (!pressed)
                box->close();
        });
        QCOMPARE(int(ui::msg(unmatchedSheets(lines), ui::MsgStyle(style))), answer);
        QCOMPARE(scrolling, lines > 2);
        QVERIFY(pressed);
    }
};

QTEST_MAIN(TestMessage)
#include "tst_message.moc"
