// The open-file dialog and the font dialog as a user meets them on a desktop
// whose theme puts icons on dialog buttons: every word they show is Arabic
// (only names stay as they are: files and folders, fonts, the program's own
// filters and the font dialog's title "Font"), sizes, kinds and dates
// included; paths read left to right; headers, cells and button captions
// are whole, the buttons without icons.

#include "gui/app/application.h"
#include "gui/settings/font_chooser.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/program_style.h"
#include "support/render_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

const QString kWorkbooks
    = QStringLiteral("Excel files: ( *.xls,*.xlsx ) (*.xls *.xlsx *.XLS *.XLSX)");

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

// The text a view draws for `index`: its delegate's, where it has its own.
QString shownText(const QAbstractItemView* view, const QModelIndex& index)
{
    const QVariant value = index.data();
    if (const auto* delegate
        = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
        return delegate->displayText(value, view->locale());
    return value.toString();
}

// Every text the dialog shows: its title, labels, buttons, boxes, headers
// and the rows of its lists that are in sight.
QStringList visibleTexts(QWidget* dialog)
{
    QStringList texts { dialog->windowTitle() };
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            texts << box->currentText();
        else if (auto* box = qobject_cast<QLineEdit*>(widget))
            texts << box->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
        else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            for (int i = 0; i < header->count(); ++i) {
                if (!header->isSectionHidden(i))
                    texts << header->model()->headerData(i, header->orientation()).toString();
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    if (view->viewport()->rect().intersects(view->visualRect(index)))
                        texts << shownText(view, index);
                }
            }
        }
    }
    return texts;
}

// The texts that still hold Latin letters once the names are taken out.
QStringList latinWords(const QStringList& texts, QStringList names)
{
    // Longer names first, so that a name holding a shorter one goes whole.
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList found;
    for (QString text : texts) {
        for (const QString& name : names)
            text.remove(name);
        if (text.contains(latin))
            found << text;
    }
    return found;
}

// Each button shows its caption whole, without an icon, clear of its edges.
void checkButtons(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        QString caption = button->text();
        caption.remove(QLatin1Char('&'));
        QVERIFY2(button->icon().isNull(), qPrintable(caption));
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect contents
            = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int room = (contents.width() - button->fontMetrics().horizontalAdvance(caption)) / 2;
        QVERIFY2(room >= 6, qPrintable(QStringLiteral("%1: %2").arg(caption).arg(room)));
    }
}

} // namespace

class TestFileDialogArabic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        QApplication::setStyle(new ButtonIconsStyle(new ui::ProgramStyle));
    }

    void fileDialogSpeaksArabic()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("مجلد الطلاب")));
        QFile workbook(folder.filePath(QStringLiteral("نتائج الفترة.xlsx")));
        QVERIFY(workbook.open(QIODevice::WriteOnly));
        workbook.write(QByteArray(5806, 'x'));
        workbook.close();

        const auto dialog = ui::FileChooser::buildOpenDialog(
            nullptr, ui::FileKind::Workbook, QStringLiteral("سنبراق"), kWorkbooks);
        dialog->setDirectory(folder.path());
        dialog->setViewMode(QFileDialog::Detail);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        const QAbstractItemModel* model = view->model();
        QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
        QApplication::processEvents();

        // What the list says of each entry, by name.
        QHash<QString, QStringList> rows;
        for (int row = 0; row < 2; ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << model->index(row, column, view->rootIndex()).data().toString();
            rows.insert(cells.first(), cells);
        }
        const QStringList folderRow = rows.value(QStringLiteral("مجلد الطلاب"));
        QCOMPARE(folderRow.value(2), QStringLiteral("مجلد"));
        const QStringList workbookRow = rows.value(QStringLiteral("نتائج الفترة.xlsx"));
        QCOMPARE(workbookRow.value(1), QStringLiteral("٥٫٦٧ كيلوبايت"));
        QVERIFY(!workbookRow.value(3).isEmpty());

        QStringList names = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names << QDir(folder.path()).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        names << QDir::home().dirName() << kWorkbooks
              << QStringLiteral("Excel files: ( *.xls,*.xlsx )");
        const QStringList latin = latinWords(visibleTexts(dialog.get()), names);
        QVERIFY2(latin.isEmpty(), qPrintable(latin.join(QStringLiteral(" | "))));

        // Headers and the cells of sizes, kinds and dates read whole, every
        // column in sight.
        QHeaderView* header = view->header();
        for (int column = 0; column < header->count(); ++column) {
            const int start = header->sectionViewportPosition(column);
            QVERIFY2(
                start >= 0 && start + header->sectionSize(column) <= header->viewport()->width(),
                qPrintable(model->headerData(column, Qt::Horizontal).toString()));
        }
        const QFontMetrics metrics(view->font());
        for (int column = 1; column < header->count(); ++column) {
            const QString caption = model->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                qPrintable(caption));
            for (const QStringList& cells : std::as_const(rows))
                QVERIFY2(
                    metrics.horizontalAdvance(cells.value(column)) < header->sectionSize(column),
                    qPrintable(caption + QStringLiteral(": ") + cells.value(column)));
        }

        // Paths read left to right.
        for (const char* name : { "lookInCombo", "fileNameEdit" }) {
            auto* box = dialog->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(box, name);
            QCOMPARE(box->layoutDirection(), Qt::LeftToRight);
        }
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        QCOMPARE(
            lookIn->currentText(), QDir::toNativeSeparators(QDir(folder.path()).absolutePath()));

        checkButtons(dialog.get());
        QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("file_dialog_detail")));
    }

    void fontDialogSpeaksArabic_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        // The stand-in for Arial (the reports' body font), and fonts whose
        // styles have other names: light and condensed, slanted.
        QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans") << 9;
        QTest::newRow("DejaVu Sans") << QStringLiteral("DejaVu Sans") << 14;
        QTest::newRow("Noto Sans") << QStringLiteral("Noto Sans") << 11;
        QTest::newRow("Amiri") << QStringLiteral("Amiri") << 14;
    }

    void fontDialogSpeaksArabic()
    {
        QFETCH(QString, family);
        QFETCH(int, size);
        const auto dialog = settings::FontChooser::buildDialog(
            nullptr, QStringLiteral("Font"), QFont(family, size));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->currentFont().family(), family);
        // The style held is the font's own: a regular font is not shown bold.
        QVERIFY(!dialog->currentFont().bold());
        QVERIFY(!dialog->currentFont().italic());

        // Names of fonts stay as the fonts give them, and the title as the
        // settings window gives it.
        QStringList names = QFontDatabase::families();
        names << QStringLiteral("Font");
        const QStringList latin = latinWords(visibleTexts(dialog.get()), names);
        QVERIFY2(latin.isEmpty(), qPrintable(latin.join(QStringLiteral(" | "))));

        checkButtons(dialog.get());
        if (QTest::currentDataTag() == QByteArray("Liberation Sans"))
            QVERIFY(testing::saveRender(dialog.get(), QStringLiteral("font_dialog")));
    }

    // The styles shown in Arabic are still the font's own: the font chosen
    // is the one the user picked.
    void fontDialogChoosesTheStylePicked()
    {
        const auto dialog = settings::FontChooser::buildDialog(
            nullptr, QStringLiteral("Font"), QFont(QStringLiteral("Liberation Sans"), 12));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QListView* styles = nullptr;
        for (QListView* list : dialog->findChildren<QListView*>()) {
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->index(row, 0).data().toString() == QStringLiteral("Bold"))
                    styles = list;
            }
        }
        QVERIFY(styles);
        const QModelIndex bold = [&] {
            for (int row = 0; row < styles->model()->rowCount(); ++row) {
                const QModelIndex index = styles->model()->index(row, 0);
                if (index.data().toString() == QStringLiteral("Bold"))
                    return index;
            }
            return QModelIndex();
        }();
        QCOMPARE(shownText(styles, bold), QStringLiteral("عريض"));
        QTest::mouseClick(
            styles->viewport(), Qt::LeftButton, {}, styles->visualRect(bold).center());
        QTRY_VERIFY(dialog->currentFont().bold());
        QVERIFY(!dialog->currentFont().italic());
        QCOMPARE(dialog->currentFont().family(), QStringLiteral("Liberation Sans"));
    }
};

QTEST_MAIN(TestFileDialogArabic)
#include "tst_file_dialog_arabic.moc"
