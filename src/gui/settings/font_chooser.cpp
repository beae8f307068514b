#include "gui/settings/font_chooser.h"

#include <QFontDialog>
#include <QList>

namespace settings {

namespace {
bool s_testMode = false;
QList<std::optional<QFont>> s_answers;
QFont s_lastOffered;
}

bool FontChooser::choose(QWidget* parent, const QString& title, QFont& font)
{
    s_lastOffered = font;
    if (s_testMode) {
        const std::optional<QFont> answer
            = s_answers.isEmpty() ? std::nullopt : s_answers.takeFirst();
        if (!answer)
            return false;
        font = *answer;
        return true;
    }
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, font, parent, title);
    if (accepted)
        font = chosen;
    return accepted;
}

void FontChooser::setNextAnswerForTests(const std::optional<QFont>& font)
{
    s_testMode = true;
    s_answers << font;
}

QFont FontChooser::lastOfferedForTests()
{
    return s_lastOffered;
}

} // namespace settings
