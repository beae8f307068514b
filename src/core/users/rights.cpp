/*
 * Maps each right to its stored Right_N field and reads it from the logged-in user's row. The
 * check-box rights are the values 0 to 30 in order, and allRights appends the two without check
 * boxes. Field order therefore follows the enum's values.
 */
#include "core/users/rights.h"

#include "core/db/session.h"

namespace users {

QString rightField(Right right)
{
    // Example: Right::FollowUpSheets, value 24, gives "Right_24".
    return QStringLiteral("Right_%1").arg(static_cast<int>(right));
}

const QList<Right>& checkBoxRights()
{
    // Built once, on the first call, from the values 0 to 30 in ascending order; rightCaptions()
    // follows that order entry for entry.
    static const QList<Right> rights = [] {
        QList<Right> list;
        for (int n = 0; n <= 30; ++n)
            list << static_cast<Right>(n);
        return list;
    }();
    return rights;
}

const QList<Right>& allRights()
{
    // It ends with 33 and 34 and passes over 31 and 32.
    static const QList<Right> rights
        = checkBoxRights() + QList<Right> { Right::BuildFollowUpSheet, Right::ChooseTemplate };
    return rights;
}

bool hasRight(const db::Session& session, Right right)
{
    const QString field = rightField(right);
    const auto& rs = session.userRow();
    // Nothing is granted when the recordset is closed, when it stands before the first row or
    // after the last, or when the row has no such field.
    if (!rs.isOpen() || rs.bof() || rs.eof() || !rs.hasField(field))
        return false;
    const QVariant value = rs.value(field);
    // Null is tested first because toBool gives false for a Null variant.
    return value.isNull() || value.toBool();
}

QStringList rightCaptions()
{
    // Thirty-one captions, one for each value from 0 to 30. A caption's index is its right's
    // value, so moving a caption relabels a check box.
    return {
        QStringLiteral("الصلاحيات ( إمكانية تغيير حسابات الآخرين )"),
        QStringLiteral("الجهات المقدم لها شهادة التعريف"),
        QStringLiteral("اصلاح قاعدة البيانات"),
        QStringLiteral("جهات السفر لطلب تذاكر مخفضة"),
        QStringLiteral("الدخول إلى نافذة الطلاب"),
        QStringLiteral("إضافة"),
        QStringLiteral("حذف"),
        QStringLiteral("تعديل"),
        QStringLiteral("الدخول إلى نافذة سنبراق"),
        QStringLiteral("عرض"),
        QStringLiteral("طباعة تحويل صحي"),
        QStringLiteral("الدخول إلى نافذة خدمات الطلاب"),
        QStringLiteral("الدخول إلى نافذة استدعاءات أولياء الأمور"),
        QStringLiteral("حذف نموذج"),
        QStringLiteral("طباعة"),
        QStringLiteral("الدخول إلى نافذة المعلمين"),
        QStringLiteral("إضافة"),
        QStringLiteral("حذف"),
        QStringLiteral("إعدادات إدارية"),
        QStringLiteral("الدخول إلى نافذة مخاطبات أولياء الأمور"),
        QStringLiteral("إعدادات التقارير و المطبوعات"),
        QStringLiteral("تعديل"),
        QStringLiteral("إعدادات الشعار"),
        QStringLiteral("جهات التحويل الصحي"),
        QStringLiteral("طباعة كشوف المتابعة"),
        QStringLiteral("استيراد بيانات الطلاب و المعلمين"),
        QStringLiteral("استيراد نتائج الفترة"),
        QStringLiteral("إضافة نموذج"),
        QStringLiteral("طباعة شهادة تعريف"),
        QStringLiteral("طباعة طلب تذكرة طيران مخفضة"),
        QStringLiteral("قائمة المخالفات و الملاحظات على الطلاب"),
    };
}

} // namespace users
