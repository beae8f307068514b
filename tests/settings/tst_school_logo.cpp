// The settings that printing reads and the school's logo, without windows:
// restoring the default fonts, replacing the logo (checked, atomic) and the
// ready-made logo delivered with the program. The logo is the school's: in
// a data folder several accounts share through a group it takes the folder's
// group and the group's rights.

#include "core/app/school_logo.h"
#include "core/app/school_settings.h"
#include "core/common/bidi.h"
#include "core/common/error.h"
#include "support/file_size_limit.h"
#include "support/group_shared_folder.h"
#include "support/program_folder.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTest>

namespace {

// The stored columns of letterhead line i (Arabic 1-5, then English 1-5):
// its text, its font size and its font's face.
struct LineColumns
{
    QString text;
    QString size;
    QString font;
};
LineColumns lineColumns(int i)
{
    const QString language = i < 5 ? QStringLiteral("a") : QStringLiteral("e");
    const QString name = language + QLatin1Char('_') + QString::number(i % 5 + 1);
    return { name, QLatin1Char('s') + name, QLatin1Char('k') + name };
}
constexpr int kLines = 2 * app::kLetterheadLines;

const QString kGifFixture = QStringLiteral(TEST_FIXTURES "/logo-96x48.gif");
const QString kReadyMadeLogo
    = QStringLiteral(SOURCE_ROOT "/resources/program_folder/doc/Zorederu vu Zazududad.gif");

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A picture file in `format` ("BMP", "JPG", "GIF" is not writable by Qt).
QByteArray pictureBytes(const char* format, const QColor& colour, int side = 32)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    // Noise so that a compressed picture still has some size.
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 3)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestSchoolLogo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restoreTouchesOnlyLinesWithText_data();
    void restoreTouchesOnlyLinesWithText();
    void printingReadsWhatTheSettingsWrite();
    void pictureReplacesLogoWhateverItsName_data();
    void pictureReplacesLogoWhateverItsName();
    void nonPictureIsRefusedAndOldLogoKept_data();
    void nonPictureIsRefusedAndOldLogoKept();
    void truncatedPictureIsRefusedAndOldLogoKept_data();
    void truncatedPictureIsRefusedAndOldLogoKept();
    void noCutOfAGifIsTaken();
    void failedCopyLeavesOldLogo();
    void deliveredReadyMadeLogoIsAPicture();
    void logoTakesTheFolderSharing_data();
    void logoTakesTheFolderSharing();
};

void TestSchoolLogo::restoreTouchesOnlyLinesWithText_data()
{
    // Lines without text (Arabic 1-5 then English 1-5), given as ten flags.
    QTest::addColumn<QString>("emptyLines"); // 'x' = no text, 'n' = no value, '.' = text
    QTest::newRow("a_2 and e_4 empty") << ".x.....x..";
    QTest::newRow("every line has text") << "..........";
    QTest::newRow("no line has text") << "xxxxxnnnnn";
    QTest::newRow("first lines without value") << "n....n....";
}

void TestSchoolLogo::restoreTouchesOnlyLinesWithText()
{
    QFETCH(QString, emptyLines);
    testing::ProgramFolder folder;
    for (int i = 0; i < kLines; ++i) {
        const LineColumns line = lineColumns(i);
        const QString text = emptyLines[i] == 'x' ? QString("''")
            : emptyLines[i] == 'n'                ? QString("NULL")
                                                  : QString("'line'");
        folder.exec(QString("UPDATE optionform SET %1 = %2, %3 = 33, %4 = 'Old Font'")
                        .arg(line.text, text, line.size, line.font));
    }
    folder.exec("UPDATE optionform SET mozaf_s = 20, mozaf_k = 'Old Body', show_e = 'لا'");
    auto session = folder.session();
    app::SchoolSettings changed = session->settings();
    app::restoreDefaultFonts(changed);
    session->storeSettings(changed);

    db::Database check;
    check.open(folder.databasePath(), app::databaseKey());
    for (int i = 0; i < kLines; ++i) {
        const LineColumns line = lineColumns(i);
        const auto row = check
                             .query(QString("SELECT %1, %2, %3 FROM optionform")
                                        .arg(line.text, line.size, line.font))
                             .rows.at(0);
        if (emptyLines[i] != '.') {
            QCOMPARE(row.at(1).toInt(), 33);
            QCOMPARE(row.at(2).toString(), QString("Old Font"));
        } else {
            QCOMPARE(row.at(0).toString(), QString("line"));
            QCOMPARE(row.at(1).toInt(), i % 5 == 0 ? 14 : 10);
            QCOMPARE(row.at(1).typeId(), QMetaType::LongLong); // a whole number
            QCOMPARE(row.at(2).toString(), QString("MS Sans Serif"));
        }
    }
    const auto body = check.query("SELECT mozaf_s, mozaf_k, show_e FROM optionform").rows.at(0);
    QCOMPARE(body.at(0).toInt(), 9);
    QCOMPARE(body.at(1).toString(), QString("Arial"));
    QCOMPARE(body.at(2).toString(), QString("لا"));
}

void TestSchoolLogo::printingReadsWhatTheSettingsWrite()
{
    testing::ProgramFolder folder;
    auto session = folder.session();
    app::SchoolSettings changed = session->settings();
    for (int i = 0; i < kLines; ++i) {
        changed.line(i).text = QString("نص %1").arg(i);
        changed.line(i).font
            = { QString("Font %1").arg(i), app::FontSize(QString::number(11 + i) + ".5") };
    }
    changed.bodyFont = { "Body Font", app::FontSize(QString("10.5")) };
    changed.thirdColumn = app::StoredChoice<app::ThirdColumn>::fromWord("لا");
    changed.logoHeight = app::Points(QString("120"));
    changed.logoWidth = app::Points(QString("70"));
    session->storeSettings(changed);
    session->reloadSettings();

    // What the reports and letters are given, read back from the stored row.
    const app::SchoolSettings& printed = session->settings();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(
            printed.arabicLines[size_t(i)].text, std::optional<QString>(QString("نص %1").arg(i)));
        QCOMPARE(printed.arabicLines[size_t(i)].font.size.text(), QString::number(11 + i) + ".5");
        QCOMPARE(printed.arabicLines[size_t(i)].font.face, QString("Font %1").arg(i));
        QCOMPARE(printed.englishLines[size_t(i)].text,
            std::optional<QString>(QString("نص %1").arg(i + 5)));
        QCOMPARE(printed.englishLines[size_t(i)].font.size.text(), QString::number(16 + i) + ".5");
        QCOMPARE(printed.englishLines[size_t(i)].font.face, QString("Font %1").arg(i + 5));
    }
    QCOMPARE(printed.bodyFont.size.text(), QString("10.5"));
    QCOMPARE(printed.bodyFont.face, QString("Body Font"));
    QCOMPARE(printed.thirdColumn.word(), QString("لا"));
    QCOMPARE(printed.logoHeight.text(), QString("120"));
    QCOMPARE(printed.logoWidth.text(), QString("70"));
    QCOMPARE(printed.logoFile, app::logoPath(*session));
}

void TestSchoolLogo::pictureReplacesLogoWhateverItsName_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("bitmap") << QByteArray("BMP") << "school.bmp";
    QTest::newRow("jpeg") << QByteArray("JPG") << "school.JPG";
    QTest::newRow("jpeg named .gif") << QByteArray("JPG") << "school.gif";
    QTest::newRow("png") << QByteArray("PNG") << "school.png";
    QTest::newRow("x bitmap") << QByteArray("XBM") << "school.gif";
    QTest::newRow("gif") << QByteArray("GIF") << "school.gif";
    // Some writers leave out the closing byte; every image is whole.
    QTest::newRow("gif without its trailer") << QByteArray("GIF-") << "school.gif";
}

void TestSchoolLogo::pictureReplacesLogoWhateverItsName()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    testing::ProgramFolder folder;
    auto session = folder.session();
    const QString logo = app::logoPath(*session);
    writeFile(logo, pictureBytes("BMP", Qt::red));
    const QByteArray bytes = format == "GIF" ? fileBytes(kGifFixture)
        : format == "GIF-"                   ? fileBytes(kGifFixture).chopped(1)
                                             : pictureBytes(format.constData(), Qt::blue);
    QVERIFY(!bytes.isEmpty());
    writeFile(folder.file(name), bytes);

    app::replaceLogo(folder.file(name), logo);
    // The bytes are kept: a bitmap stays a bitmap under the ".gif" name.
    QCOMPARE(fileBytes(logo), bytes);
    QVERIFY(!app::readPicture(logo).isNull());
    QCOMPARE(QDir(folder.file("data_folder")).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "shear.gif", "vardelio.db" }));
}

void TestSchoolLogo::nonPictureIsRefusedAndOldLogoKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::newRow("text under a picture's name") << QByteArray("not a picture") << "fake.bmp";
    QTest::newRow("empty file") << QByteArray() << "empty.gif";
    // A PCX file: offered by the chooser, but not a picture the program reads.
    QTest::newRow("pcx") << QByteArray::fromHex("0a0501080000000007000700") + QByteArray(116, 0)
                         << "logo.pcx";
    QTest::newRow("truncated jpeg") << pictureBytes("JPG", Qt::green).left(40) << "cut.jpg";
}

void TestSchoolLogo::nonPictureIsRefusedAndOldLogoKept()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    testing::ProgramFolder folder;
    auto session = folder.session();
    const QString logo = app::logoPath(*session);
    const QByteArray old = pictureBytes("BMP", Qt::red);
    writeFile(logo, old);
    writeFile(folder.file(name), content);

    QVERIFY_THROWS_EXCEPTION(common::Error, app::replaceLogo(folder.file(name), logo));
    QCOMPARE(fileBytes(logo), old);
    QVERIFY_THROWS_EXCEPTION(common::Error, app::replaceLogo(folder.file("missing.bmp"), logo));
    QCOMPARE(fileBytes(logo), old);
}

void TestSchoolLogo::truncatedPictureIsRefusedAndOldLogoKept_data()
{
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<qsizetype>("kept"); // bytes of the whole file left
    const QByteArray readyMade = fileBytes(kReadyMadeLogo);
    const QByteArray gif = fileBytes(kGifFixture);
    const QByteArray jpeg = pictureBytes("JPG", Qt::green, 200);
    const QByteArray bitmap = pictureBytes("BMP", Qt::green, 200);
    const QByteArray xbm = pictureBytes("XBM", Qt::black, 200);
    QTest::newRow("gif cut in half") << readyMade << readyMade.size() / 2;
    QTest::newRow("gif cut near its end") << readyMade << readyMade.size() - 40;
    QTest::newRow("small gif cut in its first rows") << gif << gif.size() / 4;
    QTest::newRow("jpeg cut in half") << jpeg << jpeg.size() / 2;
    QTest::newRow("jpeg without its end marker") << jpeg << jpeg.size() - 2;
    QTest::newRow("bitmap cut in half") << bitmap << bitmap.size() / 2;
    QTest::newRow("bitmap short of one byte") << bitmap << bitmap.size() - 1;
    QTest::newRow("x bitmap cut in half") << xbm << xbm.size() / 2;
}

// A picture cut short still decodes in these formats, the missing part drawn
// black or grey; it is not taken as the logo, which stays as it was.
void TestSchoolLogo::truncatedPictureIsRefusedAndOldLogoKept()
{
    QFETCH(QByteArray, whole);
    QFETCH(qsizetype, kept);
    QVERIFY(whole.size() > 100);
    const QByteArray cut = whole.left(kept);
    {
        // What the picture reader alone makes of the cut file.
        QBuffer buffer;
        buffer.setData(cut);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QVERIFY(!reader.read().isNull());
    }
    testing::ProgramFolder folder;
    auto session = folder.session();
    const QString logo = app::logoPath(*session);
    const QByteArray old = pictureBytes("BMP", Qt::red);
    writeFile(logo, old);
    writeFile(folder.file("cut.gif"), cut);
    writeFile(folder.file("whole.gif"), whole);

    QVERIFY(app::readPicture(folder.file("cut.gif")).isNull());
    try {
        app::replaceLogo(folder.file("cut.gif"), logo);
        QFAIL("a picture cut short became the logo");
    } catch (const common::Error& e) {
        QCOMPARE(
            e.message(), "الملف \"" + common::isolatedPath("cut.gif") + "\" ليس صورة يمكن قراءتها");
    }
    QCOMPARE(fileBytes(logo), old);
    QVERIFY(!app::readPicture(logo).isNull());
    // The same picture whole is taken.
    QVERIFY(!app::readPicture(folder.file("whole.gif")).isNull());
    app::replaceLogo(folder.file("whole.gif"), logo);
    QCOMPARE(fileBytes(logo), whole);
}

// Wherever a GIF is cut, short of its closing byte, it is not a whole picture.
void TestSchoolLogo::noCutOfAGifIsTaken()
{
    const QByteArray gif = fileBytes(kGifFixture);
    QVERIFY(!app::decodePicture(gif).isNull());
    QList<qsizetype> taken;
    for (qsizetype kept = 0; kept < gif.size() - 1; ++kept) {
        if (!app::decodePicture(gif.left(kept)).isNull())
            taken << kept;
    }
    QCOMPARE(taken, QList<qsizetype>());
}

void TestSchoolLogo::failedCopyLeavesOldLogo()
{
    testing::ProgramFolder folder;
    auto session = folder.session();
    const QString logo = app::logoPath(*session);
    const QByteArray old = pictureBytes("BMP", Qt::red);
    writeFile(logo, old);
    const QByteArray big = pictureBytes("BMP", Qt::blue, 200); // about 160 KB
    writeFile(folder.file("big.bmp"), big);

    bool failed = false;
    {
        // The write fails half-way, as on a full disk.
        testing::FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        try {
            app::replaceLogo(folder.file("big.bmp"), logo);
        } catch (const common::Error& e) {
            failed = !e.message().isEmpty();
        }
    }

    QVERIFY(failed);
    QCOMPARE(fileBytes(logo), old);
    // No half-written copy is left beside it.
    QCOMPARE(QDir(folder.file("data_folder")).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "shear.gif", "vardelio.db" }));
}

void TestSchoolLogo::deliveredReadyMadeLogoIsAPicture()
{
    QImageReader reader(kReadyMadeLogo);
    QCOMPARE(reader.format(), QByteArray("gif"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(400, 400));
    // White corners (a white background) and ink on the outer ring.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(image.pixelColor(397, 397), QColor(Qt::white));
    const QColor ring = image.pixelColor(200, 200 - 186);
    QVERIFY(ring.green() > ring.red() + 40);
}

void TestSchoolLogo::logoTakesTheFolderSharing_data()
{
    QTest::addColumn<bool>("shared"); // the folder is given the sharing group
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("oldLogoMode"); // 0: no logo yet
    QTest::addColumn<int>("logoMode");

    QTest::newRow("first logo, folder of its owner alone") << false << 0700 << 0 << 0600;
    QTest::newRow("logo replaced, folder of its owner alone") << false << 0700 << 0644 << 0600;
    QTest::newRow("first logo, shared folder") << true << 02770 << 0 << 0660;
    // A logo from before the folder was shared, or the ready-made one put
    // back by another account.
    QTest::newRow("logo of its owner alone replaced, shared folder")
        << true << 02770 << 0600 << 0660;
    // Without the setgid bit the system gives a new file its maker's group.
    QTest::newRow("shared folder without its setgid bit") << true << 0770 << 0 << 0660;
}

// Whatever the umask, the maker's group and the mode of the logo it
// replaces, the logo is for the accounts the data folder is for, and for no
// other.
void TestSchoolLogo::logoTakesTheFolderSharing()
{
    QFETCH(bool, shared);
    QFETCH(int, folderMode);
    QFETCH(int, oldLogoMode);
    QFETCH(int, logoMode);
    testing::ProgramFolder folder;
    auto session = folder.session();
    const QString logo = app::logoPath(*session);
    const gid_t group = shared ? testing::sharingGroup() : ::getegid();
    QVERIFY(testing::setGroupAndMode(
        folder.file(QStringLiteral("data_folder")), group, mode_t(folderMode)));
    if (oldLogoMode != 0) {
        writeFile(logo, pictureBytes("BMP", Qt::red));
        QVERIFY(testing::setGroupAndMode(logo, ::getegid(), mode_t(oldLogoMode)));
    }
    writeFile(folder.file(QStringLiteral("school.png")), pictureBytes("PNG", Qt::blue));

    app::replaceLogo(folder.file(QStringLiteral("school.png")), logo);

    const auto made = testing::ownershipOf(logo);
    QVERIFY(made);
    QVERIFY2(made->group == group && made->mode == mode_t(logoMode),
        qPrintable(testing::described(*made)));
    QCOMPARE(fileBytes(logo), pictureBytes("PNG", Qt::blue));
}

QTEST_MAIN(TestSchoolLogo)
#include "tst_school_logo.moc"
