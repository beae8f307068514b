#include "reports/report_export.h"

#include "platform/office/show_document.h"
#include "ui/message.h"
#include "users/check_right.h"

namespace reports {

bool exportAllowed(db::Session& session, int gridRows)
{
    if (!users::check_right(session, users::Right::Print, users::Refusal::PrintData))
        return false;
    if (gridRows <= 1) {
        ui::msg(kNoData, ui::MsgStyle::Info);
        return false;
    }
    return true;
}

bool showReport(const platform::docx::Document& document, const QString& baseName)
{
    const platform::office::ShowResult shown = platform::office::showDocument(document, baseName);
    if (!shown.ok)
        ui::msg(shown.message, ui::MsgStyle::Info);
    return shown.ok;
}

} // namespace reports
