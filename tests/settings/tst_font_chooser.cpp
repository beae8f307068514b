// The font dialog of the report settings as a user meets it: the font it
// opens on when the stored name is no installed font's, a size with a point
// typed into its size box, a size that is no number refused at OK, and the
// name a choice is stored under.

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
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using settings::FontChooser;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QLineEdit* sizeBox(QFontDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fontSizeBox"));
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
    QTest::keyClicks(box, text);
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

} // namespace

class TestFontChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::setupApplication(*qApp); }

    void typedSizes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("size");
        QTest::newRow("whole") << "12" << std::optional<double>(12);
        QTest::newRow("half point") << "10.5" << std::optional<double>(10.5);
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

    void typedSizes()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, size);
        QCOMPARE(app::typedFontSize(typed), size);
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
