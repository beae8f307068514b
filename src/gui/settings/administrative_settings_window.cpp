/*
 * Shows the school's administrative settings as read-only labels in a browse panel and changes
 * them in an edit panel, the two stacked so that one shows at a time. A static table of fields
 * gives each value its control's name, its display's name and a getter and setter on
 * app::SchoolSettings. A table of rows lays both panels out alike. The FieldIndex order is what
 * ties the labels, the controls, the text boxes and both tables together. Edit fills the edit
 * panel from stored(); save checks every control, writes them into a copy of the stored settings
 * and hands it to store(); back discards the edits.
 */
#include "gui/settings/administrative_settings_window.h"

#include "core/app/school_settings.h"
#include "core/db/session.h"
#include "gui/app/main_window.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>

namespace settings {

namespace {

const QString kGroupCaption = QStringLiteral("   إعدادات عامة   ");
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");

// The values the window shows and changes, in the order of its controls.
enum FieldIndex
{
    Gender,
    Stage,
    ProgramTitle,
    PrincipalTitle,
    PrincipalName,
    CounsellorTitle,
    CounsellorName,
    SchoolYear,
    Region,
    FieldCount,
    // The seven fields from ProgramTitle up to FieldCount are QLineEdits, so field f sits at
    // textBoxes[f - FirstTextField]: Region, 8, is textBoxes[6].
    FirstTextField = ProgramTitle // the fields from here on are typed in text boxes
};

// One entry per value; text and setText are captureless lambdas turned into plain function
// pointers, so the table can be a constant array.
struct Field
{
    const char* control; // the edit panel's control
    const char* display; // the browse panel's display
    QString (*text)(const app::SchoolSettings&);
    void (*setText)(app::SchoolSettings&, const QString&);
};

const std::array<Field, FieldCount>& fields()
{
    using S = app::SchoolSettings;
    // Built once, on first call; the entries must follow FieldIndex order because every caller
    // indexes the array by FieldIndex. An absent program title reads as empty text.
    static const std::array<Field, FieldCount> list { {
        { "genderBox", "storedGender", [](const S& s) { return s.gender; },
            [](S& s, const QString& t) { s.gender = t; } },
        { "stageBox", "storedStage", [](const S& s) { return s.stage.word(); },
            [](S& s, const QString& t) {
                // The stage is kept as a stored choice and rebuilt from the word the stage box
                // shows.
                s.stage = app::StoredChoice<app::SchoolStage>::fromWord(t);
            } },
        { "programTitleBox", "storedProgramTitle",
            [](const S& s) { return s.programTitle.value_or(QString()); },
            [](S& s, const QString& t) { s.programTitle = t; } },
        { "principalTitleBox", "storedPrincipalTitle", [](const S& s) { return s.principalTitle; },
            [](S& s, const QString& t) { s.principalTitle = t; } },
        { "principalNameBox", "storedPrincipalName", [](const S& s) { return s.principalName; },
            [](S& s, const QString& t) { s.principalName = t; } },
        { "counsellorTitleBox", "storedCounsellorTitle",
            [](const S& s) { return s.counsellorTitle; },
            [](S& s, const QString& t) { s.counsellorTitle = t; } },
        { "counsellorNameBox", "storedCounsellorName", [](const S& s) { return s.counsellorName; },
            [](S& s, const QString& t) { s.counsellorName = t; } },
        { "schoolYearBox", "storedSchoolYear", [](const S& s) { return s.schoolYear; },
            [](S& s, const QString& t) { s.schoolYear = t; } },
        { "regionBox", "storedRegion", [](const S& s) { return s.region; },
            [](S& s, const QString& t) { s.region = t; } },
    } };
    return list;
}

// The rows of both panels from the top; a row with two fields holds the
// title (right) and the name (left).
struct Row
{
    QString caption;
    // One field fills both value columns; two fields take one column each.
    QList<FieldIndex> fields;
};

const QList<Row>& rows()
{
    // The seven rows name each of the nine fields once, so every label and control gets exactly
    // one grid cell.
    static const QList<Row> list {
        { QStringLiteral("التعليم"), { Gender } },
        { QStringLiteral("المرحلة"), { Stage } },
        { QStringLiteral("عنوان البرنامج"), { ProgramTitle } },
        { QStringLiteral("مسمى و اسم المدير / المديرة"), { PrincipalTitle, PrincipalName } },
        { QStringLiteral("مسمى و اسم المرشد / المرشدة"), { CounsellorTitle, CounsellorName } },
        { QStringLiteral("العام الدراسي"), { SchoolYear } },
        { QStringLiteral("المنطقة / المحافظة"), { Region } },
    };
    return list;
}

// The order in which a save checks the text boxes: the title, the names and
// the year, then the titles and the region.
constexpr FieldIndex kSaveOrder[] = { ProgramTitle, PrincipalName, CounsellorName, SchoolYear,
    PrincipalTitle, CounsellorTitle, Region };

// Right-aligned to suit the Arabic captions.
QLabel* captionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

AdministrativeSettingsWindow::AdministrativeSettingsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : settings::SettingsWindow(QStringLiteral(" إعدادات إدارية"), session, windows, parent)
{
    m_ui.panels = new QStackedWidget;
    m_ui.panels->setObjectName(QStringLiteral("panels"));
    // Both panels are built before the connects below, because the edit, back and save buttons
    // only come into being while the panels are built.
    m_ui.browsePanel = buildBrowsePanel();
    m_ui.editPanel = buildEditPanel();
    m_ui.panels->addWidget(m_ui.browsePanel);
    m_ui.panels->addWidget(m_ui.editPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ui.panels);

    connect(
        m_ui.editButton, &QPushButton::clicked, this, &AdministrativeSettingsWindow::editSettings);
    connect(m_ui.backButton, &QPushButton::clicked, this, &AdministrativeSettingsWindow::goBack);
    connect(
        m_ui.saveButton, &QPushButton::clicked, this, &AdministrativeSettingsWindow::saveSettings);

    resize(720, 430);
    ui::centreOnScreen(this);
    reloadStored();
}

QWidget* AdministrativeSettingsWindow::buildBrowsePanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("browsePanel"));
    m_ui.browseFrame = new QGroupBox(kGroupCaption);
    m_ui.browseFrame->setObjectName(QStringLiteral("browseFrame"));
    // One label per field in FieldIndex order, so storedLabels.at(f) shows fields()[f].
    for (const Field& field : fields()) {
        auto* display = new QLabel;
        display->setObjectName(QLatin1String(field.display));
        display->setFrameShape(QFrame::StyledPanel);
        display->setMinimumHeight(28);
        display->setStyleSheet(QStringLiteral("background: white; padding: 2px 6px;"));
        m_ui.storedLabels << display;
    }
    auto* grid = new QGridLayout(m_ui.browseFrame);
    // Columns 1 and 2 share the spare width equally; column 0 keeps the captions at their natural
    // width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    for (int r = 0; r < rows().size(); ++r) {
        const Row& row = rows().at(r);
        grid->addWidget(captionLabel(row.caption), r, 0);
        for (int f = 0; f < row.fields.size(); ++f) {
            QLabel* display = m_ui.storedLabels.at(row.fields.at(f));
            // For the principal's row, {PrincipalTitle, PrincipalName}, the title goes to column 1
            // and the name to column 2; a single-field row spans both.
            if (row.fields.size() == 1)
                grid->addWidget(display, r, 1, 1, 2);
            else
                grid->addWidget(display, r, 1 + f);
        }
    }
    m_ui.editButton = new QPushButton(QStringLiteral("تعديل"));
    m_ui.editButton->setObjectName(QStringLiteral("editButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ui.editButton);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(m_ui.browseFrame);
    layout->addLayout(buttons);
    return panel;
}

QWidget* AdministrativeSettingsWindow::buildEditPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("editPanel"));
    m_ui.editFrame = new QGroupBox(kGroupCaption);
    m_ui.editFrame->setObjectName(QStringLiteral("editFrame"));
    m_ui.genderBox = new QComboBox;
    m_ui.genderBox->addItems({ QStringLiteral("بنين"), QStringLiteral("بنات") });
    m_ui.stageBox = new QComboBox;
    for (const app::SchoolStage stage :
        { app::SchoolStage::Primary, app::SchoolStage::Intermediate, app::SchoolStage::Secondary })
        m_ui.stageBox->addItem(app::stageWord(stage));
    for (QComboBox* box : { m_ui.genderBox, m_ui.stageBox }) {
        // Editable so that a stored text outside the list shows; no key types.
        box->setEditable(true);
        ui::makePickOnly(box);
    }
    // The two combo boxes, then the seven text boxes, so controls.at(f) is field f and the naming
    // loop below can read each name from the table.
    QList<QWidget*> controls { m_ui.genderBox, m_ui.stageBox };
    for (int f = FirstTextField; f < FieldCount; ++f) {
        auto* box = new QLineEdit;
        ui::watchEntryBox(box, QStringLiteral("a"));
        m_ui.textBoxes << box;
        controls << box;
    }
    for (int f = 0; f < FieldCount; ++f)
        controls.at(f)->setObjectName(QLatin1String(fields()[size_t(f)].control));

    auto* grid = new QGridLayout(m_ui.editFrame);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    for (int r = 0; r < rows().size(); ++r) {
        const Row& row = rows().at(r);
        grid->addWidget(captionLabel(row.caption), r, 0);
        for (int c = 0; c < row.fields.size(); ++c) {
            QWidget* control = controls.at(row.fields.at(c));
            if (row.fields.size() == 1)
                grid->addWidget(control, r, 1, 1, 2);
            else
                grid->addWidget(control, r, 1 + c);
        }
    }
    // Tab follows FieldIndex order, which is also the rows' top-to-bottom order, a title before
    // its name.
    for (int i = 1; i < controls.size(); ++i)
        setTabOrder(controls.at(i - 1), controls.at(i));

    m_ui.backButton = new QPushButton(QStringLiteral("رجوع"));
    m_ui.backButton->setObjectName(QStringLiteral("backButton"));
    m_ui.saveButton = new QPushButton(QStringLiteral("حفظ"));
    m_ui.saveButton->setObjectName(QStringLiteral("saveButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ui.saveButton);
    buttons->addWidget(m_ui.backButton);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(m_ui.editFrame);
    layout->addLayout(buttons);
    return panel;
}

bool AdministrativeSettingsWindow::isEditing() const
{
    // The stacked widget's current page is the only record of the mode; no separate flag is kept.
    return m_ui.panels->currentWidget() == m_ui.editPanel;
}

void AdministrativeSettingsWindow::showPanel(QWidget* panel)
{
    m_ui.panels->setCurrentWidget(panel);
}

void AdministrativeSettingsWindow::showStored()
{
    for (int f = 0; f < FieldCount; ++f)
        m_ui.storedLabels.at(f)->setText(fields()[size_t(f)].text(stored()));
}

void AdministrativeSettingsWindow::editSettings()
{
    // Every box is refilled from the stored values, so edits left unsaved by an earlier Back are
    // dropped.
    for (int f = FirstTextField; f < FieldCount; ++f)
        m_ui.textBoxes.at(f - FirstTextField)->setText(fields()[size_t(f)].text(stored()));
    showInBox(m_ui.genderBox, fields()[Gender].text(stored()));
    showInBox(m_ui.stageBox, fields()[Stage].text(stored()));
    showPanel(m_ui.editPanel);
}

void AdministrativeSettingsWindow::goBack()
{
    showPanel(m_ui.browsePanel);
}

void AdministrativeSettingsWindow::saveSettings()
{
    // The pick boxes are checked first, then the text boxes in their order;
    // only an empty text fails, blanks are kept as typed.
    for (QComboBox* box : { m_ui.genderBox, m_ui.stageBox }) {
        if (box->currentText().isEmpty()) {
            ui::msg(kIncomplete, ui::MsgStyle::Ok);
            box->setFocus();
            return;
        }
    }
    // Focus lands on the first empty box in kSaveOrder rather than in screen order: with the
    // principal's title and the school year both empty, it goes to the year, since SchoolYear
    // comes earlier in kSaveOrder.
    for (const FieldIndex f : kSaveOrder) {
        QLineEdit* box = m_ui.textBoxes.at(f - FirstTextField);
        if (box->text().isEmpty()) {
            ui::msg(kIncomplete, ui::MsgStyle::Ok);
            box->setFocus();
            return;
        }
    }
    // Starting from a copy of the stored settings keeps any of their members this window does not
    // show as they were.
    app::SchoolSettings changed = stored();
    for (int f = FirstTextField; f < FieldCount; ++f)
        fields()[size_t(f)].setText(changed, m_ui.textBoxes.at(f - FirstTextField)->text());
    fields()[Gender].setText(changed, m_ui.genderBox->currentText());
    fields()[Stage].setText(changed, m_ui.stageBox->currentText());
    // A failed store leaves the edit panel open with the user's entries still in place.
    if (!store(changed))
        return;
    showPanel(m_ui.browsePanel);
    // The browse panel is shown before the reload, so the user returns to the labels once the save
    // has gone through.
    reloadStored();
}

void AdministrativeSettingsWindow::refreshMainWindow(app::MainWindow& main)
{
    // The only thing the main window refreshes after a change here is its title.
    main.refreshTitle();
}

void AdministrativeSettingsWindow::unregister()
{
    // Only the window the registry holds for this type forgets itself, so another instance cannot
    // remove that entry; deleteLater defers the deletion until control is back in the event loop.
    if (m_windows.find<AdministrativeSettingsWindow>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace settings
