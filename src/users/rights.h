#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Session;
}

namespace users {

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

// The one rights door: reads the right from the logged-in user's row. Only a
// stored False refuses (Null grants); a refusal shows `refusal` in a plain OK
// box and returns false.
bool check_right(db::Session& session, const QString& right, const QString& refusal);

// True when the right is not refused, without saying anything.
bool hasRight(const db::Session& session, const QString& right);

// Captions of the rights' check boxes in the users window, for Right_0 … Right_30.
QStringList rightCaptions();

} // namespace users
