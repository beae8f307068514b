#include "gui/settings/report_settings_window.h"

#include "core/app/letterhead_fields.h"
#include "core/common/bidi.h"
#include "core/common/skip_on_failure.h"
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

const QString kShowEnglishCaption
    = QStringLiteral("إخفاء رأس التقرير إنجليزي و استبدالها بالرقم و التاريخ و المرفقات ");
const QString kBodyBand = QStringLiteral("مقاس و نوع الخط في باقي  بيانات التقرير");

const QStringList& lineCaptions()
{
    static const QStringList captions { QStringLiteral("الدولة"), QStringLiteral("الوزارة"),
        QStringLiteral("الإدارة العامة للتعليم"), QStringLiteral("المدرسة"),
        QStringLiteral("القسم"), QStringLiteral("The State"), QStringLiteral("The Ministry"),
        QStringLiteral("General Directorate for Education"), QStringLiteral("School"),
        QStringLiteral("Section"), QStringLiteral("مقاس و نوع الخط في التقرير في المطبوعات") };
    return captions;
}

app::LetterheadFields rowFields(int row)
{
    if (row == ReportSettingsWindow::kBodyRow)
        return { QString(), app::kBodySizeField, app::kBodyFontField };
    return app::letterheadFields()[size_t(row)];
}

// A size as the dialog gives it, in single precision: "12", "10.5".
QString sizeText(qreal points)
{
    return QString::number(double(float(points)), 'g', 7);
}

// Eleven rows and their headings fit a 768-pixel screen at this height.
constexpr int kRowHeight = 28;

enum Column
{
    CaptionColumn,
    TextColumn,
    SizeColumn,
    FontColumn,
    ButtonColumn
};

QLabel* display(int minimumWidth)
{
    auto* label = new QLabel;
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(minimumWidth);
    label->setFixedHeight(kRowHeight);
    label->setStyleSheet(QStringLiteral("background: white; padding: 1px 4px;"));
    return label;
}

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
    const QFont start = QApplication::font();
    m_dialogFont = QFont(start.family(), start.pointSize());

    panels = new QStackedWidget;
    browsePanel = buildPanel(false);
    editPanel = buildPanel(true);
    panels->addWidget(browsePanel);
    panels->addWidget(editPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panels);

    connect(editButton, &QPushButton::clicked, this, &ReportSettingsWindow::editSettings);
    connect(restoreButton, &QPushButton::clicked, this, &ReportSettingsWindow::restoreDefaults);
    connect(backButton, &QPushButton::clicked, this, &ReportSettingsWindow::goBack);
    connect(saveButton, &QPushButton::clicked, this, &ReportSettingsWindow::saveSettings);
    for (int r = 0; r < kRows; ++r)
        connect(
            rows[size_t(r)].fontButton, &QPushButton::clicked, this, [this, r] { chooseFont(r); });

    // Each line's box, then its button, line by line; then the body's
    // button, the option, save and back.
    QList<QWidget*> tabOrder;
    for (int r = 0; r < kRows; ++r) {
        if (rows[size_t(r)].textBox)
            tabOrder << rows[size_t(r)].textBox;
        tabOrder << rows[size_t(r)].fontButton;
    }
    tabOrder << showEnglishBox << saveButton << backButton;
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    resize(900, 700);
    ui::centreOnScreen(this);
    reloadStored();
}

QWidget* ReportSettingsWindow::buildPanel(bool edit)
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(TextColumn, 1);
    grid->setColumnMinimumWidth(CaptionColumn, 160);
    int gridRow = 0;
    auto addHeadings = [&](const QString& title) {
        grid->addWidget(heading(title), gridRow, CaptionColumn, 1, 2);
        grid->addWidget(heading(QStringLiteral("مقاس الخط")), gridRow, SizeColumn);
        grid->addWidget(heading(QStringLiteral("نوع الخط")), gridRow, FontColumn);
        ++gridRow;
    };
    auto addRow = [&](int r) {
        FontRow& row = rows[size_t(r)];
        auto* caption = new QLabel(lineCaptions().at(r));
        grid->addWidget(caption, gridRow, CaptionColumn);
        QLabel* size = display(70);
        QLabel* font = display(170);
        if (edit) {
            row.sizeLabel = size;
            row.fontLabel = font;
            if (r != kBodyRow) {
                row.textBox = new QLineEdit;
                row.textBox->setFixedHeight(kRowHeight);
                ui::watchEntryBox(row.textBox, r < 5 ? QStringLiteral("a") : QStringLiteral("e"));
                grid->addWidget(row.textBox, gridRow, TextColumn);
            }
            row.fontButton = new QPushButton(QStringLiteral("..."));
            row.fontButton->setFixedSize(36, kRowHeight);
            grid->addWidget(row.fontButton, gridRow, ButtonColumn);
        } else {
            row.storedSize = size;
            row.storedFont = font;
            if (r != kBodyRow) {
                row.storedText = display(200);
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
    if (edit) {
        showEnglishBox = new QComboBox;
        showEnglishBox->addItems({ QStringLiteral("نعم"), QStringLiteral("لا") });
        showEnglishBox->setEditable(true);
        ui::makePickOnly(showEnglishBox);
        grid->addWidget(showEnglishBox, gridRow, SizeColumn);
    } else {
        storedShowEnglish = display(70);
        grid->addWidget(storedShowEnglish, gridRow, SizeColumn);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (edit) {
        saveButton = new QPushButton(QStringLiteral("حفظ"));
        backButton = new QPushButton(QStringLiteral("رجوع"));
        buttons->addWidget(saveButton);
        buttons->addWidget(backButton);
    } else {
        editButton = new QPushButton(QStringLiteral("تعديل"));
        restoreButton = new QPushButton(QStringLiteral("استعادة الإعدادات الافتراضية"));
        buttons->addWidget(editButton);
        buttons->addWidget(restoreButton);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    return panel;
}

bool ReportSettingsWindow::isEditing() const
{
    return panels->currentWidget() == editPanel;
}

void ReportSettingsWindow::showPanel(QWidget* panel)
{
    panels->setCurrentWidget(panel);
}

void ReportSettingsWindow::showStored()
{
    for (int r = 0; r < kRows; ++r) {
        const FontRow& row = rows[size_t(r)];
        const app::LetterheadFields fields = rowFields(r);
        if (row.storedText)
            row.storedText->setText(storedText(fields.text));
        row.storedSize->setText(storedText(fields.size));
        row.storedFont->setText(storedText(fields.font));
    }
    storedShowEnglish->setText(storedText(app::kShowEnglishField));
}

void ReportSettingsWindow::editSettings()
{
    if (!users::checkRight(m_session, users::Right::TravelAddressees, users::Refusal::Edit))
        return;
    for (int r = 0; r < kRows; ++r) {
        const FontRow& row = rows[size_t(r)];
        const app::LetterheadFields fields = rowFields(r);
        if (row.textBox)
            row.textBox->setText(storedText(fields.text));
        row.sizeLabel->setText(storedText(fields.size));
        row.fontLabel->setText(storedText(fields.font));
    }
    showInBox(showEnglishBox, storedText(app::kShowEnglishField));
    showPanel(editPanel);
}

void ReportSettingsWindow::goBack()
{
    showPanel(browsePanel);
}

void ReportSettingsWindow::chooseFont(int r)
{
    if (r < 0 || r >= kRows)
        return;
    FontRow& row = rows[size_t(r)];
    // An empty display leaves the dialog what it held last.
    QFont font = m_dialogFont;
    if (!row.sizeLabel->text().isEmpty()) {
        bool isNumber = false;
        const float size = row.sizeLabel->text().toFloat(&isNumber);
        if (!isNumber) {
            // The one box of the program that bears no title.
            ui::msgTitled(QStringLiteral("عدم تطابق النوع: مقاس الخط \"%1\" ليس رقمًا")
                              .arg(common::isolated(row.sizeLabel->text())),
                ui::MsgStyle::PlainOk, QString());
            return;
        }
        if (size > 0)
            font.setPointSizeF(size);
    }
    if (!row.fontLabel->text().isEmpty())
        font.setFamily(row.fontLabel->text());
    // A cancelled dialog gives back what it opened with.
    settings::FontChooser::choose(this, QStringLiteral("Font"), font);
    m_dialogFont = font;
    row.sizeLabel->setText(sizeText(font.pointSizeF()));
    row.fontLabel->setText(font.family());
}

void ReportSettingsWindow::saveSettings()
{
    for (int r = 0; r < app::kLetterheadLines; ++r) {
        FontRow& row = rows[size_t(r)];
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
    if (showEnglishBox->currentText().isEmpty()) {
        ui::msg(QStringLiteral("بعض البيانات غير مكتملة"), ui::MsgStyle::Ok);
        showEnglishBox->setFocus();
        return;
    }
    auto& option = m_session.rs_option;
    try {
        for (int r = 0; r < kRows; ++r) {
            const FontRow& row = rows[size_t(r)];
            const app::LetterheadFields fields = rowFields(r);
            if (row.textBox)
                option.setValue(fields.text, row.textBox->text());
            option.setValue(fields.size, row.sizeLabel->text());
            option.setValue(fields.font, row.fontLabel->text());
        }
        option.setValue(app::kShowEnglishField, showEnglishBox->currentText());
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    if (!storeRow())
        return;
    showPanel(browsePanel);
    reloadStored();
}

void ReportSettingsWindow::restoreDefaults()
{
    if (ui::msg(QStringLiteral("هل تريد استعادة الإعدادات الافتراضية : "), ui::MsgStyle::YesNo)
        != ui::MsgAnswer::Yes)
        return;
    try {
        app::restoreDefaultFonts(m_session.rs_option);
    } catch (const common::Error& e) {
        common::skipOnFailure([this] { m_session.rs_option.cancelUpdate(); });
        ui::msg(e.message());
        return;
    }
    reloadStored();
}

void ReportSettingsWindow::refreshMainWindow(app::MainWindow& main)
{
    main.refreshLetterhead();
}

void ReportSettingsWindow::unregister()
{
    if (m_windows.find<ReportSettingsWindow>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace settings
