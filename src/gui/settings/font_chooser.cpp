#include "gui/settings/font_chooser.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace settings {

namespace {
bool s_testMode = false;
QList<std::optional<QFont>> s_answers;
QFont s_lastOffered;

// A font's style name ("Bold Italic", "SemiCondensed Light") in Arabic, word
// by word; a word not known here stays as the font names it.
QString arabicStyleName(const QString& style)
{
    static const QHash<QString, QString> words {
        { QStringLiteral("Regular"), QStringLiteral("عادي") },
        { QStringLiteral("Normal"), QStringLiteral("عادي") },
        { QStringLiteral("Book"), QStringLiteral("عادي") },
        { QStringLiteral("Roman"), QStringLiteral("عادي") },
        { QStringLiteral("Bold"), QStringLiteral("عريض") },
        { QStringLiteral("Italic"), QStringLiteral("مائل") },
        { QStringLiteral("Oblique"), QStringLiteral("مائل") },
        { QStringLiteral("Slanted"), QStringLiteral("مائل") },
        { QStringLiteral("Thin"), QStringLiteral("رفيع") },
        { QStringLiteral("Hairline"), QStringLiteral("رفيع") },
        { QStringLiteral("ExtraLight"), QStringLiteral("خفيف جدًا") },
        { QStringLiteral("UltraLight"), QStringLiteral("خفيف جدًا") },
        { QStringLiteral("Light"), QStringLiteral("خفيف") },
        { QStringLiteral("SemiLight"), QStringLiteral("شبه خفيف") },
        { QStringLiteral("Medium"), QStringLiteral("متوسط") },
        { QStringLiteral("SemiBold"), QStringLiteral("شبه عريض") },
        { QStringLiteral("DemiBold"), QStringLiteral("شبه عريض") },
        { QStringLiteral("Demi"), QStringLiteral("شبه عريض") },
        { QStringLiteral("ExtraBold"), QStringLiteral("عريض جدًا") },
        { QStringLiteral("UltraBold"), QStringLiteral("عريض جدًا") },
        { QStringLiteral("Black"), QStringLiteral("ثقيل") },
        { QStringLiteral("Heavy"), QStringLiteral("ثقيل") },
        { QStringLiteral("Condensed"), QStringLiteral("مضغوط") },
        { QStringLiteral("SemiCondensed"), QStringLiteral("شبه مضغوط") },
        { QStringLiteral("ExtraCondensed"), QStringLiteral("مضغوط جدًا") },
        { QStringLiteral("UltraCondensed"), QStringLiteral("مضغوط جدًا") },
        { QStringLiteral("Expanded"), QStringLiteral("عريض المسافات") },
    };
    QStringList parts = style.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = words.value(part, part);
    return parts.join(QLatin1Char(' '));
}

// Shows the style list's names in Arabic; the list itself keeps the font's
// own names, which the dialog looks the chosen font up by.
class ArabicStyleNames : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return arabicStyleName(value.toString());
    }
};

// The font with the name of its style in its family ("Regular"), which the
// dialog needs to show the style picked: without it the dialog picks its
// list's first style, often "Bold", and the sample and the answer with it.
QFont withStyleName(QFont font)
{
    if (!font.styleName().isEmpty())
        return font;
    const QString family = font.family();
    const int stretch
        = font.stretch() == QFont::AnyStretch ? int(QFont::Unstretched) : font.stretch();
    QString closest;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont candidate = QFontDatabase::font(family, style, font.pointSize());
        if (candidate.style() != font.style() || candidate.weight() != font.weight())
            continue;
        if (candidate.stretch() == stretch) {
            closest = style;
            break;
        }
        if (closest.isEmpty())
            closest = style;
    }
    if (!closest.isEmpty())
        font.setStyleName(closest);
    return font;
}

// Qt's list of a font's styles: the list the "Font style" label is for.
QListView* styleList(QFontDialog* dialog)
{
    const QString caption = QCoreApplication::translate("QFontDialog", "Font st&yle");
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == caption)
            return qobject_cast<QListView*>(label->buddy());
    }
    return nullptr;
}
} // namespace

std::unique_ptr<QFontDialog> FontChooser::buildDialog(
    QWidget* parent, const QString& title, const QFont& font)
{
    auto dialog = std::make_unique<QFontDialog>(parent);
    // Qt's own dialog speaks the program's Arabic whatever the desktop's language.
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    dialog->setCurrentFont(withStyleName(font));
    dialog->setWindowTitle(title);
    // Wide enough for long font names.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(640, 460)));
    // Where the desktop gives dialog buttons icons, Qt sets a right-to-left
    // button's text at its left edge and cuts it: the buttons go without.
    for (QDialogButtonBox* buttons : dialog->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons())
            button->setIcon(QIcon());
    }
    if (QListView* styles = styleList(dialog.get())) {
        styles->setItemDelegate(new ArabicStyleNames(styles));
        // The box above the list repeats the chosen style; the dialog never
        // reads it back.
        for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
            if (box->focusProxy() != styles)
                continue;
            const auto inArabic = [box] {
                const QSignalBlocker blocker(box);
                box->setText(arabicStyleName(box->text()));
            };
            QObject::connect(box, &QLineEdit::textChanged, box, inArabic);
            inArabic();
        }
    }
    // The sample reads in the script of the program; the user may type
    // another into it.
    if (auto* sample = dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit")))
        sample->setText(QStringLiteral("أبجد هوز حطي كلمن"));
    return dialog;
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
    const std::unique_ptr<QFontDialog> dialog = buildDialog(parent, title, font);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    font = dialog->selectedFont();
    return true;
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
