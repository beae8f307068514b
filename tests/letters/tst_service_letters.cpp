// The three student-service letters filled from the fixed templates the
// build puts in the program folder: every placeholder is filled, the gendered
// words follow the school's gender, the region is the student's or the
// school's as each letter asks, and typed entries join the reference lists.

#include "core/app/school_settings.h"
#include "core/db/session.h"
#include "core/letters/service_letters.h"
#include "core/people/students.h"
#include "core/platform/docx/template_fill.h"
#include "support/program_folder.h"
#include "support/word_template.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using platform::docx::Replacement;
using platform::docx::TemplateFill;

namespace {

// The student's and the school's regions differ, so the filled text shows which one a letter used.
// Each row of everyPlaceholderOfTheTemplateIsFilled expects one region present and the other
// absent.
const QString kStudentRegion = QStringLiteral("منطقة القصيم");
const QString kSchoolRegion = QStringLiteral("منطقة الرياض");

app::SchoolSettings school(const QString& boyGirl)
{
    app::SchoolSettings s;
    s.gender = boyGirl;
    s.schoolYear = QStringLiteral("1446 / 1447");
    s.region = kSchoolRegion;
    s.arabicLines[1].text = QStringLiteral("وزارة التعليم");
    s.arabicLines[2].text = QStringLiteral("الإدارة العامة للتعليم بالرياض");
    s.arabicLines[3].text = QStringLiteral("متوسطة الفاروق");
    s.arabicLines[4].text = QStringLiteral("شؤون الطلاب");
    s.principalName = QStringLiteral("عبدالله بن سعد");
    s.principalTitle = QStringLiteral("مدير المدرسة");
    return s;
}

// Four name parts. The certificate and referral rows expect the first and last parts, while the
// ticket row expects the full name.
people::StudentRecord student()
{
    people::StudentRecord s;
    s.name = QStringLiteral("محمد أحمد علي الحربي");
    s.nameParts = { QStringLiteral("محمد"), QStringLiteral("أحمد"), QStringLiteral("علي"),
        QStringLiteral("الحربي") };
    s.nationality = QStringLiteral("السعودية");
    s.idNom = QStringLiteral("1098765432");
    s.studentClass = QStringLiteral("الثاني المتوسط");
    s.region = kStudentRegion;
    s.city = QStringLiteral("بريدة");
    s.identityDate = QStringLiteral("1440/03/12");
    s.identityIssuer = QStringLiteral("أحوال الرياض");
    s.birthDate = QStringLiteral("1434/07/01");
    return s;
}

// Resolves a template name inside FIXED_TEMPLATES_DIR, the folder the build fills with the fixed
// templates.
QString builtTemplate(const QString& name)
{
    return QDir(QStringLiteral(FIXED_TEMPLATES_DIR)).filePath(name);
}

// Picks the replacement builder by template name; any name other than the certificate or referral
// falls through to the ticket. Every letter gets the same date. The certificate gets one hospital
// name, the referral a place kind and a hospital, and the ticket two cities, which the data rows
// expect in the text.
QList<Replacement> replacementsFor(
    const QString& file, const app::SchoolSettings& s, const people::StudentRecord& st)
{
    const QString date = QStringLiteral("05/09/1445");
    if (file == letters::kCertificateTemplate)
        return letters::certificateReplacements(s, st, date, QStringLiteral("مستشفى الملك فهد"));
    if (file == letters::kReferralTemplate)
        return letters::referralReplacements(
            s, st, date, QStringLiteral("مستشفى"), QStringLiteral("مستشفى الملك فهد"));
    return letters::ticketReplacements(
        s, st, date, QStringLiteral("الرياض"), QStringLiteral("جدة"));
}

// Returns empty bytes when the fixture cannot be opened, since the open result is not checked.
QByteArray logoGif()
{
    QFile file(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The letter's visible text, filled from the built template.
QString filledText(const QString& file, const app::SchoolSettings& s)
{
    // The logo is given an 80 by 40 size, so the certificate's and referral's picture entries have
    // an image to place.
    const TemplateFill fill = TemplateFill::load(builtTemplate(file));
    const QByteArray bytes
        = fill.fill(replacementsFor(file, s, student()), { logoGif(), QSizeF(80, 40) });
    return testing::visibleText(testing::packagePart(bytes, QStringLiteral("word/document.xml")));
}

// Returns empty bytes for a missing or unopenable file. The comparisons in
// schoolsOwnVersionComesFirst then fail instead of crashing.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY2 in a void helper returns only from the helper. The failure is still recorded, but the
// calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

} // namespace

class TestStudentLetters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The certificate and ticket expect the school's region and the referral the student's. The
    // values columns list text each filled letter must contain.
    void everyPlaceholderOfTheTemplateIsFilled_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("otherRegion");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("certificate: the school's region")
            << letters::kCertificateTemplate << kSchoolRegion << kStudentRegion
            << QStringList { "محمد", "الحربي", "1098765432", "الثاني المتوسط", "05/09/1445",
                   "1446 / 1447", "مستشفى الملك فهد", "شؤون الطلاب", "عبدالله بن سعد" };
        QTest::newRow("referral: the student's region")
            << letters::kReferralTemplate << kStudentRegion << kSchoolRegion
            << QStringList { "محمد", "الحربي", "بريدة", "الثاني المتوسط", "05/09/1445", "مستشفى",
                   "مستشفى الملك فهد", "متوسطة الفاروق", "مدير المدرسة" };
        QTest::newRow("ticket: the school's region")
            << letters::kTicketTemplate << kSchoolRegion << kStudentRegion
            << QStringList { "محمد أحمد علي الحربي", "1098765432", "1440/03/12", "أحوال الرياض",
                   "1434/07/01", "05/09/1445", "1446 / 1447", "الرياض", "جدة", "وزارة التعليم" };
    }

    void everyPlaceholderOfTheTemplateIsFilled()
    {
        QFETCH(QString, file);
        QFETCH(QString, region);
        QFETCH(QString, otherRegion);
        QFETCH(QStringList, values);
        // Every row uses a boys' school. The gendered cases are covered by
        // genderedWordsFollowTheSchool.
        const QString text = filledText(file, school(QStringLiteral("بنين")));
        // Matches any %…% with no percent sign or newline inside. Any placeholder left unfilled
        // anywhere in the text fails the check and prints the text.
        static const QRegularExpression placeholder(QStringLiteral("%[^%\\n]+%"));
        QVERIFY2(!placeholder.match(text).hasMatch(), qPrintable(text));
        QVERIFY2(text.contains(region), qPrintable(text));
        QVERIFY2(!text.contains(otherRegion), qPrintable(text));
        for (const QString& value : values)
            QVERIFY2(text.contains(value), qPrintable(value));
    }

    // The three placeholders share one run, so the check also covers a replacement within a run
    // holding other text.
    void ticketFillsNoOtherPlaceholder()
    {
        // A request template that also holds a logo or a class placeholder
        // keeps them as typed: the request fills only its own.
        testing::WordTemplate word;
        word.body = testing::paragraph(testing::run(QStringLiteral("%الشعار% %الصف% %الاسم%")));
        QTemporaryDir dir;
        const QString path = word.save(dir.path(), QStringLiteral("t.dotx"));
        const QByteArray bytes = TemplateFill::load(path).fill(
            replacementsFor(letters::kTicketTemplate, school({}), student()));
        // trimmed() drops the whitespace the paragraph adds at the ends. Only %الاسم% becomes the
        // full name.
        QCOMPARE(testing::visibleText(testing::packagePart(bytes, "word/document.xml")).trimmed(),
            QStringLiteral("%الشعار% %الصف% محمد أحمد علي الحربي"));
    }

    // Only the exact strings "بنين" and "بنات" give gendered words. Empty text, another word, or
    // "بنين" with a trailing blank all give empty strings, so the gender is not trimmed before
    // comparison.
    void genderedWordsFollowTheSchool_data()
    {
        QTest::addColumn<QString>("boyGirl");
        QTest::addColumn<QStringList>("certificate"); // ة, ا, sentence, ت
        QTest::addColumn<QStringList>("referral"); // ة, ا, ي
        // For boys, the only non-empty pieces are the certificate's sentence and the referral's
        // "ي".
        QTest::newRow("boys") << "بنين" << QStringList { "", "", "هو أحد الطلاب المنتظمين", "" }
                              << QStringList { "", "", "ي" };
        QTest::newRow("girls") << "بنات"
                               << QStringList { "ة", "ا", "هي إحدى الطالبات المنتظمات", "ت" }
                               << QStringList { "ة", "ا", "ت" };
        QTest::newRow("empty") << "" << QStringList { "", "", "", "" }
                               << QStringList { "", "", "" };
        QTest::newRow("other") << "مختلط" << QStringList { "", "", "", "" }
                               << QStringList { "", "", "" };
        QTest::newRow("boys with a blank")
            << "بنين " << QStringList { "", "", "", "" } << QStringList { "", "", "" };
    }

    void genderedWordsFollowTheSchool()
    {
        QFETCH(QString, boyGirl);
        QFETCH(QStringList, certificate);
        QFETCH(QStringList, referral);
        // The wording functions are checked directly first, then the same values are checked
        // through the replacement lists.
        const auto c = letters::certificateWording(boyGirl);
        QCOMPARE((QStringList { c.ta, c.alif, c.regularStudent, c.verbTa }), certificate);
        const auto r = letters::referralWording(boyGirl);
        QCOMPARE((QStringList { r.ta, r.alif, r.ya }), referral);

        // And they reach their placeholders in the letters.
        const auto value = [](const QList<Replacement>& list, const QString& placeholder) {
            for (const Replacement& r : list)
                if (r.placeholder == placeholder)
                    return r.value;
            return QStringLiteral("<missing>");
        };
        const auto certificateList
            = replacementsFor(letters::kCertificateTemplate, school(boyGirl), student());
        QCOMPARE((QStringList { value(certificateList, "%ة%"), value(certificateList, "%ا%"),
                     value(certificateList, "%هو أحد الطلاب المنتظمين%"),
                     value(certificateList, "%ت%") }),
            certificate);
        const auto referralList
            = replacementsFor(letters::kReferralTemplate, school(boyGirl), student());
        QCOMPARE((QStringList { value(referralList, "%ة%"), value(referralList, "%ا%"),
                     value(referralList, "%ي%") }),
            referral);

        // The built certificate reads the sentence of the school's gender.
        const QString text = filledText(letters::kCertificateTemplate, school(boyGirl));
        QCOMPARE(text.contains(QStringLiteral("هو أحد الطلاب المنتظمين")),
            boyGirl == QStringLiteral("بنين"));
        QCOMPARE(text.contains(QStringLiteral("هي إحدى الطالبات المنتظمات")),
            boyGirl == QStringLiteral("بنات"));
    }

    void logoIsLastAndOnlyOnTheLettersWithALogo()
    {
        const auto certificate
            = replacementsFor(letters::kCertificateTemplate, school({}), student());
        const auto referral = replacementsFor(letters::kReferralTemplate, school({}), student());
        const auto ticket = replacementsFor(letters::kTicketTemplate, school({}), student());
        // Fixes the entry counts. The certificate's and referral's logo entries must be last, and
        // the ticket must have no picture entry at all.
        QCOMPARE(certificate.size(), 22);
        QCOMPARE(referral.size(), 21);
        QCOMPARE(ticket.size(), 14);
        QVERIFY(certificate.last().isPicture);
        QVERIFY(referral.last().isPicture);
        for (const Replacement& r : ticket)
            QVERIFY(!r.isPicture);
    }

    void typedEntriesAreStoredOnce()
    {
        testing::ProgramFolder folder;
        auto session = folder.session();
        const QString kind = letters::kTravelPlaces;
        const QString quoted = QStringLiteral("مطار الملك خالد 'الدولي'");
        // rememberReferenceEntry returns true when it stores the text and false when the same text
        // is already stored under the same kind. Single quotes must be stored as written.
        QVERIFY(letters::rememberReferenceEntry(*session, kind, quoted));
        QVERIFY(!letters::rememberReferenceEntry(*session, kind, quoted));
        // Another list may hold the same text.
        QVERIFY(letters::rememberReferenceEntry(*session, letters::kReferralBodies, quoted));
        // Whitespace-only text is stored once as given, not trimmed away; a second call is
        // refused.
        QVERIFY(letters::rememberReferenceEntry(*session, kind, QStringLiteral("  ")));
        QVERIFY(!letters::rememberReferenceEntry(*session, kind, QStringLiteral("  ")));
        // Ordering by nom gives storing order. The three rows are the quoted text under travel
        // places, the same text under referral bodies, then the blank text, so neither refused
        // duplicate was added.
        const auto rows = session->database().query(
            QStringLiteral("select kind_data, info from first_data order by nom"));
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.rows[0][0].toString(), kind);
        QCOMPARE(rows.rows[0][1].toString(), quoted);
        QCOMPARE(rows.rows[2][1].toString(), QStringLiteral("  "));
    }

    // A school's own version of a fixed template, kept in data_folder/ under
    // the template's name, is the one a letter is filled from; without it
    // the program's own in the program folder is.
    void schoolsOwnVersionComesFirst_data()
    {
        // Each row places the program's own file and/or a school version, then gives the path
        // fixedTemplateFile must return, relative to the program folder.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::addColumn<QString>("inDataFolder"); // "file", "folder" or nothing
        QTest::addColumn<bool>("linked"); // data_folder a link to another disk
        QTest::addColumn<QString>("expected");
        QTest::newRow("the program's own only")
            << letters::kCertificateTemplate << true << "" << false << "taareef.dotx";
        QTest::newRow("the school's own beside the program's")
            << letters::kCertificateTemplate << true << "file" << false
            << "data_folder/taareef.dotx";
        QTest::newRow("the school's own only")
            << letters::kReferralTemplate << false << "file" << false << "data_folder/tahweel.dotx";
        QTest::newRow("the school's own on another disk")
            << letters::kTicketTemplate << true << "file" << true << "data_folder/Ticket.dotx";
        // When neither file exists, the program's own name is still returned.
        QTest::newRow("neither: the program's own is named")
            << letters::kCertificateTemplate << false << "" << false << "taareef.dotx";
        // A directory named like the template in data_folder is not taken as the school's version,
        // so the program's file is used.
        QTest::newRow("a folder of that name in data_folder")
            << letters::kCertificateTemplate << true << "folder" << false << "taareef.dotx";
    }

    void schoolsOwnVersionComesFirst()
    {
        QFETCH(QString, file);
        QFETCH(bool, inProgramFolder);
        QFETCH(QString, inDataFolder);
        QFETCH(bool, linked);
        QFETCH(QString, expected);
        testing::ProgramFolder folder(false);
        QTemporaryDir disk;
        const QString data = folder.file(QStringLiteral("data_folder"));
        // Replaces data_folder with a link to another temporary directory. Writes through the link
        // then land on that disk, which the last check reads directly.
        if (linked) {
            QVERIFY(QDir(data).removeRecursively());
            QVERIFY(QFile::link(disk.path(), data));
        }
        // The two sources get distinct contents, so the bytes read back show which file was
        // chosen.
        const QByteArray programs = "the program's own " + file.toUtf8();
        const QByteArray schools = "the school's own " + file.toUtf8();
        if (inProgramFolder)
            writeFile(folder.file(file), programs);
        if (inDataFolder == QLatin1String("file"))
            writeFile(QDir(data).filePath(file), schools);
        else if (inDataFolder == QLatin1String("folder"))
            QVERIFY(QDir(data).mkdir(file));

        const db::Session session(folder.path());
        // The returned path is relative, e.g. "data_folder/taareef.dotx", and is resolved through
        // session.path.
        const QString used = letters::fixedTemplateFile(session, file);
        QCOMPARE(used, expected);
        // When neither file exists there is nothing to read. Otherwise the contents must come from
        // the source the path names.
        if (QFileInfo::exists(session.path(used)))
            QCOMPARE(bytesOf(session.path(used)),
                used.startsWith(QLatin1String("data_folder/")) ? schools : programs);
        if (linked)
            QCOMPARE(bytesOf(QDir(disk.path()).filePath(file)), schools);
    }

    void studentIsReadByIdentityNumber()
    {
        testing::ProgramFolder folder;
        // The doubled quote in the SQL literal stores the identity number 10'1. The lookup passes
        // the raw quote and must still find the row.
        folder.exec(QStringLiteral("INSERT INTO student (id_nom, nam, nam1, manteka, madena) "
                                   "VALUES ('10''1', 'سعد', 'سعد', 'حائل', 'بقعاء')"));
        auto session = folder.session();
        const auto found = people::findStudent(session->database(), QStringLiteral("10'1"));
        QVERIFY(found);
        // The first name part, region and city must come from this row's columns.
        QCOMPARE(found->nameParts[0], QStringLiteral("سعد"));
        QCOMPARE(found->region, QStringLiteral("حائل"));
        QCOMPARE(found->city, QStringLiteral("بقعاء"));
        // An identity number with no row must give an empty result.
        QVERIFY(!people::findStudent(session->database(), QStringLiteral("999")));
    }
};

QTEST_GUILESS_MAIN(TestStudentLetters)
#include "tst_service_letters.moc"
