#include "gui/settings/administrative_settings_window.h"

#include "core/common/skip_on_failure.h"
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

namespace settings {

namespace {

const QString kGroupCaption = QStringLiteral("   إعدادات عامة   ");
const QString kIncomplete = QStringLiteral("بعض البيانات غير مكتملة");

// The rows of both panels from the top; a row with two fields holds the
// title (right) and the name (left).
struct Row
{
    QString caption;
    QStringList fields;
};

const QList<Row>& rows()
{
    static const QList<Row> list {
        { QStringLiteral("التعليم"), { QStringLiteral("boy_girl") } },
        { QStringLiteral("المرحلة"), { QStringLiteral("marhala") } },
        { QStringLiteral("عنوان البرنامج"), { QStringLiteral("label_program") } },
        { QStringLiteral("مسمى و اسم المدير / المديرة"),
            { QStringLiteral("manejar_manseb"), QStringLiteral("manejar_nam") } },
        { QStringLiteral("مسمى و اسم المرشد / المرشدة"),
            { QStringLiteral("morshed_manseb"), QStringLiteral("morshed_nam") } },
        { QStringLiteral("العام الدراسي"), { QStringLiteral("school_year") } },
        { QStringLiteral("المنطقة / المحافظة"), { QStringLiteral("manteka") } },
    };
    return list;
}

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
    panels = new QStackedWidget;
    browsePanel = buildBrowsePanel();
    editPanel = buildEditPanel();
    panels->addWidget(browsePanel);
    panels->addWidget(editPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panels);

    connect(editButton, &QPushButton::clicked, this, &AdministrativeSettingsWindow::editSettings);
    connect(backButton, &QPushButton::clicked, this, &AdministrativeSettingsWindow::goBack);
    connect(saveButton, &QPushButton::clicked, this, &AdministrativeSettingsWindow::saveSettings);

    resize(720, 430);
    ui::centreOnScreen(this);
    reloadStored();
}

QWidget* AdministrativeSettingsWindow::buildBrowsePanel()
{
    auto* panel = new QWidget;
    browseFrame = new QGroupBox(kGroupCaption);
    auto* grid = new QGridLayout(browseFrame);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    for (int r = 0; r < rows().size(); ++r) {
        const Row& row = rows().at(r);
        grid->addWidget(captionLabel(row.caption), r, 0);
        for (int f = 0; f < row.fields.size(); ++f) {
            auto* display = new QLabel;
            display->setFrameShape(QFrame::StyledPanel);
            display->setMinimumHeight(28);
            display->setStyleSheet(QStringLiteral("background: white; padding: 2px 6px;"));
            storedLabels.insert(row.fields.at(f), display);
            if (row.fields.size() == 1)
                grid->addWidget(display, r, 1, 1, 2);
            else
                grid->addWidget(display, r, 1 + f);
        }
    }
    editButton = new QPushButton(QStringLiteral("تعديل"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(editButton);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(browseFrame);
    layout->addLayout(buttons);
    return panel;
}

QWidget* AdministrativeSettingsWindow::buildEditPanel()
{
    auto* panel = new QWidget;
    editFrame = new QGroupBox(kGroupCaption);
    genderBox = new QComboBox;
    genderBox->addItems({ QStringLiteral("بنين"), QStringLiteral("بنات") });
    stageBox = new QComboBox;
    stageBox->addItems(
        { QStringLiteral("ابتدائي"), QStringLiteral("متوسط"), QStringLiteral("ثانوي") });
    for (QComboBox* box : { genderBox, stageBox }) {
        // Editable so that a stored text outside the list shows; no key types.
        box->setEditable(true);
        ui::makePickOnly(box);
    }
    programTitleBox = new QLineEdit;
    principalTitleBox = new QLineEdit;
    principalNameBox = new QLineEdit;
    counsellorTitleBox = new QLineEdit;
    counsellorNameBox = new QLineEdit;
    schoolYearBox = new QLineEdit;
    regionBox = new QLineEdit;
    const QList<QList<QWidget*>> controls { { genderBox }, { stageBox }, { programTitleBox },
        { principalTitleBox, principalNameBox }, { counsellorTitleBox, counsellorNameBox },
        { schoolYearBox }, { regionBox } };

    auto* grid = new QGridLayout(editFrame);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    for (int r = 0; r < rows().size(); ++r) {
        grid->addWidget(captionLabel(rows().at(r).caption), r, 0);
        const auto& rowControls = controls.at(r);
        for (int c = 0; c < rowControls.size(); ++c) {
            if (rowControls.size() == 1)
                grid->addWidget(rowControls.at(c), r, 1, 1, 2);
            else
                grid->addWidget(rowControls.at(c), r, 1 + c);
        }
    }
    for (QLineEdit* box : { programTitleBox, principalTitleBox, principalNameBox,
             counsellorTitleBox, counsellorNameBox, schoolYearBox, regionBox })
        ui::watchEntryBox(box, QStringLiteral("a"));
    const QList<QWidget*> tabOrder { genderBox, stageBox, programTitleBox, principalTitleBox,
        principalNameBox, counsellorTitleBox, counsellorNameBox, schoolYearBox, regionBox };
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    backButton = new QPushButton(QStringLiteral("رجوع"));
    saveButton = new QPushButton(QStringLiteral("حفظ"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(backButton);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(editFrame);
    layout->addLayout(buttons);
    return panel;
}

bool AdministrativeSettingsWindow::isEditing() const
{
    return panels->currentWidget() == editPanel;
}

void AdministrativeSettingsWindow::showPanel(QWidget* panel)
{
    panels->setCurrentWidget(panel);
}

void AdministrativeSettingsWindow::showStored()
{
    for (auto it = storedLabels.constBegin(); it != storedLabels.constEnd(); ++it)
        it.value()->setText(storedText(it.key()));
}

void AdministrativeSettingsWindow::editSettings()
{
    // Each control takes its field's text; one that cannot be read stays empty.
    const QList<QPair<QLineEdit*, QString>> boxes {
        { programTitleBox, QStringLiteral("label_program") },
        { principalNameBox, QStringLiteral("manejar_nam") },
        { counsellorNameBox, QStringLiteral("morshed_nam") },
        { schoolYearBox, QStringLiteral("school_year") },
        { principalTitleBox, QStringLiteral("manejar_manseb") },
        { counsellorTitleBox, QStringLiteral("morshed_manseb") },
        { regionBox, QStringLiteral("manteka") },
    };
    for (const auto& [box, field] : boxes)
        box->setText(storedText(field));
    showInBox(genderBox, storedText(QStringLiteral("boy_girl")));
    showInBox(stageBox, storedText(QStringLiteral("marhala")));
    showPanel(editPanel);
}

void AdministrativeSettingsWindow::goBack()
{
    showPanel(browsePanel);
}

void AdministrativeSettingsWindow::saveSettings()
{
    // The pick boxes are checked first, then the text boxes in their order;
    // only an empty text fails, blanks are kept as typed.
    for (QComboBox* box : { genderBox, stageBox }) {
        if (box->currentText().isEmpty()) {
            ui::msg(kIncomplete, ui::MsgStyle::Ok);
            box->setFocus();
            return;
        }
    }
    const QList<QPair<QLineEdit*, QString>> fields {
        { programTitleBox, QStringLiteral("label_program") },
        { principalNameBox, QStringLiteral("manejar_nam") },
        { counsellorNameBox, QStringLiteral("morshed_nam") },
        { schoolYearBox, QStringLiteral("school_year") },
        { principalTitleBox, QStringLiteral("manejar_manseb") },
        { counsellorTitleBox, QStringLiteral("morshed_manseb") },
        { regionBox, QStringLiteral("manteka") },
    };
    for (const auto& [box, field] : fields) {
        if (box->text().isEmpty()) {
            ui::msg(kIncomplete, ui::MsgStyle::Ok);
            box->setFocus();
            return;
        }
    }
    auto& option = m_session.rs_option;
    try {
        for (const auto& [box, field] : fields)
            option.setValue(field, box->text());
        option.setValue(QStringLiteral("boy_girl"), genderBox->currentText());
        option.setValue(QStringLiteral("marhala"), stageBox->currentText());
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    if (!storeRow())
        return;
    showPanel(browsePanel);
    reloadStored();
}

void AdministrativeSettingsWindow::refreshMainWindow(app::MainWindow& main)
{
    main.refreshTitle();
}

void AdministrativeSettingsWindow::unregister()
{
    if (m_windows.find<AdministrativeSettingsWindow>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace settings
