/*
 * Checks a named right against the logged-in user's row that the session keeps in its user
 * recordset. No open recordset, no current row, or a field the row lacks all refuse; a stored Null
 * or a true value grants. check_right wraps that test and shows a plain message on refusal.
 * rightCaptions gives the check-box texts by position.
 */
#include "users/rights.h"

#include "db/session.h"
#include "ui/message.h"

namespace users {

bool hasRight(const db::Session& session, const QString& right)
{
    // The recordset is only read here, so its current row is left where the caller put it.
    const auto& rs = session.rs_users;
    // Each guard refuses rather than grants, so a right name the table lacks gives false even
    // though a Null in an existing field would grant.
    if (!rs.isOpen() || rs.bof() || rs.eof() || !rs.hasField(right))
        return false;
    const QVariant value = rs.value(right);
    // Null grants. Otherwise QVariant::toBool decides, so a stored False or 0 refuses.
    return value.isNull() || value.toBool();
}

bool check_right(db::Session& session, const QString& right, const QString& refusal)
{
    // The message appears only on refusal, and the caller gets false back to stop the action.
    if (hasRight(session, right))
        return true;
    ui::msg(refusal, ui::MsgStyle::Plain);
    return false;
}

QStringList rightCaptions()
{
    // Position i holds the caption for Right_i, so inserting or reordering entries shifts every
    // caption after it. Repeated texts are told apart only by their position.
    return {
        QStringLiteral("الصلاحيات ( إمكانية تغيير حسابات الآخرين )"),
        QStringLiteral("الجهات المقدم لها شهادة التعريف"),
        QStringLiteral("اصلاح قاعدة البيانات"),
        QStringLiteral("جهات السفر لطلب تذاكر مخفضة"),
        QStringLiteral("الدخول إلى نافذة الطلاب"),
        QStringLiteral("إضاقة"),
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
