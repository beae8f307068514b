// The open-file dialog as a user meets it on a desktop whose theme puts
// icons on dialog buttons: every button's text is drawn whole, each filter's
// Latin description reads in place in the right-to-left dialog, and the
// filter still picks the files it names. It opens where the school's files
// are: the folder last used for the kind of file, at first the user's
// documents or home folder, never the folder the program was started from.

#include "core/app/config.h"
#include "core/common/bidi.h"
#include "gui/app/application.h"
#include "gui/ui/file_chooser.h"
#include "support/render_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QSettings>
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

const QString kTemplates = QStringLiteral("(*.dotx,*.docx) (*.dotx *.docx)");

// The folder a dialog of `kind` shows on opening.
QString openedIn(ui::FileKind kind)
{
    const auto dialog
        = ui::FileChooser::buildOpenDialog(nullptr, kind, QStringLiteral("سنبراق"), kTemplates);
    return dialog->directory().absolutePath();
}

const QList<ui::FileKind> kKinds { ui::FileKind::Template, ui::FileKind::Logo,
    ui::FileKind::Workbook };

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
        m_home = qgetenv("HOME");
        m_configHome = qgetenv("XDG_CONFIG_HOME");
        m_startedIn = QDir::currentPath();
        // Qt's file dialog keeps its state in Qt's own settings, in a folder
        // Qt settles on at their first use and keeps: one that lasts as long
        // as this program, not the first test's home, which a later dialog
        // would make again once that test has removed it.
        m_qtSettings = std::make_unique<QTemporaryDir>();
        QVERIFY(m_qtSettings->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_qtSettings->path());
    }

    // Each test in a home of its own, with its own settings, started from a
    // checkout as scripts/run.sh starts the program.
    void init()
    {
        m_user = std::make_unique<QTemporaryDir>();
        QVERIFY(m_user->isValid());
        QVERIFY(QDir(m_user->path()).mkpath(QStringLiteral("home/.config")));
        QVERIFY(QDir(m_user->path()).mkpath(QStringLiteral("checkout")));
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
        app::setSettingsFile(m_user->filePath(QStringLiteral("settings.ini")));
        QVERIFY(QDir::setCurrent(m_user->filePath(QStringLiteral("checkout"))));
    }

    void cleanup()
    {
        QDir::setCurrent(m_startedIn);
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_configHome);
        m_user.reset();
    }

    void buttonTextIsWhole()
    {
        const auto dialog = ui::FileChooser::buildOpenDialog(
            nullptr, ui::FileKind::Template, QStringLiteral("سنبراق"), kTemplates);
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
        const auto dialog = ui::FileChooser::buildOpenDialog(
            nullptr, ui::FileKind::Template, QStringLiteral("سنبراق"), filter);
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

    // The first time, every kind opens in the user's documents folder where
    // there is one (under the name the desktop gives it), else in his home.
    void firstTimeInDocumentsOrHome_data()
    {
        QTest::addColumn<QString>("documents"); // made under the home folder
        QTest::addColumn<QString>("userDirs"); // the desktop's user-dirs.dirs
        QTest::addColumn<QString>("expected"); // under the home folder
        QTest::newRow("Documents") << "Documents" << QString() << "Documents";
        QTest::newRow("no Documents") << QString() << QString() << QString();
        QTest::newRow("named by the desktop") << "المستندات"
                                              << "XDG_DOCUMENTS_DIR=\"$HOME/المستندات\"\n"
                                              << "المستندات";
        QTest::newRow("named by the desktop, not made") << "Documents"
                                                        << "XDG_DOCUMENTS_DIR=\"$HOME/المستندات\"\n"
                                                        << QString();
    }

    void firstTimeInDocumentsOrHome()
    {
        QFETCH(QString, documents);
        QFETCH(QString, userDirs);
        QFETCH(QString, expected);
        if (!documents.isEmpty())
            QVERIFY(QDir(home()).mkpath(documents));
        if (!userDirs.isEmpty()) {
            QFile file(home() + QStringLiteral("/.config/user-dirs.dirs"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8());
        }
        const QString folder = expected.isEmpty() ? home() : home() + QLatin1Char('/') + expected;
        QCOMPARE(ui::FileChooser::firstFolder(), folder);
        for (ui::FileKind kind : kKinds) {
            QCOMPARE(ui::FileChooser::startFolder(kind), folder);
            QCOMPARE(openedIn(kind), folder);
        }
        QVERIFY(QDir::currentPath() != folder);
    }

    // Each kind opens where a file of that kind was last chosen; a cancel
    // changes nothing, and the settings the program already keeps stay.
    void remembersTheFolderOfEachKind()
    {
        app::setSettingValue(QStringLiteral("state_DontShow"), QStringLiteral("DontShow"));
        QDir user(m_user->path());
        const QMap<ui::FileKind, QString> folders {
            { ui::FileKind::Template, user.filePath(QStringLiteral("نماذج المدرسة")) },
            { ui::FileKind::Logo, user.filePath(QStringLiteral("pictures")) },
            { ui::FileKind::Workbook, user.filePath(QStringLiteral("home/Downloads")) },
        };
        for (auto it = folders.begin(); it != folders.end(); ++it) {
            QVERIFY(user.mkpath(it.value()));
            ui::FileChooser::setNextFileForTests(it.value() + QStringLiteral("/chosen.file"));
            QCOMPARE(ui::FileChooser::chooseOpenFile(nullptr, it.key(), {}, {}),
                it.value() + QStringLiteral("/chosen.file"));
        }
        ui::FileChooser::setNextFileForTests(QString()); // a cancel
        QCOMPARE(ui::FileChooser::chooseOpenFile(nullptr, ui::FileKind::Logo, {}, {}), QString());
        for (auto it = folders.begin(); it != folders.end(); ++it)
            QCOMPARE(openedIn(it.key()), it.value());

        // Kept for the next run, one clearly named key per kind beside the
        // settings.
        QSettings stored(m_user->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("LastFolders/templates")).toString(),
            folders[ui::FileKind::Template]);
        QCOMPARE(stored.value(QStringLiteral("LastFolders/logo")).toString(),
            folders[ui::FileKind::Logo]);
        QCOMPARE(stored.value(QStringLiteral("LastFolders/workbooks")).toString(),
            folders[ui::FileKind::Workbook]);
        QCOMPARE(stored.value(QStringLiteral("Settings/state_DontShow")).toString(),
            QStringLiteral("DontShow"));
    }

    // A remembered folder that has gone (a stick taken out, a folder deleted
    // or replaced by a file) opens the first-time folder instead.
    void goneFolderFallsBackToTheFirst_data()
    {
        QTest::addColumn<QString>("becomes");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("a file") << "a file";
        QTest::newRow("relative") << "relative";
    }

    void goneFolderFallsBackToTheFirst()
    {
        QFETCH(QString, becomes);
        QVERIFY(QDir(home()).mkpath(QStringLiteral("Documents")));
        const QString folder = m_user->filePath(QStringLiteral("stick/letters"));
        QVERIFY(QDir().mkpath(folder));
        ui::FileChooser::setNextFileForTests(folder + QStringLiteral("/a.dotx"));
        ui::FileChooser::chooseOpenFile(nullptr, ui::FileKind::Template, {}, {});
        QCOMPARE(openedIn(ui::FileKind::Template), folder);

        QVERIFY(QDir(folder).removeRecursively());
        if (becomes == QLatin1String("a file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (becomes == QLatin1String("relative")) {
            // A name without its folders would be taken from wherever the
            // program was started.
            QVERIFY(QDir().mkpath(QStringLiteral("letters")));
            app::setLastFolder(QStringLiteral("templates"), QStringLiteral("letters"));
        }
        QCOMPARE(openedIn(ui::FileKind::Template), home() + QStringLiteral("/Documents"));
    }

private:
    QString home() const { return m_user->filePath(QStringLiteral("home")); }

    std::unique_ptr<QTemporaryDir> m_user;
    std::unique_ptr<QTemporaryDir> m_qtSettings;
    QByteArray m_home;
    QByteArray m_configHome;
    QString m_startedIn;
};

QTEST_MAIN(TestFileChooser)
#include "tst_file_chooser.moc"
