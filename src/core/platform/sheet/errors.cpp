/*
 * Builds the errors the sheet readers raise: each pairs a SheetError reason with an Arabic message
 * for the import windows, followed by the file's path.
 */
#include "core/platform/sheet/errors.h"
#include "core/common/bidi.h"

namespace platform::sheet {

namespace {

SheetError fileError(SheetError::Reason reason, const QString& text, const QString& path)
{
    // The path goes on its own line after the message, passed through common::isolatedPath; the
    // reason lets callers tell the cases apart without reading the text.
    return SheetError(reason, text + QLatin1Char('\n') + common::isolatedPath(path));
}

} // namespace

SheetError missingFileError(const QString& path)
{
    return fileError(SheetError::Reason::MissingFile,
        QStringLiteral("تعذر فتح الملف: الملف غير موجود أو لا يمكن قراءته"), path);
}

SheetError notAWorkbookError(const QString& path)
{
    return fileError(SheetError::Reason::NotAWorkbook,
        QStringLiteral("تعذر فتح الملف: الملف ليس مصنف جداول صالحاً"), path);
}

SheetError damagedError(const QString& path)
{
    return fileError(SheetError::Reason::Damaged,
        QStringLiteral("تعذر قراءة المصنف: الملف تالف أو غير مكتمل"), path);
}

SheetError protectedError(const QString& path)
{
    return fileError(SheetError::Reason::Protected,
        QStringLiteral("تعذر فتح المصنف: المصنف محمي بكلمة مرور"), path);
}

SheetError tooLargeError(const QString& path)
{
    // One message covers a file too large, too many sheets or too many cells.
    return fileError(SheetError::Reason::TooLarge,
        QStringLiteral("تعذر قراءة المصنف: حجمه أو عدد أوراقه أو خلاياه أكبر مما يمكن قراءته، "
                       "ولم يتغير شيء في البيانات"),
        path);
}

} // namespace platform::sheet
