/*
 * Builds the placeholder lists of the three student-services letters from the student's row, the
 * settings row and the window's values. The gender-dependent words are picked from the settings'
 * gender. It also stores typed reference entries under a transaction. It chooses between the
 * school's own template and the program's template, and words the messages for a missing or
 * damaged template. Each list is a plain value whose order is the order of replacement.
 */
#include "core/letters/service_letters.h"
#include "core/common/bidi.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/letters/school_placeholders.h"
#include "core/people/reference_lists.h"
#include "core/people/students.h"
#include "core/program_folder/names.h"

#include <QFileInfo>

namespace letters {

using platform::docx::Replacement;

namespace {

// Compared exactly against the settings' gender. Any other text, including empty, matches neither.
const QString kBoys = QStringLiteral("بنين");
const QString kGirls = QStringLiteral("بنات");

using P = letters::SchoolPlaceholder;

Replacement text(const char* placeholder, const QString& value)
{
    return Replacement::text(QString::fromUtf8(placeholder), value);
}

} // namespace

// For boys only the regular-student phrase is set and the suffixes stay empty. For girls all four
// words are set. Any other gender gives all four empty, so those placeholders are still replaced,
// with nothing.
CertificateWording certificateWording(const QString& boyGirl)
{
    if (boyGirl == kBoys)
        return { {}, {}, QStringLiteral("هو أحد الطلاب المنتظمين"), {} };
    if (boyGirl == kGirls)
        return { QStringLiteral("ة"), QStringLiteral("ا"),
            QStringLiteral("هي إحدى الطالبات المنتظمات"), QStringLiteral("ت") };
    return {};
}

// For boys only "%ي%" gets a letter. For girls "%ة%", "%ا%" and "%ي%" do. For any other gender all
// three are empty.
ReferralWording referralWording(const QString& boyGirl)
{
    if (boyGirl == kBoys)
        return { {}, {}, QStringLiteral("ي") };
    if (boyGirl == kGirls)
        return { QStringLiteral("ة"), QStringLiteral("ا"), QStringLiteral("ت") };
    return {};
}

// Reads the first four name parts by index. The region comes from the school settings (P::Region),
// unlike the referral's. The addressee and the gender words follow the letterhead, and the logo
// comes last.
QList<Replacement> certificateReplacements(const app::SchoolSettings& school,
    const people::StudentRecord& student, const QString& date, const QString& addressee)
{
    const CertificateWording wording = certificateWording(school.gender);
    QList<Replacement> entries = letters::schoolReplacements(school, { P::SchoolYear });
    entries << text("%التاريخ%", date) << text("%الاسم1%", student.nameParts[0])
            << text("%الاسم2%", student.nameParts[1]) << text("%الاسم3%", student.nameParts[2])
            << text("%الاسم4%", student.nameParts[3]) << text("%الجنسية%", student.nationality)
            << text("%الهوية%", student.idNom) << text("%الصف%", student.studentClass);
    entries << letters::schoolReplacements(school,
        { P::Region, P::Ministry, P::GeneralDirectorate, P::School, P::Section, P::Principal,
            P::PrincipalTitle });
    return entries
        + QList<Replacement> {
              text("%الجهة%", addressee),
              text("%ة%", wording.ta),
              text("%ا%", wording.alif),
              text("%هو أحد الطلاب المنتظمين%", wording.regularStudent),
              text("%ت%", wording.verbTa),
              letters::logoReplacement(),
          };
}

// Here "%المنطقة%" takes the student's region from the row. There is no school year and no region
// from the settings. The body type and name precede the gender letters and the logo.
QList<Replacement> referralReplacements(const app::SchoolSettings& school,
    const people::StudentRecord& student, const QString& date, const QString& bodyType,
    const QString& bodyName)
{
    const ReferralWording wording = referralWording(school.gender);
    QList<Replacement> entries {
        text("%الاسم1%", student.nameParts[0]),
        text("%الاسم2%", student.nameParts[1]),
        text("%الاسم3%", student.nameParts[2]),
        text("%الاسم4%", student.nameParts[3]),
        text("%الجنسية%", student.nationality),
        text("%الصف%", student.studentClass),
        text("%المنطقة%", student.region),
        text("%المدينة%", student.city),
        text("%التاريخ%", date),
    };
    entries << letters::schoolReplacements(school,
        { P::Ministry, P::GeneralDirectorate, P::School, P::Section, P::Principal,
            P::PrincipalTitle });
    return entries
        + QList<Replacement> {
              text("%نوع الجهة%", bodyType),
              text("%الجهة%", bodyName),
              text("%ة%", wording.ta),
              text("%ا%", wording.alif),
              text("%ي%", wording.ya),
              letters::logoReplacement(),
          };
}

// Has no logo and no gender wording. Of the letterhead it takes only the ministry, the school and
// the principal's name and title, with the school's region before them.
QList<Replacement> ticketReplacements(const app::SchoolSettings& school,
    const people::StudentRecord& student, const QString& date, const QString& fromCity,
    const QString& toCity)
{
    QList<Replacement> entries = letters::schoolReplacements(school, { P::SchoolYear });
    entries << text("%التاريخ%", date) << text("%الاسم%", student.name)
            << text("%الهوية%", student.idNom) << text("%تاريخها%", student.identityDate)
            << text("%مصدرها%", student.identityIssuer)
            << text("%تاريخ الميلاد%", student.birthDate);
    entries << letters::schoolReplacements(
        school, { P::Region, P::Ministry, P::School, P::Principal, P::PrincipalTitle });
    entries << text("%من%", fromCity) << text("%إلى%", toCity);
    return entries;
}

// `added` is set only after the insert runs inside the lambda. If the entry is already taken, the
// lambda returns early, nothing is written and false is returned.
bool rememberReferenceEntry(db::Session& session, const QString& kind, const QString& info)
{
    db::Database& database = session.database();
    bool added = false;
    // Tested and added under the write lock, so that no other program adds
    // the same entry in between.
    db::inTransactionAllOrNothing(database, [&] {
        if (people::referenceEntryTaken(database, kind, info))
            return;
        database.exec(QStringLiteral("insert into first_data (kind_data, info) values (?, ?)"),
            { kind, info });
        added = true;
    });
    return added;
}

// For "taareef.dotx" it tests the file at session.path of the data folder's "taareef.dotx". If a
// file is there, that relative path is returned; otherwise the bare name is. A directory of that
// name does not count, since only isFile is checked.
QString fixedTemplateFile(const db::Session& session, const QString& templateFile)
{
    const QString schoolsOwn
        = QString::fromLatin1(program_folder::kDataFolderName) + QLatin1Char('/') + templateFile;
    return QFileInfo(session.path(schoolsOwn)).isFile() ? schoolsOwn : templateFile;
}

// The path passes through common::isolatedPath before it is put into the Arabic message.
// templateDamagedMessage does the same.
QString templateMissingMessage(const QString& templateFile)
{
    return QStringLiteral("ملف النموذج %1 غير موجود في مجلد البرنامج")
        .arg(common::isolatedPath(templateFile));
}

QString templateDamagedMessage(const QString& templateFile)
{
    return QStringLiteral("ملف النموذج %1 في مجلد البرنامج ليس نموذج وورد صالحًا أو أنه تالف")
        .arg(common::isolatedPath(templateFile));
}

} // namespace letters
