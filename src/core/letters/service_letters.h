#pragma once

// The three letters of the student services, filled from the fixed templates
// of the program folder: the certificate of enrolment ("taareef.dotx"), the
// health referral ("tahweel.dotx") and the request for a reduced air fare
// ("Ticket.dotx"), or from the school's own version of one, kept under the
// same name in data_folder/. Each letter fills its own placeholders, in a
// fixed order, with values of the student's row, the settings row and the
// window; no other placeholder is touched.

#include "core/platform/docx/template_fill.h"

#include <QList>
#include <QString>

#include <optional>

namespace app {
struct SchoolSettings;
}

namespace db {
class Session;
}
namespace people {
struct StudentRecord;
}

namespace letters {

inline const QString kCertificateTemplate = QStringLiteral("taareef.dotx");
inline const QString kReferralTemplate = QStringLiteral("tahweel.dotx");
inline const QString kTicketTemplate = QStringLiteral("Ticket.dotx");

// The file a letter is filled from, as a path under the program folder: the
// school's own version of the fixed template `templateFile` in data_folder/
// when it has one ("data_folder/taareef.dotx"), else the program's own
// ("taareef.dotx"). The school's own lies with its data, so that a backup
// holds it and an update or the program's removal never reaches it.
QString fixedTemplateFile(const db::Session& session, const QString& templateFile);

// What a letter says when its fixed template is not in the program folder,
// and when the file it is filled from is no Word template; `templateFile`
// is that file's path under the program folder, as fixedTemplateFile gives
// it.
QString templateMissingMessage(const QString& templateFile);
QString templateDamagedMessage(const QString& templateFile);

// The reduced-fare request is for the students of this nationality only.
inline const QString kSaudiNationality = QStringLiteral("السعودية");

// The reference lists the letters add typed entries to.
inline const QString kReferralBodies = QStringLiteral("جهات التحويل");
inline const QString kEnrolmentAddressees = QStringLiteral("جهات التعريف");
inline const QString kTravelPlaces = QStringLiteral("السفر");

// The words of the certificate that follow the school's gender ("بنين" or
// "بنات"); any other value leaves them all empty.
struct CertificateWording
{
    QString ta; // "%ة%"
    QString alif; // "%ا%"
    QString regularStudent; // "%هو أحد الطلاب المنتظمين%"
    QString verbTa; // "%ت%"
};
CertificateWording certificateWording(const QString& boyGirl);

// The letters of the referral that follow the school's gender.
struct ReferralWording
{
    QString ta; // "%ة%"
    QString alif; // "%ا%"
    QString ya; // "%ي%"
};
ReferralWording referralWording(const QString& boyGirl);

// The certificate's placeholders in the order they are replaced, the logo
// last. `date` is the printed date (day/month/year).
QList<platform::docx::Replacement> certificateReplacements(const app::SchoolSettings& school,
    const people::StudentRecord& student, const QString& date, const QString& addressee);

// The referral's placeholders, the logo last. The region is the student's.
QList<platform::docx::Replacement> referralReplacements(const app::SchoolSettings& school,
    const people::StudentRecord& student, const QString& date, const QString& bodyType,
    const QString& bodyName);

// The reduced-fare request's placeholders; no logo. The region is the
// school's.
QList<platform::docx::Replacement> ticketReplacements(const app::SchoolSettings& school,
    const people::StudentRecord& student, const QString& date, const QString& fromCity,
    const QString& toCity);

// Adds `info` to the reference list `kind` unless the list holds it already
// (Latin letters compared without regard to case); the text is stored as
// given; tested and added as one transaction holding the write lock. True
// when a row was added.
bool rememberReferenceEntry(db::Session& session, const QString& kind, const QString& info);

} // namespace letters
