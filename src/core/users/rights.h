#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Session;
}

namespace users {

// The rights of a user, each stored in the Boolean field Right_N of `users`
// whose N is the right's value. There are no rights 31 and 32.
enum class Right
{
    ManageUsers = 0, // sees and edits every user (administrator)
    EnrolmentAddressees = 1, // reference list for certificates of enrolment
    RepairDatabase = 2,
    TravelAddressees = 3, // reference list for reduced fares; also edits report settings
    OpenStudents = 4,
    AddStudent = 5,
    DeleteStudent = 6,
    EditTeacher = 7,
    OpenAnalysis = 8,
    ViewAnalysis = 9,
    PrintHealthReferral = 10,
    OpenStudentServices = 11,
    OpenSummonses = 12,
    DeleteTemplate = 13,
    Print = 14, // analysis reports and the hand-offs to the letters
    OpenTeachers = 15,
    AddTeacher = 16,
    DeleteTeacher = 17,
    AdministrativeSettings = 18, // also the Hijri date correction
    OpenParentLetters = 19,
    ReportSettings = 20,
    EditStudent = 21,
    LogoSettings = 22,
    HealthReferralAddressees = 23,
    FollowUpSheets = 24,
    ImportStudentsTeachers = 25,
    ImportResults = 26,
    AddTemplate = 27,
    PrintEnrolmentCertificate = 28,
    PrintReducedFare = 29,
    Violations = 30, // reference list of violations and notes
    BuildFollowUpSheet = 33, // no check box
    ChooseTemplate = 34, // no check box
};

// The stored field of a right: "Right_N".
QString rightField(Right right);

// Every right, in field order (Right_0 … Right_30, Right_33, Right_34).
const QList<Right>& allRights();

// The rights that have a check box in the users window, Right_0 … Right_30.
const QList<Right>& checkBoxRights();

// Refusal texts of the rights check.
namespace Refusal {
inline const QString Enter = QStringLiteral("لا تملك صلاحية الدخول");
inline const QString Add = QStringLiteral("لا تملك صلاحية الإضافة");
inline const QString Delete = QStringLiteral("لا تملك صلاحية الحذف");
inline const QString Edit = QStringLiteral("لا تملك صلاحية التعديل");
inline const QString View = QStringLiteral("لا تملك صلاحية عرض البيانات");
inline const QString PrintData = QStringLiteral("لا تملك صلاحية طباعة البيانات");
inline const QString Print = QStringLiteral("لا تملك صلاحية الطباعة");
inline const QString Repair = QStringLiteral("لا تملك صلاحية إصلاح قاعدة البيانات");
inline const QString DateCorrection = QStringLiteral("لا تملك صلاحية ضبط التاريخ الهجري");
}

// Reads the right from the logged-in user's row: only a stored False
// refuses, Null grants. Without a logged-in row nothing is granted.
bool hasRight(const db::Session& session, Right right);

// Captions of the rights' check boxes in the users window, in the order of
// checkBoxRights().
QStringList rightCaptions();

} // namespace users
