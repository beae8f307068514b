// The font dialog of the report settings as a user meets it: the font it
// opens on when the stored name is no installed font's, a size with a point
// typed into its size box and shown as the documents print it, the arrow and
// page keys in the size box, a size that is no number refused at OK, OK under
// a Qt whose dialog parts are not found, and the name a choice is stored
// under.

#include "core/app/school_settings.h"
#include "gui/app/application.h"
#include "gui/settings/font_chooser.h"
#include "gui/ui/message.h"
#include "support/laptop_screen.h"
#include "support/render_dir.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using settings::FontChooser;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QLineEdit* sizeBox(QFontDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fontSizeBox"));
}

QListWidget* sizeList(QFontDialog* dialog)
{
    return dialog->findChild<QListWidget*>(QStringLiteral("fontSizeList"));
}

// Qt's own size box, which takes whole numbers only.
QLineEdit* qtSizeBox(QFontDialog* dialog)
{
    for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
        if (qobject_cast<const QIntValidator*>(box->validator()))
            return box;
    }
    return nullptr;
}

QLineEdit* sample(QFontDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
}

void clickOk(QFontDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Replaces the size box's text as a user does: selects it all and types.
void typeSize(QFontDialog* dialog, const QString& text)
{
    QLineEdit* box = sizeBox(dialog);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    // Key by key, Arabic digits included.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Clicks item `text` of the dialog's list that holds it.
void pickInList(QFontDialog* dialog, const QString& text)
{
    for (QListView* list : dialog->findChildren<QListView*>()) {
        if (!list->isVisible())
            continue;
        const QModelIndexList found = list->model()->match(
            list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
        if (found.isEmpty())
            continue;
        list->scrollTo(found.first());
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no list holds ") + text));
}

std::unique_ptr<QFontDialog> shownDialog(const QFont& font)
{
    auto dialog = FontChooser::buildDialog(nullptr, QStringLiteral("Font"), font);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("font dialog not exposed");
    return dialog;
}

QFont sized(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}

// Does `act` in the font dialog that choose() shows, once it is up. A dialog
// that `act` left open is cancelled, and one that never comes up in ten
// seconds too, so that the test fails, not hangs.
void inTheModalDialog(const std::function<void(QFontDialog*)>& act)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, act] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        // Up and active: it takes the keys and the focus.
        if (dialog && dialog->isActiveWindow()) {
            timer->deleteLater();
            timer->stop();
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        } else if ((*waited += 20) > 10000) {
            timer->deleteLater();
            timer->stop();
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFontDialog*>(window))
                    dialog->reject();
            }
        }
    });
    timer->start(20);
}

// Presses OK in the font dialog that choose() shows, once it is up.
void pressOkInTheModalDialog()
{
    inTheModalDialog(clickOk);
}

// The ways the focus leaves the size box, or a size is picked, in the test
// of the sizes kept.
enum class SizeWay
{
    Tab, // into the list of sizes
    Backtab, // back into the list of styles
    TabOnAndBack, // into the list, on to the next part, and back into the list
    ClickIntoTheList, // on the list's frame, beside its rows
    ClickIntoTheListThenDown,
    ClickIntoTheListThenUp,
    TabThenDown, // Down in the list
    TabThenPageDown, // Page Down in the list
    ClickARow, // the row of 16
    DownInTheBox,
    Enter, // OK by the keyboard
};

} // namespace

Q_DECLARE_METATYPE(SizeWay)

namespace {

// Does `way` in `dialog`, whose size box holds the size typed.
void leaveSizeBox(QFontDialog* dialog, SizeWay way)
{
    QLineEdit* box = sizeBox(dialog);
    QListWidget* list = sizeList(dialog);
    const auto tabIntoList = [&] {
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
    };
    const auto clickIntoList = [&] {
        // The frame around the rows, a point that is no row's.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(QApplication::focusWidget(), list);
    };
    switch (way) {
    case SizeWay::Tab:
        tabIntoList();
        break;
    case SizeWay::Backtab:
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != box);
        break;
    case SizeWay::TabOnAndBack: {
        tabIntoList();
        QTest::keyClick(list, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next && next != list);
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), list);
        break;
    }
    case SizeWay::ClickIntoTheList:
        clickIntoList();
        break;
    case SizeWay::ClickIntoTheListThenDown:
        clickIntoList();
        QTest::keyClick(list, Qt::Key_Down);
        break;
    case SizeWay::ClickIntoTheListThenUp:
        clickIntoList();
        QTest::keyClick(list, Qt::Key_Up);
        break;
    case SizeWay::TabThenDown:
        tabIntoList();
        QTest::keyClick(list, Qt::Key_Down);
        break;
    case SizeWay::TabThenPageDown:
        tabIntoList();
        QTest::keyClick(list, Qt::Key_PageDown);
        break;
    case SizeWay::ClickARow:
        pickInList(dialog, QStringLiteral("16"));
        break;
    case SizeWay::DownInTheBox:
        QTest::keyClick(box, Qt::Key_Down);
        break;
    case SizeWay::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        break;
    }
}

} // namespace

class TestFontChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }
    void cleanup() { FontChooser::setQtPartsUnknownForTests(false); }

    // The one reading of a size, typed or stored.
    void readSizes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("size");
        QTest::newRow("whole") << "12" << std::optional<double>(12);
        QTest::newRow("half point") << "10.5" << std::optional<double>(10.5);
        QTest::newRow("up to the half point") << "10.3" << std::optional<double>(10.5);
        QTest::newRow("down to the point") << "10.2" << std::optional<double>(10);
        QTest::newRow("a quarter goes up") << "10.25" << std::optional<double>(10.5);
        QTest::newRow("three quarters go up") << "10.75" << std::optional<double>(11);
        QTest::newRow("just under three quarters") << "10.74" << std::optional<double>(10.5);
        QTest::newRow("arabic digits rounded") << "١٠٫٣" << std::optional<double>(10.5);
        QTest::newRow("smallest, rounded") << "1.2" << std::optional<double>(1);
        QTest::newRow("largest, rounded") << "1637.9" << std::optional<double>(1638);
        QTest::newRow("under the smallest") << "0.9" << std::optional<double>();
        QTest::newRow("over the largest") << "1638.2" << std::optional<double>();
        QTest::newRow("infinity") << "inf" << std::optional<double>();
        QTest::newRow("not a number") << "nan" << std::optional<double>();
        QTest::newRow("blanks around") << " 9 " << std::optional<double>(9);
        QTest::newRow("arabic digits") << "١٠٫٥" << std::optional<double>(10.5);
        QTest::newRow("eastern digits") << "۱۲" << std::optional<double>(12);
        QTest::newRow("largest") << "1638" << std::optional<double>(1638);
        QTest::newRow("comma is no point") << "10,5" << std::optional<double>();
        QTest::newRow("letters") << "كبير" << std::optional<double>();
        QTest::newRow("unit") << "12pt" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("two points") << "10.5.1" << std::optional<double>();
        QTest::newRow("zero") << "0" << std::optional<double>();
        QTest::newRow("negative") << "-4" << std::optional<double>();
        QTest::newRow("too large") << "1639" << std::optional<double>();
    }

    void readSizes()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, size);
        QCOMPARE(app::readFontSize(typed), size);
        // Stored so, the size reads alike.
        QCOMPARE(app::FontSize(typed).points(), size);
    }

    // The name stored for what the user left in the dialog.
    void chosenFont_data()
    {
        QTest::addColumn<QString>("held"); // the name the line holds
        QTest::addColumn<QString>("picked"); // empty: the family it opened on
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<QString>("family"); // empty: refused
        QTest::addColumn<double>("points");
        QTest::newRow("foundry dropped") << "Amiri"
                                         << "C059 [UKWN]"
                                         << "12"
                                         << "C059" << 12.0;
        QTest::newRow("foundry with a blank") << "Amiri"
                                              << "D050000L [URW ]"
                                              << "12"
                                              << "D050000L" << 12.0;
        QTest::newRow("brackets inside a name stay") << "Amiri"
                                                     << "Font [A] Serif"
                                                     << "12"
                                                     << "Font [A] Serif" << 12.0;
        QTest::newRow("size only: name no font has kept") << "MS Sans Serif"
                                                          << ""
                                                          << "11"
                                                          << "MS Sans Serif" << 11.0;
        QTest::newRow("size only: name of the stand-in kept") << "Arial"
                                                              << ""
                                                              << "10.5"
                                                              << "Arial" << 10.5;
        QTest::newRow("size only: earlier name with foundry mended") << "C059 [UKWN]"
                                                                     << ""
                                                                     << "12"
                                                                     << "C059" << 12.0;
        QTest::newRow("another font replaces it") << "MS Sans Serif"
                                                  << "Amiri"
                                                  << "14"
                                                  << "Amiri" << 14.0;
        QTest::newRow("size as typed in arabic digits") << "Amiri"
                                                        << "Amiri"
                                                        << "١٠٫٥"
                                                        << "Amiri" << 10.5;
        QTest::newRow("size to the half point") << "Amiri"
                                                << "Amiri"
                                                << "10.3"
                                                << "Amiri" << 10.5;
        QTest::newRow("size no number") << "Amiri"
                                        << "Amiri"
                                        << "10,5"
                                        << "" << 0.0;
    }

    void chosenFont()
    {
        QFETCH(QString, held);
        QFETCH(QString, picked);
        QFETCH(QString, sizeText);
        QFETCH(QString, family);
        QFETCH(double, points);
        const QFont font = sized(held, 12);
        const FontChooser::Answer answer {
            picked.isEmpty() ? FontChooser::openingFont(font).family() : picked, sizeText
        };
        const std::optional<QFont> chosen = FontChooser::chosenFont(font, answer);
        if (family.isEmpty()) {
            QVERIFY(!chosen);
            return;
        }
        QVERIFY(chosen);
        QCOMPARE(chosen->family(), family);
        QCOMPARE(chosen->pointSizeF(), points);
    }

    void opensOnTheRegularStyleOfTheStandIn_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("no font has the name") << "MS Sans Serif";
        QTest::newRow("the system's other name of a font") << "Arial";
        QTest::newRow("installed") << "Amiri";
    }

    void opensOnTheRegularStyleOfTheStandIn()
    {
        QFETCH(QString, held);
        const auto dialog = shownDialog(sized(held, 14));
        const QFont shown = dialog->currentFont();
        // The font the system draws the name with, listed by the dialog.
        QCOMPARE(shown.family(), QFontInfo(QFont(held)).family());
        QVERIFY(QFontDatabase::families().contains(shown.family()));
        QVERIFY(!shown.bold());
        QVERIFY(!shown.italic());
        QCOMPARE(sizeBox(dialog.get())->text(), QStringLiteral("14"));
        QCOMPARE(FontChooser::openingFont(sized(held, 14)).family(), shown.family());

        // OK at once, or after a size only, keeps the name held.
        typeSize(dialog.get(), QStringLiteral("16"));
        const std::optional<QFont> chosen
            = FontChooser::chosenFont(sized(held, 14), FontChooser::answerOf(*dialog));
        QVERIFY(chosen);
        QCOMPARE(chosen->family(), held);
        QCOMPARE(chosen->pointSizeF(), 16.0);
        if (held == QStringLiteral("MS Sans Serif"))
            QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("font_dialog_stand_in")));
    }

    void sizeBoxTakesAPointAsTyped()
    {
        const auto dialog = shownDialog(sized(QStringLiteral("Amiri"), 10.5));
        // A stored 10.5 shows as it is, not as 11.
        QCOMPARE(sizeBox(dialog.get())->text(), QStringLiteral("10.5"));
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), 10.5);

        // A size picked in the list goes into the box.
        pickInList(dialog.get(), QStringLiteral("14"));
        QCOMPARE(sizeBox(dialog.get())->text(), QStringLiteral("14"));
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), 14.0);

        typeSize(dialog.get(), QStringLiteral("12.5"));
        QCOMPARE(sizeBox(dialog.get())->text(), QStringLiteral("12.5"));
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), 12.5);
        // Another style keeps the typed size in the sample.
        pickInList(dialog.get(), QStringLiteral("Bold"));
        QTRY_VERIFY(dialog->currentFont().bold());
        QCOMPARE(sizeBox(dialog.get())->text(), QStringLiteral("12.5"));
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), 12.5);
        // And so does another family.
        pickInList(dialog.get(), QStringLiteral("Noto Naskh Arabic"));
        QTRY_COMPARE(dialog->currentFont().family(), QStringLiteral("Noto Naskh Arabic"));
        QCOMPARE(sizeBox(dialog.get())->text(), QStringLiteral("12.5"));
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), 12.5);
        QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("font_dialog_half_point")));

        ui::MessageHook hook;
        clickOk(dialog.get());
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const std::optional<QFont> chosen = FontChooser::chosenFont(
            sized(QStringLiteral("Amiri"), 10.5), FontChooser::answerOf(*dialog));
        QVERIFY(chosen);
        QCOMPARE(chosen->family(), QStringLiteral("Noto Naskh Arabic"));
        QCOMPARE(chosen->pointSizeF(), 12.5);
    }

    // A size between half points is shown as the documents print it once
    // the box is left, drawn so in the sample, and answered so on OK.
    void sizeShownAsPrinted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("printed");
        QTest::newRow("up to the half point") << "10.3"
                                              << "10.5";
        QTest::newRow("down to the point") << "10.2"
                                           << "10";
        QTest::newRow("a quarter goes up") << "10.25"
                                           << "10.5";
        QTest::newRow("arabic digits") << "١٠٫٧٥"
                                       << "11";
        QTest::newRow("half point as typed") << "10.5"
                                             << "10.5";
    }

    void sizeShownAsPrinted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        const auto dialog = shownDialog(sized(QStringLiteral("Amiri"), 12));
        typeSize(dialog.get(), typed);
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), printed.toDouble());
        // Left for the list of families, the box shows the printed size.
        QTest::keyClick(sizeBox(dialog.get()), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(sizeBox(dialog.get())->text(), printed);
        if (typed == QStringLiteral("10.3"))
            QVERIFY(
                testing::saveRender(dialog.get(), QStringLiteral("font_dialog_shown_as_printed")));

        // Typed again and OK pressed at once.
        typeSize(dialog.get(), typed);
        ui::MessageHook hook;
        clickOk(dialog.get());
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(FontChooser::answerOf(*dialog).sizeText, printed);
        const std::optional<QFont> chosen = FontChooser::chosenFont(
            sized(QStringLiteral("Amiri"), 12), FontChooser::answerOf(*dialog));
        QVERIFY(chosen);
        QCOMPARE(chosen->pointSizeF(), printed.toDouble());
    }

    // Up and Down in the size box step through the list of sizes
    // (6 7 8 9 10 11 12 14 16 … 48 72), and the box follows.
    void arrowKeysStepThroughTheSizes_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("shown");
        QTest::newRow("down one") << 12.0 << int(Qt::Key_Down) << 1 << "14";
        QTest::newRow("up one") << 12.0 << int(Qt::Key_Up) << 1 << "11";
        QTest::newRow("down three") << 12.0 << int(Qt::Key_Down) << 3 << "18";
        QTest::newRow("down from a size not listed") << 10.5 << int(Qt::Key_Down) << 1 << "11";
        QTest::newRow("up from a size not listed") << 10.5 << int(Qt::Key_Up) << 1 << "10";
        QTest::newRow("up from the smallest") << 6.0 << int(Qt::Key_Up) << 1 << "6";
        QTest::newRow("down from the largest") << 72.0 << int(Qt::Key_Down) << 1 << "72";
        QTest::newRow("down from under the list") << 3.0 << int(Qt::Key_Down) << 1 << "6";
        QTest::newRow("up from under the list") << 3.0 << int(Qt::Key_Up) << 1 << "3";
        QTest::newRow("up from over the list") << 100.0 << int(Qt::Key_Up) << 1 << "72";
        QTest::newRow("down from over the list") << 100.0 << int(Qt::Key_Down) << 1 << "100";
    }

    void arrowKeysStepThroughTheSizes()
    {
        QFETCH(double, opening);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(QString, shown);
        const auto dialog = shownDialog(sized(QStringLiteral("Amiri"), opening));
        QLineEdit* box = sizeBox(dialog.get());
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->text(), shown);
        QVERIFY(box->hasFocus());
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), shown.toDouble());
        // The list marks the size shown, when it holds it.
        QListWidgetItem* current = sizeList(dialog.get())->currentItem();
        QCOMPARE(current ? current->text() : box->text(), shown);
        if (current)
            QVERIFY(current->isSelected());
    }

    // Page Up and Page Down in the size box move a page of the list, as they
    // do in the list itself; from a size not listed the page starts at the
    // listed size next to it that way.
    void pageKeysPageThroughTheSizes_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("from"); // where the list's own page starts
        QTest::newRow("page down") << 9.0 << int(Qt::Key_PageDown) << "9";
        QTest::newRow("page up") << 36.0 << int(Qt::Key_PageUp) << "36";
        QTest::newRow("page down from a size not listed") << 8.5 << int(Qt::Key_PageDown) << "9";
        QTest::newRow("page up from a size not listed") << 35.0 << int(Qt::Key_PageUp) << "28";
        QTest::newRow("page up near the top") << 8.0 << int(Qt::Key_PageUp) << "8";
        QTest::newRow("page down from over the list")
            << 100.0 << int(Qt::Key_PageDown) << QString();
    }

    void pageKeysPageThroughTheSizes()
    {
        QFETCH(double, opening);
        QFETCH(int, key);
        QFETCH(QString, from);
        const auto dialog = shownDialog(sized(QStringLiteral("Amiri"), opening));
        QLineEdit* box = sizeBox(dialog.get());
        QListWidget* list = sizeList(dialog.get());
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key(key));
        QVERIFY(box->hasFocus());
        const QString shown = box->text();
        QCOMPARE(sample(dialog.get())->font().pointSizeF(), shown.toDouble());
        if (from.isEmpty()) {
            // Nothing is listed that way: the size stays.
            QCOMPARE(shown, app::fontSizeText(opening));
            return;
        }
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(), shown);

        // The same key in the list itself, from where the page started.
        typeSize(dialog.get(), from);
        const int start = list->currentRow();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(shown, list->currentItem()->text());
        // A page is more than a step, unless the list ends first.
        const int moved = std::abs(list->currentRow() - start);
        const int end = key == Qt::Key_PageDown ? list->count() - 1 : 0;
        QVERIFY2(moved > 1 || list->currentRow() == end, qPrintable(shown));
        if (key == Qt::Key_PageDown && opening == 9.0)
            QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("font_dialog_page_down")));
    }

    // Under a Qt whose dialog is laid out otherwise, the parts this door
    // changes are not found: Qt's own size column stays, and OK answers
    // with the font and the size the dialog holds.
    void okAnswersWithoutTheDialogsParts()
    {
        FontChooser::setQtPartsUnknownForTests(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("size column was not found"));
        const auto dialog = shownDialog(sized(QStringLiteral("Amiri"), 12));
        QVERIFY(!sizeBox(dialog.get()));
        QLineEdit* qtBox = qtSizeBox(dialog.get());
        QVERIFY(qtBox);
        QVERIFY(qtBox->isVisible());
        QCOMPARE(qtBox->text(), QStringLiteral("12"));
        QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("font_dialog_without_parts")));

        pickInList(dialog.get(), QStringLiteral("Noto Naskh Arabic"));
        QTRY_COMPARE(dialog->currentFont().family(), QStringLiteral("Noto Naskh Arabic"));
        qtBox->setFocus();
        qtBox->selectAll();
        QTest::keyClicks(qtBox, QStringLiteral("14"));
        QTRY_COMPARE(dialog->currentFont().pointSize(), 14);

        ui::MessageHook hook;
        clickOk(dialog.get());
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const FontChooser::Answer answer = FontChooser::answerOf(*dialog);
        QCOMPARE(answer.family, QStringLiteral("Noto Naskh Arabic"));
        QCOMPARE(answer.sizeText, QStringLiteral("14"));
        const std::optional<QFont> chosen
            = FontChooser::chosenFont(sized(QStringLiteral("Amiri"), 12), answer);
        QVERIFY(chosen);
        QCOMPARE(chosen->family(), QStringLiteral("Noto Naskh Arabic"));
        QCOMPARE(chosen->pointSizeF(), 14.0);
    }

    // OK in the dialog choose() shows is never a cancel, whether or not the
    // dialog's parts were found.
    void chooseAnswersOk_data()
    {
        QTest::addColumn<bool>("partsUnknown");
        QTest::newRow("parts found") << false;
        QTest::newRow("parts not found") << true;
    }

    void chooseAnswersOk()
    {
        QFETCH(bool, partsUnknown);
        FontChooser::setQtPartsUnknownForTests(partsUnknown);
        if (partsUnknown)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("size column was not found"));
        QFont font = sized(QStringLiteral("Amiri"), 16);
        ui::MessageHook hook;
        pressOkInTheModalDialog();
        QVERIFY(FontChooser::choose(nullptr, QStringLiteral("Font"), font));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(font.family(), QStringLiteral("Amiri"));
        QCOMPARE(font.pointSizeF(), 16.0);
    }

    // A size typed and left stays whichever way the focus leaves the box:
    // the list of sizes taking the focus by Tab, Shift+Tab or a click does
    // not put its first size, 6, in its place. OK answers with the size as
    // printed; a row clicked and the arrow keys still pick a listed size, in
    // the list as in the box, the first step from a size not listed being
    // to its neighbour.
    void typedSizeKeptAsTheFocusMoves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<SizeWay>("way");
        QTest::addColumn<double>("answered"); // 0: the listed size a page past 14
        QTest::newRow("10.3, Tab") << "10.3" << SizeWay::Tab << 10.5;
        QTest::newRow("13, Tab") << "13" << SizeWay::Tab << 13.0;
        QTest::newRow("10.3, Shift+Tab") << "10.3" << SizeWay::Backtab << 10.5;
        QTest::newRow("13, Tab on and Shift+Tab back") << "13" << SizeWay::TabOnAndBack << 13.0;
        QTest::newRow("10.3, click into the list") << "10.3" << SizeWay::ClickIntoTheList << 10.5;
        QTest::newRow("13, click into the list") << "13" << SizeWay::ClickIntoTheList << 13.0;
        QTest::newRow("13, click into the list, Down")
            << "13" << SizeWay::ClickIntoTheListThenDown << 14.0;
        QTest::newRow("10.3, click into the list, Up")
            << "10.3" << SizeWay::ClickIntoTheListThenUp << 10.0;
        QTest::newRow("13, Tab, Down in the list") << "13" << SizeWay::TabThenDown << 14.0;
        QTest::newRow("12, Tab, Down in the list") << "12" << SizeWay::TabThenDown << 14.0;
        QTest::newRow("13, Tab, Page Down in the list") << "13" << SizeWay::TabThenPageDown << 0.0;
        QTest::newRow("13, a row clicked") << "13" << SizeWay::ClickARow << 16.0;
        QTest::newRow("10.3, Down in the box") << "10.3" << SizeWay::DownInTheBox << 11.0;
        QTest::newRow("10.3, Enter") << "10.3" << SizeWay::Enter << 10.5;
    }

    void typedSizeKeptAsTheFocusMoves()
    {
        QFETCH(QString, typed);
        QFETCH(SizeWay, way);
        QFETCH(double, answered);
        QFont font = sized(QStringLiteral("Amiri"), 9);
        ui::MessageHook hook;
        QString pagedTo; // where Page Down in the list went
        inTheModalDialog([&](QFontDialog* dialog) {
            typeSize(dialog, typed);
            leaveSizeBox(dialog, way);
            if (way == SizeWay::Tab && typed == QStringLiteral("10.3"))
                QVERIFY(testing::saveRender(dialog, QStringLiteral("font_dialog_tab_into_sizes")));
            if (way == SizeWay::TabThenPageDown) {
                // From 14, the listed size next to 13, a page on.
                QListWidget* list = sizeList(dialog);
                QVERIFY(list->currentItem());
                pagedTo = list->currentItem()->text();
                QVERIFY(pagedTo.toDouble() > 16);
            }
            if (dialog->isVisible())
                clickOk(dialog);
        });
        QVERIFY(FontChooser::choose(nullptr, QStringLiteral("Font"), font));
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(font.family(), QStringLiteral("Amiri"));
        QCOMPARE(font.pointSizeF(), answered == 0 ? pagedTo.toDouble() : answered);
    }

    void okRefusesASizeThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("comma") << "10,5";
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
    }

    void okRefusesASizeThatIsNoNumber()
    {
        QFETCH(QString, typed);
        const auto dialog = shownDialog(sized(QStringLiteral("Amiri"), 12));
        typeSize(dialog.get(), typed);
        QCOMPARE(sizeBox(dialog.get())->text(), typed);
        ui::MessageHook hook;
        clickOk(dialog.get());
        QCOMPARE(hook.texts(), QStringList { FontChooser::sizeRefusal() });
        QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
        // The dialog stays open for the user to mend the size.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->result() != QDialog::Accepted);

        typeSize(dialog.get(), QStringLiteral("11"));
        hook.clear();
        clickOk(dialog.get());
        QVERIFY(hook.shown().isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(FontChooser::answerOf(*dialog).sizeText, QStringLiteral("11"));
    }

    // Where two foundries share a family name the dialog lists both with
    // their foundries; the one picked is stored under the family name alone.
    void familySharedByTwoFoundriesStoredWithoutFoundry()
    {
        QString listed;
        for (const QString& family : QFontDatabase::families()) {
            if (family.endsWith(QLatin1Char(']')) && family.contains(QStringLiteral(" ["))) {
                listed = family;
                break;
            }
        }
        if (listed.isEmpty())
            QSKIP("no two installed fonts share a family name");
        const QString name = listed.left(listed.lastIndexOf(QStringLiteral(" [")));

        const auto dialog = shownDialog(sized(QStringLiteral("Amiri"), 12));
        pickInList(dialog.get(), listed);
        QTRY_COMPARE(dialog->currentFont().family(), listed);
        clickOk(dialog.get());
        const std::optional<QFont> chosen = FontChooser::chosenFont(
            sized(QStringLiteral("Amiri"), 12), FontChooser::answerOf(*dialog));
        QVERIFY(chosen);
        QCOMPARE(chosen->family(), name);
        // The name alone still finds that family's fonts.
        QVERIFY(QFontInfo(QFont(name)).family().startsWith(name));
    }
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestFontChooser)
#include "tst_font_chooser.moc"
