/*
 * Builds the window for the report letterhead settings: five Arabic lines, five English lines and
 * the body, each with a text (except the body), a font size and a font face, plus the choice for
 * the third column. A stacked widget holds two panels built by the same code. The browse panel
 * shows stored() through showStored(), and the edit panel is filled from stored() by
 * editSettings() after a rights check. The "..." buttons open FontChooser with the row's size and
 * face, and m_dialogFont carries the last font across rows. saveSettings() checks every line, then
 * writes a copy of stored() back through store(). restoreDefaults() resets the fonts in such a
 * copy.
 */
#include "gui/settings/report_settings_window.h"

#include "core/app/school_settings.h"
#include "core/common/bidi.h"
#include "core/db/session.h"
#include "gui/app/main_window.h"
#include "gui/settings/font_chooser.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/users/check_right.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace settings {

namespace {

// Caption of the row that holds the third-column choice.
const QString kShowEnglishCaption
    = QStringLiteral("إخفاء رأس التقرير إنجليزي و استبدالها بالرقم و التاريخ و المرفقات ");
// Used twice, as a band above the body row and another below it.
const QString kBodyBand = QStringLiteral("مقاس و نوع الخط في باقي  بيانات التقرير");

// Indexed by row: 0 to 4 are the Arabic letterhead lines, 5 to 9 the English ones, and the last is
// the body's caption.
const QStringList& lineCaptions()
{
    static const QStringList captions { QStringLiteral("الدولة"), QStringLiteral("الوزارة"),
        QStringLiteral("الإدارة العامة للتعليم"), QStringLiteral("المدرسة"),
        QStringLiteral("القسم"), QStringLiteral("The State"), QStringLiteral("The Ministry"),
        QStringLiteral("General Directorate for Education"), QStringLiteral("School"),
        QStringLiteral("Section"), QStringLiteral("مقاس و نوع الخط في التقرير في المطبوعات") };
    return captions;
}

// The font of a row: a letterhead line's, or the body's.
app::PrintFont& fontOf(app::SchoolSettings& settings, int row)
{
    return row == ReportSettingsWindow::kBodyRow ? settings.bodyFont : settings.line(row).font;
}
// Reuses the non-const overload, which only picks a reference, and hands the result back as const,
// so nothing is written through it.
const app::PrintFont& fontOf(const app::SchoolSettings& settings, int row)
{
    return fontOf(const_cast<app::SchoolSettings&>(settings), row);
}

// A part of row `row`, named "<name>_<row>".
template <typename W> W* named(W* part, const char* name, int row)
{
    // Both panels hold the same kinds of parts on every row, so the row number keeps each name
    // distinct; for example named(size, "sizeLabel", 3) is named "sizeLabel_3".
    part->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(row));
    return part;
}

// Eleven rows and their headings fit a 768-pixel screen at this height.
constexpr int kRowHeight = 28;

// The grid columns in order, from 0 to 4. The band headings span all five.
enum Column
{
    CaptionColumn,
    TextColumn,
    SizeColumn,
    FontColumn,
    ButtonColumn
};

// A framed white display of row height, used for every read-only value on the browse panel and for
// the size and face on the edit panel.
QLabel* display(int minimumWidth)
{
    auto* label = new QLabel;
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(minimumWidth);
    label->setFixedHeight(kRowHeight);
    label->setStyleSheet(QStringLiteral("background: white; padding: 1px 4px;"));
    return label;
}

// A band heading is also centred on a light blue background, and a plain one is only bold.
QLabel* heading(const QString& text, bool band = false)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    if (band) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("background: #c9ddf3; padding: 3px;"));
    }
    return label;
}

} // namespace

ReportSettingsWindow::ReportSettingsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : settings::SettingsWindow(
        QStringLiteral(" إعدادات التقارير و المطبوعات"), session, windows, parent)
{
    // Only the application font's family and point size are kept. This is the font the dialog
    // opens on for a row whose displays are empty.
    const QFont start = QApplication::font();
    m_dialogFont = QFont(start.family(), start.pointSize());

    // Both panels are built before any connection because buildPanel() creates the buttons
    // connected below. The browse panel is added first, so it is the one shown at the start.
    m_ui.panels = new QStackedWidget;
    m_ui.panels->setObjectName(QStringLiteral("panels"));
    m_ui.browsePanel = buildPanel(false);
    m_ui.editPanel = buildPanel(true);
    m_ui.panels->addWidget(m_ui.browsePanel);
    m_ui.panels->addWidget(m_ui.editPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ui.panels);

    connect(m_ui.editButton, &QPushButton::clicked, this, &ReportSettingsWindow::editSettings);
    connect(
        m_ui.restoreButton, &QPushButton::clicked, this, &ReportSettingsWindow::restoreDefaults);
    connect(m_ui.backButton, &QPushButton::clicked, this, &ReportSettingsWindow::goBack);
    connect(m_ui.saveButton, &QPushButton::clicked, this, &ReportSettingsWindow::saveSettings);
    for (int r = 0; r < kRows; ++r)
        connect(m_ui.rows[size_t(r)].fontButton, &QPushButton::clicked, this,
            [this, r] { chooseFont(r); });

    // Each line's box, then its button, line by line; then the body's
    // button, the option, save and back.
    QList<QWidget*> tabOrder;
    for (int r = 0; r < kRows; ++r) {
        if (m_ui.rows[size_t(r)].textBox)
            tabOrder << m_ui.rows[size_t(r)].textBox;
        tabOrder << m_ui.rows[size_t(r)].fontButton;
    }
    tabOrder << m_ui.showEnglishBox << m_ui.saveButton << m_ui.backButton;
    // Each part is chained to the next, so Tab follows the list from first to last.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    resize(900, 700);
    ui::centreOnScreen(this);
    reloadStored();
}

// Called once for each panel, and both calls write into the same entries of m_ui.rows. The edit
// call sets sizeLabel, fontLabel, textBox and fontButton, and the browse call sets storedSize,
// storedFont and storedText, so each panel's fields stay null in the other call.
QWidget* ReportSettingsWindow::buildPanel(bool edit)
{
    auto* panel = new QWidget;
    panel->setObjectName(edit ? QStringLiteral("editPanel") : QStringLiteral("browsePanel"));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(TextColumn, 1);
    grid->setColumnMinimumWidth(CaptionColumn, 160);
    int gridRow = 0;
    auto addHeadings = [&](const QString& title) {
        // The title spans the caption and text columns.
        grid->addWidget(heading(title), gridRow, CaptionColumn, 1, 2);
        grid->addWidget(heading(QStringLiteral("مقاس الخط")), gridRow, SizeColumn);
        grid->addWidget(heading(QStringLiteral("نوع الخط")), gridRow, FontColumn);
        ++gridRow;
    };
    auto addRow = [&](int r) {
        FontRow& row = m_ui.rows[size_t(r)];
        auto* caption = new QLabel(lineCaptions().at(r));
        grid->addWidget(caption, gridRow, CaptionColumn);
        QLabel* size = display(70);
        QLabel* font = display(170);
        if (edit) {
            row.sizeLabel = named(size, "sizeLabel", r);
            row.fontLabel = named(font, "fontLabel", r);
            // The body row has no text, so on either panel its textBox or storedText stays null.
            if (r != kBodyRow) {
                row.textBox = named(new QLineEdit, "textBox", r);
                row.textBox->setFixedHeight(kRowHeight);
                // The Arabic rows (below 5) are watched with "a" and the English ones with "e".
                ui::watchEntryBox(row.textBox, r < 5 ? QStringLiteral("a") : QStringLiteral("e"));
                grid->addWidget(row.textBox, gridRow, TextColumn);
            }
            row.fontButton = named(new QPushButton(QStringLiteral("...")), "fontButton", r);
            row.fontButton->setFixedSize(36, kRowHeight);
            grid->addWidget(row.fontButton, gridRow, ButtonColumn);
        } else {
            row.storedSize = named(size, "storedSize", r);
            row.storedFont = named(font, "storedFont", r);
            if (r != kBodyRow) {
                row.storedText = named(display(200), "storedText", r);
                grid->addWidget(row.storedText, gridRow, TextColumn);
            }
        }
        grid->addWidget(size, gridRow, SizeColumn);
        grid->addWidget(font, gridRow, FontColumn);
        ++gridRow;
    };

    addHeadings(edit ? QStringLiteral("حقل رأس التقرير العربي في المطبوعات")
                     : QStringLiteral("حقل رأس التقرير العربي"));
    for (int r = 0; r < 5; ++r)
        addRow(r);
    // A four-pixel gap between sections.
    grid->setRowMinimumHeight(gridRow++, 4);
    addHeadings(edit ? QStringLiteral("حقل رأس التقرير الانجليزي في المطبوعات")
                     : QStringLiteral("حقل رأس التقرير الانجليزي"));
    for (int r = 5; r < 10; ++r)
        addRow(r);
    grid->setRowMinimumHeight(gridRow++, 4);
    grid->addWidget(heading(kBodyBand, true), gridRow++, CaptionColumn, 1, 5);
    addRow(kBodyRow);
    grid->addWidget(heading(kBodyBand, true), gridRow++, CaptionColumn, 1, 5);
    grid->addWidget(new QLabel(kShowEnglishCaption), gridRow, CaptionColumn, 1, 2);
    // The choice is picked from the two words app::thirdColumnWord() gives.
    if (edit) {
        m_ui.showEnglishBox = new QComboBox;
        m_ui.showEnglishBox->setObjectName(QStringLiteral("showEnglishBox"));
        m_ui.showEnglishBox->addItems({ app::thirdColumnWord(app::ThirdColumn::ReferenceLabels),
            app::thirdColumnWord(app::ThirdColumn::EnglishLines) });
        m_ui.showEnglishBox->setEditable(true);
        ui::makePickOnly(m_ui.showEnglishBox);
        grid->addWidget(m_ui.showEnglishBox, gridRow, SizeColumn);
    } else {
        m_ui.storedShowEnglish = display(70);
        m_ui.storedShowEnglish->setObjectName(QStringLiteral("storedShowEnglish"));
        grid->addWidget(m_ui.storedShowEnglish, gridRow, SizeColumn);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (edit) {
        m_ui.saveButton = new QPushButton(QStringLiteral("حفظ"));
        m_ui.saveButton->setObjectName(QStringLiteral("saveButton"));
        m_ui.backButton = new QPushButton(QStringLiteral("رجوع"));
        m_ui.backButton->setObjectName(QStringLiteral("backButton"));
        buttons->addWidget(m_ui.saveButton);
        buttons->addWidget(m_ui.backButton);
    } else {
        m_ui.editButton = new QPushButton(QStringLiteral("تعديل"));
        m_ui.editButton->setObjectName(QStringLiteral("editButton"));
        m_ui.restoreButton = new QPushButton(QStringLiteral("استعادة الإعدادات الافتراضية"));
        m_ui.restoreButton->setObjectName(QStringLiteral("restoreButton"));
        buttons->addWidget(m_ui.editButton);
        buttons->addWidget(m_ui.restoreButton);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    return panel;
}

bool ReportSettingsWindow::isEditing() const
{
    // True while the edit panel is the one shown.
    return m_ui.panels->currentWidget() == m_ui.editPanel;
}

void ReportSettingsWindow::showPanel(QWidget* panel)
{
    m_ui.panels->setCurrentWidget(panel);
}

void ReportSettingsWindow::showStored()
{
    for (int r = 0; r < kRows; ++r) {
        const FontRow& row = m_ui.rows[size_t(r)];
        // The body row has no storedText and is skipped. A line with no stored text shows empty.
        if (row.storedText)
            row.storedText->setText(stored().line(r).text.value_or(QString()));
        row.storedSize->setText(fontOf(stored(), r).size.shown());
        row.storedFont->setText(fontOf(stored(), r).face);
    }
    m_ui.storedShowEnglish->setText(stored().thirdColumn.word());
}

void ReportSettingsWindow::editSettings()
{
    // The right is checked before anything is touched. When it is refused the browse panel stays.
    if (!users::checkRight(m_session, users::Right::TravelAddressees, users::Refusal::Edit))
        return;
    // The edit panel is refilled from stored() each time, so edits left after goBack() are
    // overwritten.
    for (int r = 0; r < kRows; ++r) {
        const FontRow& row = m_ui.rows[size_t(r)];
        if (row.textBox)
            row.textBox->setText(stored().line(r).text.value_or(QString()));
        row.sizeLabel->setText(fontOf(stored(), r).size.shown());
        row.fontLabel->setText(fontOf(stored(), r).face);
    }
    showInBox(m_ui.showEnglishBox, stored().thirdColumn.word());
    showPanel(m_ui.editPanel);
}

void ReportSettingsWindow::goBack()
{
    // Nothing is stored or cleared; the next editSettings() overwrites the edit panel.
    showPanel(m_ui.browsePanel);
}

void ReportSettingsWindow::chooseFont(int r)
{
    // The font starts as m_dialogFont, and the row's own size and face replace it where they are
    // shown. A size that does not read as a number stops here with a message and no dialog.
    if (r < 0 || r >= kRows)
        return;
    FontRow& row = m_ui.rows[size_t(r)];
    // An empty display leaves the dialog what it held last.
    QFont font = m_dialogFont;
    if (!row.sizeLabel->text().isEmpty()) {
        // Read as the report reads it.
        const std::optional<double> size = app::readFontSize(row.sizeLabel->text());
        if (!size) {
            // The one box of the program that bears no title.
            ui::msgTitled(QStringLiteral("عدم تطابق النوع: مقاس الخط \"%1\" ليس رقمًا من %2 إلى %3")
                              .arg(common::isolated(row.sizeLabel->text()),
                                  QString::number(app::kSmallestFontSize),
                                  QString::number(app::kLargestFontSize)),
                ui::MsgStyle::PlainOk, QString());
            return;
        }
        font.setPointSizeF(*size);
    }
    if (!row.fontLabel->text().isEmpty())
        font.setFamily(row.fontLabel->text());
    // A cancelled dialog gives back what it opened with. A size-only change
    // keeps the name shown, even one no installed font has.
    settings::FontChooser::choose(this, QStringLiteral("Font"), font);
    // Whether OK or cancel, both displays are rewritten from the font. For example, a row showing
    // "10.5" and "Arial" that is cancelled shows app::fontSizeText(10.5) and "Arial". Every empty
    // row opened later starts from this font.
    m_dialogFont = font;
    row.sizeLabel->setText(app::fontSizeText(font.pointSizeF()));
    row.fontLabel->setText(font.family());
}

void ReportSettingsWindow::saveSettings()
{
    // The first pass checks the ten lines. A line with no text has its size and face cleared, even
    // if a later check stops the save. A line with text needs both a size and a face, and the body
    // row is not checked.
    for (int r = 0; r < kBodyRow; ++r) {
        FontRow& row = m_ui.rows[size_t(r)];
        if (row.textBox->text().isEmpty()) {
            row.sizeLabel->clear();
            row.fontLabel->clear();
            continue;
        }
        if (row.sizeLabel->text().isEmpty() || row.fontLabel->text().isEmpty()) {
            ui::msg(QStringLiteral("يجب اختيار مقاس الخط و نوعه"), ui::MsgStyle::Ok);
            row.textBox->setFocus();
            return;
        }
    }
    if (m_ui.showEnglishBox->currentText().isEmpty()) {
        ui::msg(QStringLiteral("بعض البيانات غير مكتملة"), ui::MsgStyle::Ok);
        m_ui.showEnglishBox->setFocus();
        return;
    }
    // Working on a copy keeps every setting this window does not edit as it was stored.
    app::SchoolSettings changed = stored();
    for (int r = 0; r < kRows; ++r) {
        const FontRow& row = m_ui.rows[size_t(r)];
        if (row.textBox)
            changed.line(r).text = row.textBox->text();
        // Every row, the body included, is written from its displays, and the size text is passed
        // to app::FontSize as it stands.
        fontOf(changed, r) = { row.fontLabel->text(), app::FontSize(row.sizeLabel->text()) };
    }
    changed.thirdColumn
        = app::StoredChoice<app::ThirdColumn>::fromWord(m_ui.showEnglishBox->currentText());
    // When the store fails the edit panel stays open with its edits.
    if (!store(changed))
        return;
    showPanel(m_ui.browsePanel);
    reloadStored();
}

// Reachable only from the browse panel. After a yes, the default fonts are applied to a copy of
// stored(), and that copy is stored and shown.
void ReportSettingsWindow::restoreDefaults()
{
    if (ui::msg(QStringLiteral("هل تريد استعادة الإعدادات الافتراضية : "), ui::MsgStyle::YesNo)
        != ui::MsgAnswer::Yes)
        return;
    app::SchoolSettings changed = stored();
    app::restoreDefaultFonts(changed);
    if (!store(changed))
        return;
    reloadStored();
}

void ReportSettingsWindow::refreshMainWindow(app::MainWindow& main)
{
    // The letterhead on the main window is refreshed.
    main.refreshLetterhead();
}

void ReportSettingsWindow::unregister()
{
    // Only the instance the registry holds forgets itself and is deleted later.
    if (m_windows.find<ReportSettingsWindow>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace settings
