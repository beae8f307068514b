// The open-file dialog as a user meets it on a desktop whose theme puts
// icons on dialog buttons: every button's text is drawn whole, each filter's
// Latin description reads in place in the right-to-left dialog, and the
// filter still picks the files it names.

#include "core/common/bidi.h"
#include "gui/app/application.h"
#include "gui/ui/file_chooser.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a desktop theme (GNOME's, KDE's) asks of dialog buttons.
class ButtonIconsStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returned) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QImage withTextColour(QPushButton* button, const QColor& colour)
{
    QPalette palette = button->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::ButtonText, colour);
    button->setPalette(palette);
    return button->grab().toImage();
}

// Where the button's text is drawn: the pixels that change with its colour.
QRect textInk(QPushButton* button)
{
    const QPalette original = button->palette();
    const QImage red = withTextColour(button, Qt::red);
    const QImage blue = withTextColour(button, Qt::blue);
    button->setPalette(original);
    QRect ink;
    for (int y = 0; y < red.height(); ++y) {
        for (int x = 0; x < red.width(); ++x) {
            if (red.pixel(x, y) != blue.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QStringList enabledNames(QListView* list)
{
    QStringList names;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        if (model->flags(index) & Qt::ItemIsEnabled)
            names << index.data().toString();
    }
    names.sort();
    return names;
}

} // namespace

class TestFileChooser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        QApplication::setStyle(
            new ButtonIconsStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    }

    void buttonTextIsWhole()
    {
        const auto dialog = ui::FileChooser::buildOpenDialog(
            nullptr, QStringLiteral("سنبراق"), QStringLiteral("(*.dotx,*.docx) (*.dotx *.docx)"));
        dialog->resize(760, 480);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QStringList captions;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            QString text = button->text();
            captions << text.remove(QLatin1Char('&'));
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect contents
                = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QFontMetrics metrics(button->font());
            const int iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            QVERIFY2(
                metrics.horizontalAdvance(text) + iconRoom <= contents.width(), qPrintable(text));
            const QRect ink = textInk(button);
            QVERIFY2(contents.contains(ink), qPrintable(text));
            QVERIFY2(ink.width() >= metrics.tightBoundingRect(text).width() - 1,
                qPrintable(QStringLiteral("%1: %2 < %3")
                               .arg(text)
                               .arg(ink.width())
                               .arg(metrics.tightBoundingRect(text).width())));
        }
        // Qt's own dialog, in Arabic.
        QVERIFY2(captions.contains(QStringLiteral("افتح")), qPrintable(captions.join(',')));
        QVERIFY2(captions.contains(QStringLiteral("ألغِ")), qPrintable(captions.join(',')));
        QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("file_dialog")));
    }

    // The program's own filters: the description shown reads in place, and
    // the patterns still choose the files.
    void filterReadsInPlaceAndStillChooses_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("templates") << QStringLiteral("(*.dotx,*.docx,*.dot,*.doc) (*.dotx *.docx "
                                                     "*.dot *.doc *.DOTX *.DOCX *.DOT *.DOC)")
                                   << QStringLiteral("(*.dotx,*.docx,*.dot,*.doc)")
                                   << QStringList { "a.dotx", "b.DOCX", "c.dot", "d.doc" };
        QTest::newRow("logo") << QStringLiteral(
            "(*.bmp,*.jpg,*.pcx,*.gif) (*.bmp *.jpg *.pcx *.gif *.BMP *.JPG *.PCX *.GIF)")
                              << QStringLiteral("(*.bmp,*.jpg,*.pcx,*.gif)")
                              << QStringList { "h.GIF", "i.jpg" };
        QTest::newRow("workbooks")
            << QStringLiteral("Excel files: ( *.xls,*.xlsx ) (*.xls *.xlsx *.XLS *.XLSX)")
            << QStringLiteral("Excel files: ( *.xls,*.xlsx )") << QStringList { "f.xlsx", "g.XLS" };
    }

    void filterReadsInPlaceAndStillChooses()
    {
        QFETCH(QString, filter);
        QFETCH(QString, description);
        QFETCH(QStringList, chosen);
        QTemporaryDir folder;
        for (const char* name : { "a.dotx", "b.DOCX", "c.dot", "d.doc", "e.txt", "a.dotx.bak",
                 "f.xlsx", "g.XLS", "h.GIF", "i.jpg", "j.png" }) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const auto dialog
            = ui::FileChooser::buildOpenDialog(nullptr, QStringLiteral("سنبراق"), filter);
        dialog->setDirectory(folder.path());
        dialog->resize(760, 480);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QCOMPARE(types->currentText(), common::isolated(description));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(list);
        QTRY_COMPARE(enabledNames(list), chosen);
        if (QTest::currentDataTag() == QByteArray("templates"))
            QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("file_dialog_templates")));
    }
};

QTEST_MAIN(TestFileChooser)
#include "tst_file_chooser.moc"
