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
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

namespace settings {

namespace {
bool s_testMode = false;
QList<std::optional<FontChooser::Answer>> s_answers;
QFont s_lastOffered;
bool s_qtPartsUnknown = false;

// The dialog's size box and list of sizes, which stand in for Qt's.
const QString kSizeBoxName = QStringLiteral("fontSizeBox");
const QString kSizeListName = QStringLiteral("fontSizeList");

// Shows the refusal of a size that is no number; true when `sizeText` is one.
bool acceptsSize(const QString& sizeText)
{
    if (app::readFontSize(sizeText))
        return true;
    ui::msg(FontChooser::sizeRefusal(), ui::MsgStyle::Ok);
    return false;
}

// The size box shows a size as the documents print it: 10.3 becomes 10.5.
void showAsPrinted(QLineEdit* sizeBox)
{
    const std::optional<double> size = app::readFontSize(sizeBox->text());
    if (size && sizeBox->text() != app::fontSizeText(*size))
        sizeBox->setText(app::fontSizeText(*size));
}

// The font dialog whose OK refuses a size that is no number, and stays open
// for the user to mend it. It checks what the dialog answers (answerOf()),
// from our size box or, where that could not be made, from Qt's own.
class SizeCheckedFontDialog : public QFontDialog
{
public:
    using QFontDialog::QFontDialog;

    void accept() override
    {
        QLineEdit* sizeBox = findChild<QLineEdit*>(kSizeBoxName);
        if (!acceptsSize(FontChooser::answerOf(*this).sizeText)) {
            if (sizeBox) {
                sizeBox->setFocus();
                sizeBox->selectAll();
            }
            return;
        }
        if (sizeBox)
            showAsPrinted(sizeBox);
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

// The parts of Qt's own dialog that this door changes. Qt names none of them
// but the sample, so they are found by what they are: the style list by the
// caption of its label, the size box by its whole-number check, the size list
// below it in the dialog's grid. A part that a Qt laying its dialog out
// otherwise does not give is nothing, and the dialog keeps Qt's own there.
struct QtParts
{
    QListView* styleList = nullptr;
    QLineEdit* sample = nullptr;
    QGridLayout* grid = nullptr;
    QLineEdit* sizeBox = nullptr;
    QWidget* sizeList = nullptr; // found only with the box and the grid
    int sizeRow = 0, sizeColumn = 0, sizeRowSpan = 0, sizeColumnSpan = 0; // the box's place
};

QtParts qtParts(QFontDialog* dialog)
{
    QtParts parts;
    if (s_qtPartsUnknown)
        return parts;
    const QString caption = QCoreApplication::translate("QFontDialog", "Font st&yle");
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == caption) {
            parts.styleList = qobject_cast<QListView*>(label->buddy());
            break;
        }
    }
    parts.sample = dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    parts.grid = qobject_cast<QGridLayout*>(dialog->layout());
    for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
        if (qobject_cast<const QIntValidator*>(box->validator()))
            parts.sizeBox = box;
    }
    const int boxIndex = parts.grid && parts.sizeBox ? parts.grid->indexOf(parts.sizeBox) : -1;
    if (boxIndex >= 0) {
        parts.grid->getItemPosition(
            boxIndex, &parts.sizeRow, &parts.sizeColumn, &parts.sizeRowSpan, &parts.sizeColumnSpan);
        QLayoutItem* listItem = parts.grid->itemAtPosition(parts.sizeRow + 1, parts.sizeColumn);
        parts.sizeList = listItem ? listItem->widget() : nullptr;
    }
    return parts;
}

// Up, Down, Page Up and Page Down in the size box move through the list of
// sizes, as they do in Qt's own size box, and the box follows the list. From
// a size the list lacks the first step is to the listed size next to it that
// way (Down from 10.5 is 11, Up is 10), in the box and in the list alike: a
// list that marks no size would otherwise start again from its first, 6.
class SizeListKeys : public QObject
{
public:
    SizeListKeys(QLineEdit* box, QListWidget* list)
        : QObject(box)
        , m_box(box)
        , m_list(list)
    {
        box->installEventFilter(this);
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched != m_box && watched != m_list) || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool page = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        const bool down = key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown;
        if (!page && !down && key->key() != Qt::Key_Up)
            return QObject::eventFilter(watched, event);

        QListWidgetItem* const before = m_list->currentItem();
        // The list marks the box's size when it holds it (see
        // replaceSizeColumn()); a box without a size goes to the list's
        // first, as the list itself does.
        const std::optional<double> size = before ? std::nullopt : app::readFontSize(m_box->text());
        // The list moves itself from the size it marks; the box follows its
        // current row.
        if (watched == m_list && !size)
            return QObject::eventFilter(watched, event);
        if (size) {
            QListWidgetItem* next = listedNext(*size, down);
            if (!next)
                return true; // nothing listed further that way
            {
                const QSignalBlocker blocker(m_list);
                m_list->setCurrentItem(next);
            }
            if (!page) {
                follow(before);
                return true;
            }
        }
        // The page starts from the size now marked.
        QCoreApplication::sendEvent(m_list, key);
        follow(before);
        return true;
    }

private:
    // The list holds its sizes smallest first.
    QListWidgetItem* listedNext(double size, bool down) const
    {
        QListWidgetItem* below = nullptr;
        for (int row = 0; row < m_list->count(); ++row) {
            QListWidgetItem* item = m_list->item(row);
            const double listed = item->text().toDouble();
            if (down && listed > size)
                return item;
            if (!down && listed < size)
                below = item;
        }
        return down ? nullptr : below;
    }

    void follow(const QListWidgetItem* before)
    {
        const QListWidgetItem* now = m_list->currentItem();
        if (!now || now == before)
            return;
        if (m_box->text() != now->text())
            m_box->setText(now->text());
        if (m_box->style()->styleHint(QStyle::SH_FontDialog_SelectAssociatedText, nullptr, m_box))
            m_box->selectAll();
    }

    QLineEdit* m_box;
    QListWidget* m_list;
};

// The list of sizes. Taking the focus it keeps the size typed in the box
// (10.5, 13): Qt's lists make their first row current when they take the
// focus without one, which would put 6 in the box by Tab or Shift+Tab alone.
// A click on a row still picks that row's size.
class SizeList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        if (currentItem()) {
            QListWidget::focusInEvent(event);
            return;
        }
        const QSignalBlocker blocker(this);
        QListWidget::focusInEvent(event);
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};

// Qt's size column holds whole numbers only: its box drops a typed point
// without a word (10.5 becomes 105), shows 10.5 as 11, and is written over
// with the last whole size whenever another family or style is picked. It is
// hidden, and a box and a list of our own take its place: the box takes a
// size as typed (OK checks it) and shows it as printed once left, the list
// and the arrow keys put a common size in the box, and the sample is drawn at
// the box's size. False when Qt's column is not found: it then stays.
bool replaceSizeColumn(QFontDialog* dialog, const QtParts& parts, const QFont& font)
{
    if (!parts.sizeList)
        return false;
    QGridLayout* grid = parts.grid;
    QLineEdit* qtBox = parts.sizeBox;
    QWidget* qtList = parts.sizeList;
    QLineEdit* sample = parts.sample;

    auto* box = new QLineEdit(dialog);
    box->setObjectName(kSizeBoxName);
    box->setSizePolicy(qtBox->sizePolicy());
    box->setMinimumWidth(qtBox->minimumSizeHint().width());
    auto* list = new SizeList(dialog);
    list->setObjectName(kSizeListName);
    list->setSizePolicy(qtList->sizePolicy());
    list->setMinimumWidth(qtList->minimumWidth());
    list->setMaximumWidth(qtList->maximumWidth());
    for (const int size : QFontDatabase::standardSizes())
        list->addItem(QString::number(size));
    grid->addWidget(box, parts.sizeRow, parts.sizeColumn, parts.sizeRowSpan, parts.sizeColumnSpan);
    grid->addWidget(list, parts.sizeRow + 1, parts.sizeColumn);
    qtBox->hide();
    qtList->hide();
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->buddy() == qtBox)
            label->setBuddy(box);
    }
    QWidget::setTabOrder(qtBox, box);
    QWidget::setTabOrder(box, list);

    const auto sampleAtBoxSize = [dialog, box, sample] {
        const std::optional<double> size = app::readFontSize(box->text());
        if (!sample || !size || sample->font().pointSizeF() == *size)
            return;
        QFont shown = dialog->currentFont();
        shown.setPointSizeF(*size);
        sample->setFont(shown);
    };
    QObject::connect(box, &QLineEdit::textChanged, dialog, [box, list, sampleAtBoxSize] {
        sampleAtBoxSize();
        // The list marks the size typed when it holds it.
        const std::optional<double> size = app::readFontSize(box->text());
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
    new SizeListKeys(box, list);
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] { showAsPrinted(box); });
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
    const QtParts parts = qtParts(dialog.get());
    if (QListView* styles = parts.styleList) {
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
    if (parts.sample)
        parts.sample->setText(QStringLiteral("أبجد هوز حطي كلمن"));

    if (!replaceSizeColumn(dialog.get(), parts, font))
        qWarning("font dialog: Qt's size column was not found; the dialog keeps it");
    return dialog;
}

FontChooser::Answer FontChooser::answerOf(const QFontDialog& dialog)
{
    const QFont held = dialog.currentFont();
    const QLineEdit* sizeBox = dialog.findChild<QLineEdit*>(kSizeBoxName);
    // Without a box of ours, Qt's own size box holds the size, and the
    // dialog's font has it.
    return { held.family(), sizeBox ? sizeBox->text() : app::fontSizeText(held.pointSizeF()) };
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
    const std::optional<double> size = app::readFontSize(answer.sizeText);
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
        // OK lets only an answer whose size reads through.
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

void FontChooser::setQtPartsUnknownForTests(bool unknown)
{
    s_qtPartsUnknown = unknown;
}

} // namespace settings
