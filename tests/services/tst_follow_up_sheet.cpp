// The follow-up sheet as a document: built from a layout and a list of
// students, saved, and read back from its file.

#include "core/common/error.h"
#include "core/platform/office/pdf_converter.h"
#include "core/services/follow_up_sheet.h"
#include "services/sheet_reader.h"
#include "support/docx_readback.h"
#include "support/pdf_words.h"
#include "support/render_dir.h"
#include "support/whole_words.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace services;
using platform::docx::Orientation;
using testing::cellOf;
using testing::ReadSheet;
using testing::textOf;

namespace {

const QStringList kThreeStudents
    = { QStringLiteral("أحمد علي"), QStringLiteral("بدر سالم"), QStringLiteral("خالد فهد") };

FollowUpLayout homeworkAndAbsence()
{
    FollowUpLayout layout;
    layout.sections = { { QStringLiteral("الواجبات"), 4 }, { QStringLiteral("الغياب"), 2 } };
    layout.fontSize = 10;
    layout.subject = QStringLiteral("الرياضيات");
    layout.className = QStringLiteral("الأول متوسط");
    layout.section = QStringLiteral("أ");
    return layout;
}

// The sections the window offers, as a teacher lays them out: two of them
// one box wide.
FollowUpLayout naturalSections(double fontSize, Orientation orientation)
{
    FollowUpLayout layout = homeworkAndAbsence();
    layout.sections = { { QStringLiteral("المشاركة"), 6 }, { QStringLiteral("الواجبات"), 6 },
        { QStringLiteral("الغياب"), 5 }, { QStringLiteral("اختبار الفترة"), 1 },
        { QStringLiteral("المجموع"), 1 } };
    layout.fontSize = fontSize;
    layout.orientation = orientation;
    return layout;
}

const QStringList kSectionWords
    = { QStringLiteral("المشاركة"), QStringLiteral("الواجبات"), QStringLiteral("الغياب"),
          QStringLiteral("اختبار"), QStringLiteral("الفترة"), QStringLiteral("المجموع") };

} // namespace

class TestFollowUpSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<ReadSheet> saveAndRead(const platform::docx::Document& document)
    {
        const QString path = m_dir.filePath(QStringLiteral("sheet.docx"));
        document.save(path);
        return std::make_unique<ReadSheet>(path);
    }

private Q_SLOTS:
    void threeStudentsTwoSections()
    {
        const auto sheet = saveAndRead(buildFollowUpSheet(homeworkAndAbsence(), kThreeStudents));
        QCOMPARE(sheet->tableCount(), 1);
        QCOMPARE(int(sheet->rows.size()), 4);
        QCOMPARE(int(sheet->columnWidths.size()), 8);
        QVERIFY(sheet->rightToLeft);

        QCOMPARE(sheet->rowTexts(0), (QStringList { "م", "الاسم", "الواجبات", "الغياب" }));
        std::vector<int> spans;
        for (const auto& cell : sheet->rows[0])
            spans.push_back(cell.span);
        QCOMPARE(spans, (std::vector<int> { 1, 1, 4, 2 }));
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(int(sheet->rows[size_t(r)].size()), 8);
            QCOMPARE(sheet->at(r, 0).text(), QString::number(r));
            QCOMPARE(sheet->at(r, 1).text(), kThreeStudents.at(r - 1));
            for (int c = 2; c < 8; ++c)
                QCOMPARE(sheet->at(r, c).text(), QString());
        }
    }

    // A name stored over several lines takes one line of its row.
    void nameStoredOverLinesIsOneLine()
    {
        const auto sheet = saveAndRead(buildFollowUpSheet(
            homeworkAndAbsence(), { QStringLiteral("سعد\nبن\r\nعلي"), kThreeStudents.at(0) }));
        QCOMPARE(sheet->at(1, 1).text(), QStringLiteral("سعد بن علي"));
        QCOMPARE(sheet->at(2, 1).text(), kThreeStudents.at(0));
    }

    void bordersAndShading()
    {
        const auto sheet = saveAndRead(buildFollowUpSheet(homeworkAndAbsence(), kThreeStudents));
        const QString dbl = QStringLiteral("double");
        for (const auto& cell : sheet->rows[0]) {
            QCOMPARE(cell.shading(), QStringLiteral("E6E6E6"));
            QCOMPARE(sheet->border(cell, "top"), dbl);
            QCOMPARE(sheet->border(cell, "bottom"), dbl);
        }
        for (int r = 1; r <= 3; ++r) {
            for (int c = 0; c < 8; ++c)
                QCOMPARE(sheet->at(r, c).shading(), QString());
            // The ordinal and name columns are framed on both sides.
            for (int c : { 0, 1 }) {
                QCOMPARE(sheet->border(sheet->at(r, c), "left"), dbl);
                QCOMPARE(sheet->border(sheet->at(r, c), "right"), dbl);
            }
            // Each section closes with a double line on its last (leftmost) column.
            for (int c = 2; c < 8; ++c)
                QCOMPARE(sheet->border(sheet->at(r, c), "left") == dbl, c == 5 || c == 7);
            QCOMPARE(sheet->border(sheet->at(r, 4), "bottom") == dbl, r == 3);
        }
        // The merged headers keep the section's closing line.
        QCOMPARE(sheet->border(sheet->at(0, 2), "left"), dbl);
        QCOMPARE(sheet->border(sheet->at(0, 6), "left"), dbl);
    }

    void widthsShareTheTextWidth_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << int(Orientation::Portrait) << false;
        QTest::newRow("landscape") << int(Orientation::Landscape) << true;
    }

    void widthsShareTheTextWidth()
    {
        QFETCH(int, orientation);
        QFETCH(bool, landscape);
        FollowUpLayout layout = homeworkAndAbsence();
        layout.orientation = Orientation(orientation);
        const platform::docx::Document document = buildFollowUpSheet(layout, kThreeStudents);
        QCOMPARE(document.leftMargin(), 36.0);
        QCOMPARE(document.rightMargin(), 36.0);
        QCOMPARE(document.topMargin(), 36.0);
        QCOMPARE(document.bottomMargin(), 36.0);
        const auto sheet = saveAndRead(document);
        QCOMPARE(sheet->landscape(), landscape);

        const double textWidth = document.textWidth() * 20; // twips
        double total = 0;
        for (int w : sheet->columnWidths)
            total += w;
        QVERIFY(qAbs(total - textWidth) <= 8);
        QVERIFY(qAbs(sheet->columnWidths[0] - textWidth * 0.05) <= 1);
        QVERIFY(qAbs(sheet->columnWidths[1] - textWidth * 0.20) <= 1);
        for (size_t c = 2; c < 8; ++c)
            QVERIFY(qAbs(sheet->columnWidths[c] - textWidth * 0.75 / 6) <= 1);
    }

    void headingAndFont_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("heading");
        QTest::newRow("subject") << "الرياضيات"
                                 << "المادة : الرياضيات      الصف : الأول متوسط  أ";
        QTest::newRow("no subject") << ""
                                    << "المادة :       الصف : الأول متوسط  أ";
    }

    void headingAndFont()
    {
        QFETCH(QString, subject);
        QFETCH(QString, heading);
        FollowUpLayout layout = homeworkAndAbsence();
        layout.subject = subject;
        layout.fontSize = 14;
        const QString path = m_dir.filePath(QStringLiteral("heading.docx"));
        buildFollowUpSheet(layout, kThreeStudents).save(path);
        const ReadSheet sheet(path);
        QCOMPARE(sheet.paragraphTexts().mid(0, 2), (QStringList { QString(), heading }));
        // The heading stands above the table.
        QCOMPARE(QByteArray(sheet.table.previous_sibling().name()), QByteArray("w:p"));

        pugi::xml_document styles;
        const QByteArray xml
            = platform::docx::readPart(path, QStringLiteral("word/styles.xml")).value_or("");
        styles.load_buffer(xml.constData(), size_t(xml.size()));
        const pugi::xml_node rPr = styles.select_node("//w:rPrDefault/w:rPr").node();
        QCOMPARE(QByteArray(rPr.child("w:rFonts").attribute("w:cs").value()), QByteArray("Arial"));
        QCOMPARE(rPr.child("w:szCs").attribute("w:val").as_int(), 28);
    }

    void tenSectionsOfTwoCells()
    {
        FollowUpLayout layout = homeworkAndAbsence();
        layout.sections.clear();
        QStringList names;
        for (int k = 1; k <= 10; ++k) {
            names << QStringLiteral("قسم %1").arg(k);
            layout.sections.append({ names.last(), 2 });
        }
        const auto sheet = saveAndRead(buildFollowUpSheet(layout, kThreeStudents));
        QCOMPARE(int(sheet->columnWidths.size()), 22);
        QCOMPARE(sheet->rowTexts(0), (QStringList { "م", "الاسم" } + names));
        for (int c = 2; c < 22; ++c)
            QCOMPARE(sheet->border(sheet->at(1, c), "left") == "double", c % 2 == 1);
    }

    void sectionOfOneCell()
    {
        FollowUpLayout layout = homeworkAndAbsence();
        layout.sections = { { QStringLiteral("المشاركة"), 1 }, { QStringLiteral("المجموع"), 3 } };
        const auto sheet = saveAndRead(buildFollowUpSheet(layout, kThreeStudents));
        QCOMPARE(sheet->rowTexts(0), (QStringList { "م", "الاسم", "المشاركة", "المجموع" }));
        QCOMPARE(sheet->rows[0][2].span, 1);
        QCOMPARE(sheet->rows[0][3].span, 3);
    }

    void sectionsWithoutCellsAreRefused_data()
    {
        QTest::addColumn<QList<int>>("cells");
        QTest::newRow("one section of 0") << QList<int> { 3, 0 };
        QTest::newRow("all of 0") << QList<int> { 0, 0 };
        QTest::newRow("no section") << QList<int> {};
    }

    void sectionsWithoutCellsAreRefused()
    {
        QFETCH(QList<int>, cells);
        FollowUpLayout layout = homeworkAndAbsence();
        layout.sections.clear();
        for (int c : cells)
            layout.sections.append({ QStringLiteral("الغياب"), c });
        QVERIFY_THROWS_EXCEPTION(common::Error, buildFollowUpSheet(layout, kThreeStudents));
    }

    void progressCountsTheStudents()
    {
        QList<std::pair<int, int>> calls;
        buildFollowUpSheet(homeworkAndAbsence(), kThreeStudents, [&calls](int done, int total) {
            calls.append({ done, total });
        });
        QCOMPARE(calls, (QList<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    }

    // Every size and orientation the window offers, with one-box sections:
    // no heading word is wider than its boxes, and the names' column keeps
    // the sheet's font.
    void narrowSectionsKeepTheirWordsWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("landscape");
        for (const int size : { 8, 9, 10, 11, 12, 14, 16 })
            for (const bool landscape : { true, false })
                QTest::addRow("%d pt %s", size, landscape ? "landscape" : "portrait")
                    << size << landscape;
    }

    void narrowSectionsKeepTheirWordsWhole()
    {
        QFETCH(int, size);
        QFETCH(bool, landscape);
        const FollowUpLayout layout
            = naturalSections(size, landscape ? Orientation::Landscape : Orientation::Portrait);
        const QString path = m_dir.filePath(QStringLiteral("narrow.docx"));
        buildFollowUpSheet(layout, kThreeStudents).save(path);
        const auto saved = testing::readBack(path);
        QCOMPARE(int(saved->tables.size()), 1);
        const pugi::xml_node table = saved->tables.front();

        QCOMPARE(textOf(cellOf(table, 0, 5)), QStringLiteral("اختبار الفترة"));
        QCOMPARE(textOf(cellOf(table, 0, 6)), QStringLiteral("المجموع"));
        // The sheet's Arabic is Arial's, which the word processor, like Qt,
        // draws in the face the system stands in for it.
        const QStringList tooWide = testing::wordsTooWide(table, 4, QStringLiteral("Arial"), size);
        QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join(QLatin1Char('\n'))));
        // The boxes keep the widths the teacher's layout gives them, and the
        // names their size.
        const QList<double> widths = testing::columnWidths(table);
        QCOMPARE(int(widths.size()), 21);
        for (int c = 3; c < 21; ++c)
            QVERIFY(qAbs(widths.at(c) - widths.at(2)) < 0.1);
        for (int r = 0; r < 4; ++r)
            QVERIFY(!cellOf(table, r, 1).select_node(".//w:szCs"));
    }

    // The same sheets as the office suite prints them: every heading word
    // whole on its line.
    void pdfKeepsTheHeadingWordsWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("8 pt landscape") << 8 << true;
        QTest::newRow("12 pt portrait") << 12 << false;
        QTest::newRow("16 pt portrait") << 16 << false;
    }

    void pdfKeepsTheHeadingWordsWhole()
    {
        QFETCH(int, size);
        QFETCH(bool, landscape);
        if (platform::office::officeProgram().isEmpty())
            QSKIP("the office suite is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");

        const QString name
            = QStringLiteral("sheet-%1-%2")
                  .arg(size)
                  .arg(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        const QString path = m_dir.filePath(name + QStringLiteral(".docx"));
        buildFollowUpSheet(
            naturalSections(size, landscape ? Orientation::Landscape : Orientation::Portrait),
            kThreeStudents)
            .save(path);
        const auto converted = platform::office::convertToPdf({ path }, m_dir.path());
        QVERIFY2(converted.ok, qPrintable(converted.message));
        if (const QString dir = testing::renderDir(); !dir.isEmpty()) {
            QFile::remove(QDir(dir).filePath(name + QStringLiteral(".pdf")));
            QFile::copy(converted.pdfs.first(), QDir(dir).filePath(name + QStringLiteral(".pdf")));
        }
        const QList<testing::PageWords> pages = testing::pdfWords(converted.pdfs.first());
        QCOMPARE(int(pages.size()), 1);

        // A word is known by its letters: pdftotext gives a ligature's
        // letters in the order the font names them.
        const auto letters = [](QString word) {
            std::sort(word.begin(), word.end());
            return word;
        };
        QStringList printed;
        for (const auto& [word, top] : pages.first())
            printed << letters(word);
        for (const QString& word : kSectionWords)
            QVERIFY2(printed.contains(letters(word)), qPrintable(word));
    }

    // The picture of a sheet, for a person to look at.
    void convertsToPdf()
    {
        const QString path = m_dir.filePath(QStringLiteral("متابعة.docx"));
        FollowUpLayout layout = homeworkAndAbsence();
        layout.orientation = Orientation::Landscape;
        buildFollowUpSheet(layout, kThreeStudents).save(path);
        const auto converted = platform::office::convertToPdf({ path }, m_dir.path());
        QVERIFY2(converted.ok, qPrintable(converted.message));
        const QString keep = qEnvironmentVariable("RENDER_DIR");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(keep + QStringLiteral("/follow-up-sheet.pdf"));
            QFile::copy(converted.pdfs.value(0), keep + QStringLiteral("/follow-up-sheet.pdf"));
        }
    }
};

QTEST_MAIN(TestFollowUpSheet)
#include "tst_follow_up_sheet.moc"
