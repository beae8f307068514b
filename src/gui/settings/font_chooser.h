#pragma once

#include <QFont>

#include <memory>
#include <optional>

class QFontDialog;
class QWidget;

namespace settings {

// The one door to the font dialog. Tests queue the answers instead: once a
// test has queued an answer no real dialog is ever shown, and an empty queue
// answers as a cancel.
class FontChooser
{
public:
    // Shows the font dialog holding `font`. On OK `font` becomes the chosen
    // font; a cancel leaves it as it was. Returns whether OK was pressed.
    static bool choose(QWidget* parent, const QString& title, QFont& font);

    // The dialog choose() shows, built but not yet shown: Qt's own, in the
    // program's language and direction, its buttons without icons and its
    // style names and sample in Arabic.
    static std::unique_ptr<QFontDialog> buildDialog(
        QWidget* parent, const QString& title, const QFont& font);

    // The next dialog answers with `font`; nullopt stands for a cancel.
    static void setNextAnswerForTests(const std::optional<QFont>& font);
    // The font the last dialog opened with (tests).
    static QFont lastOfferedForTests();
};

} // namespace settings
