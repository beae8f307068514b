/*
 * Maps the errno of a failed file operation to an Arabic sentence for the user, with related codes
 * sharing one sentence.
 */
#include "core/common/system_failure.h"

#include <cerrno>

namespace common {

QString fileFailureReason(int errorNumber)
{
    // Codes that mean the same thing to a user share a sentence: EACCES and EPERM both report a
    // missing permission, ENOSPC and EDQUOT a full disk, ENOENT and ENOTDIR a missing path.
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("ليست لديك صلاحية على الملف أو المجلد");
    case EROFS:
        return QStringLiteral("القرص أو المجلد للقراءة فقط");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("لا توجد مساحة كافية على القرص");
    case EFBIG:
        return QStringLiteral("الملف أكبر مما يسمح به النظام");
    case ENAMETOOLONG:
        return QStringLiteral("اسم الملف أطول مما يسمح به النظام");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("الملف أو المجلد غير موجود");
    case EEXIST:
        return QStringLiteral("يوجد ملف آخر بالاسم نفسه");
    case EISDIR:
        return QStringLiteral("يوجد مجلد في مكان الملف");
    case ELOOP:
        return QStringLiteral("مسار الملف يدور على نفسه");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("الملف مستخدم الآن من برنامج آخر");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("فتح البرنامج ملفات كثيرة في وقت واحد");
    case ENOMEM:
        return QStringLiteral("لا توجد ذاكرة كافية");
    case EIO:
        return QStringLiteral("تعذرت القراءة من القرص أو الكتابة فيه");
    default:
        // Every code not listed still gets a sentence, with its number filled in, so an unlisted
        // code such as EXDEV is shown with its number.
        return QStringLiteral("حدث خطأ في نظام الملفات (رمز الخطأ %1)").arg(errorNumber);
    }
}

} // namespace common
