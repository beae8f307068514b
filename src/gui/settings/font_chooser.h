#pragma once

#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class QFontDialog;
class QWidget;

namespace settings {

// The one door to the font dialog. Tests queue the dialog's answers instead:
// once a test has queued an answer no real dialog is ever shown, and an empty
// queue answers as a cancel.
class FontChooser
{
public:
    // What the user leaves in the dialog when pressing OK: the family as the
    // dialog lists it ("C059 [UKWN]" where two foundries share a name) and
    // the size as typed ("10.5").
    struct Answer
    {
        QString family;
        QString sizeText;
    };

    // Shows the font dialog opened on `font` (see openingFont()). On OK `font`
    // becomes the chosen font (see chosenFont()); a cancel leaves it as it
    // was. A size that is no number is refused with a message while the
    // dialog stays open. Returns whether OK was pressed: OK always answers
    // with the font and size the dialog holds.
    static bool choose(QWidget* parent, const QString& title, QFont& font);

    // The dialog choose() shows, built but not yet shown: Qt's own, in the
    // program's language and direction, its buttons without icons and its
    // style names and sample in Arabic, opened on openingFont(font) with
    // `font`'s size as it is ("10.5"). Its size box takes a size with a point
    // and shows it as the documents print it (app::readFontSize()) once left;
    // the list of sizes below it keeps that size when it takes the focus;
    // Up, Down, Page Up and Page Down in either move through the list from
    // the box's size; OK refuses a size that is no number. Where Qt's own size
    // column is not found (a Qt that lays its dialog out otherwise) the
    // dialog keeps it, whole sizes only.
    static std::unique_ptr<QFontDialog> buildDialog(
        QWidget* parent, const QString& title, const QFont& font);
    // What a dialog of buildDialog() holds: its family, and the size in its
    // size box, or in Qt's own where the dialog kept it.
    static Answer answerOf(const QFontDialog& dialog);

    // The font the dialog opens on for `font`: its family, or where no
    // installed font has that name the one the system draws it with, in its
    // regular style.
    static QFont openingFont(const QFont& font);
    // The font stored for `answer` of a dialog opened on `font`: the name
    // `font` holds while the family is left as the dialog opened it (only the
    // size changed), otherwise the family's name alone, as the word processor
    // knows it; the size as app::readFontSize() reads it, to the half
    // point. Nothing when the size is no number.
    static std::optional<QFont> chosenFont(const QFont& font, const Answer& answer);

    // The text that refuses a size that is no number.
    static QString sizeRefusal();

    // The next dialog answers with `answer`; nullopt stands for a cancel.
    static void setNextAnswerForTests(const std::optional<Answer>& answer);
    // The font the last dialog opened on (tests).
    static QFont lastOfferedForTests();
    // While `unknown`, dialogs are built as under a Qt whose dialog has other
    // parts: none of Qt's own parts is found.
    static void setQtPartsUnknownForTests(bool unknown);
};

} // namespace settings
