#include "gui/settings/font_chooser.h"

#include "core/app/school_settings.h"
#include "gui/ui/message.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHash>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace settings {

namespace {
bool s_testMode = false;
QList<std::optional<FontChooser::Answer>> s_answers;
QFont s_lastOffered;

// The dialog's size box and list of sizes, which stand in for Qt's.
const QString kSizeBoxName = QStringLiteral("fontSizeBox");
const QString kSizeListName = QStringLiteral("fontSizeList");

// Shows the refusal of a size that is no number; true when `sizeText` is one.
bool acceptsSize(const QString& sizeText)
{
    if (app::typedFontSize(sizeText))
        return true;
    ui::msg(FontChooser::sizeRefusal(), ui::MsgStyle::Ok);
    return false;
}

// The font dialog whose OK refuses a size that is no number, and stays open
// for the user to mend it.
class SizeCheckedFontDialog : public QFontDialog
{
public:
    using QFontDialog::QFontDialog;

    void accept() override
    {
        QLineEdit* sizeBox = findChild<QLineEdit*>(kSizeBoxName);
        if (sizeBox && !acceptsSize(sizeBox->text())) {
            sizeBox->setFocus();
            sizeBox->selectAll();
            return;
        }
        QFontDialog::accept();
    }
};

// The name of a family as fonts give it, without the foundry the font
// database adds where two foundries share it: "C059 [UKWN]" is "C059".
QString familyName(const QString& listed)
{
    static const QRegularExpression withFoundry(QStringLiteral("^(.*\\S) \\[[^\\[\\]]*\\]$"));
    const QRegularExpressionMatch match = withFoundry.match(listed);
    return match.hasMatch() ? match.captured(1) : listed;
}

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

// Qt's size column holds whole numbers only: its box drops a typed point
// without a word (10.5 becomes 105), shows 10.5 as 11, and is written over
// with the last whole size whenever another family or style is picked. It is
// hidden, and a box and a list of our own take its place: the box takes a
// size as typed (OK checks it), the list puts a common size in the box, and
// the sample is drawn at the box's size. False when Qt's column is not found.
bool replaceSizeColumn(QFontDialog* dialog, QLineEdit* sample, const QFont& font)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    QLineEdit* qtBox = nullptr;
    for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
        if (qobject_cast<const QIntValidator*>(box->validator()))
            qtBox = box;
    }
    const int boxIndex = grid && qtBox ? grid->indexOf(qtBox) : -1;
    if (boxIndex < 0)
        return false;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(boxIndex, &row, &column, &rowSpan, &columnSpan);
    QLayoutItem* listItem = grid->itemAtPosition(row + 1, column);
    QWidget* qtList = listItem ? listItem->widget() : nullptr;
    if (!qtList)
        return false;

    auto* box = new QLineEdit(dialog);
    box->setObjectName(kSizeBoxName);
    box->setSizePolicy(qtBox->sizePolicy());
    box->setMinimumWidth(qtBox->minimumSizeHint().width());
    auto* list = new QListWidget(dialog);
    list->setObjectName(kSizeListName);
    list->setSizePolicy(qtList->sizePolicy());
    list->setMinimumWidth(qtList->minimumWidth());
    list->setMaximumWidth(qtList->maximumWidth());
    for (const int size : QFontDatabase::standardSizes())
        list->addItem(QString::number(size));
    grid->addWidget(box, row, column, rowSpan, columnSpan);
    grid->addWidget(list, row + 1, column);
    qtBox->hide();
    qtList->hide();
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->buddy() == qtBox)
            label->setBuddy(box);
    }
    QWidget::setTabOrder(qtBox, box);
    QWidget::setTabOrder(box, list);

    const auto sampleAtBoxSize = [dialog, box, sample] {
        const std::optional<double> size = app::typedFontSize(box->text());
        if (!sample || !size || sample->font().pointSizeF() == *size)
            return;
        QFont shown = dialog->currentFont();
        shown.setPointSizeF(*size);
        sample->setFont(shown);
    };
    QObject::connect(box, &QLineEdit::textChanged, dialog, [box, list, sampleAtBoxSize] {
        sampleAtBoxSize();
        // The list marks the size typed when it holds it.
        const std::optional<double> size = app::typedFontSize(box->text());
        const QList<QListWidgetItem*> same = size
            ? list->findItems(app::fontSizeText(*size), Qt::MatchExactly)
            : QList<QListWidgetItem*>();
        const QSignalBlocker blocker(list);
        list->setCurrentItem(same.isEmpty() ? nullptr : same.first());
        if (same.isEmpty())
            list->clearSelection();
        else
            list->scrollToItem(same.first());
    });
    QObject::connect(list, &QListWidget::currentTextChanged, dialog, [box](const QString& text) {
        if (!text.isEmpty())
            box->setText(text);
    });
    // Qt draws the sample anew at its whole size when the family, the style
    // or an effect changes: the box's size is put back.
    QObject::connect(dialog, &QFontDialog::currentFontChanged, dialog, sampleAtBoxSize);

    box->setText(font.pointSizeF() > 0 ? app::fontSizeText(font.pointSizeF()) : qtBox->text());
    return true;
}

} // namespace

std::unique_ptr<QFontDialog> FontChooser::buildDialog(
    QWidget* parent, const QString& title, const QFont& font)
{
    std::unique_ptr<QFontDialog> dialog = std::make_unique<SizeCheckedFontDialog>(parent);
    // Qt's own dialog speaks the program's Arabic whatever the desktop's language.
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    dialog->setCurrentFont(openingFont(font));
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
    QLineEdit* sample = dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    if (sample)
        sample->setText(QStringLiteral("أبجد هوز حطي كلمن"));

    if (!replaceSizeColumn(dialog.get(), sample, font))
        qWarning("font dialog: its size box was not found");
    return dialog;
}

FontChooser::Answer FontChooser::answerOf(const QFontDialog& dialog)
{
    const QLineEdit* sizeBox = dialog.findChild<QLineEdit*>(kSizeBoxName);
    return { dialog.currentFont().family(), sizeBox ? sizeBox->text() : QString() };
}

QFont FontChooser::openingFont(const QFont& font)
{
    // A name no installed font has ("MS Sans Serif") opens on the font the
    // system draws it with; the dialog would otherwise pick a family and
    // style of its own.
    QString family = font.family();
    if (!QFontDatabase::families().contains(family))
        family = QFontInfo(QFont(family)).family();
    QFont opening(family);
    if (font.pointSizeF() > 0)
        opening.setPointSizeF(font.pointSizeF());
    // Bold, italic and the like are not kept: the dialog opens regular.
    opening.setWeight(QFont::Normal);
    opening.setStyle(QFont::StyleNormal);
    return withStyleName(opening);
}

std::optional<QFont> FontChooser::chosenFont(const QFont& font, const Answer& answer)
{
    const std::optional<double> size = app::typedFontSize(answer.sizeText);
    if (!size)
        return std::nullopt;
    // Left on the family it opened on, the dialog changed only the size: the
    // stored name stays, installed or not.
    const bool familyKept = !font.family().isEmpty() && answer.family == openingFont(font).family();
    // A name stored with its foundry by an earlier version loses it too.
    QFont chosen(familyName(familyKept ? font.family() : answer.family));
    chosen.setPointSizeF(*size);
    return chosen;
}

QString FontChooser::sizeRefusal()
{
    return QStringLiteral("مقاس الخط يجب أن يكون رقمًا من %1 إلى %2، مثل 12 أو 10.5")
        .arg(app::kSmallestFontSize)
        .arg(app::kLargestFontSize);
}

bool FontChooser::choose(QWidget* parent, const QString& title, QFont& font)
{
    s_lastOffered = openingFont(font);
    std::optional<QFont> chosen;
    if (s_testMode) {
        // Each answer after a refused size is the user's next try in the
        // dialog that stayed open.
        while (!chosen) {
            const std::optional<Answer> answer
                = s_answers.isEmpty() ? std::nullopt : s_answers.takeFirst();
            if (!answer)
                return false;
            if (acceptsSize(answer->sizeText))
                chosen = chosenFont(font, *answer);
        }
    } else {
        const std::unique_ptr<QFontDialog> dialog = buildDialog(parent, title, font);
        if (dialog->exec() != QDialog::Accepted)
            return false;
        chosen = chosenFont(font, answerOf(*dialog));
        if (!chosen)
            return false;
    }
    font = *chosen;
    return true;
}

void FontChooser::setNextAnswerForTests(const std::optional<Answer>& answer)
{
    s_testMode = true;
    s_answers << answer;
}

QFont FontChooser::lastOfferedForTests()
{
    return s_lastOffered;
}

} // namespace settings
