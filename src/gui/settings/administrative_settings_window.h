#pragma once

#include "gui/settings/settings_window.h"

#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace settings {

// The administrative settings: the program's title, the principal's and the
// counsellor's titles and names, the school year, the region, the school's
// gender and its stage, shown in a browse panel and changed in an edit panel.
//
// Its parts are named: the panels "browsePanel" and "editPanel"; the buttons
// "editButton", "backButton" and "saveButton"; the edit panel's
// "genderBox", "stageBox", "programTitleBox", "principalTitleBox",
// "principalNameBox", "counsellorTitleBox", "counsellorNameBox",
// "schoolYearBox" and "regionBox"; and the browse panel's displays of the
// same values, "storedGender" … "storedRegion".
class AdministrativeSettingsWindow : public settings::SettingsWindow
{
    Q_OBJECT
public:
    explicit AdministrativeSettingsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    bool isEditing() const;

    // Fills the edit panel from the stored settings and shows it.
    void editSettings();
    // Back to the browse panel; nothing is stored.
    void goBack();
    // Stores the edit panel when every control holds text; otherwise says so
    // and puts the focus on the first empty one.
    void saveSettings();

protected:
    void showStored() override;
    void refreshMainWindow(app::MainWindow& main) override;
    void unregister() override;

private:
    QWidget* buildBrowsePanel();
    QWidget* buildEditPanel();
    void showPanel(QWidget* panel);

    struct Ui
    {
        QStackedWidget* panels = nullptr;

        // Browse panel
        QWidget* browsePanel = nullptr;
        QGroupBox* browseFrame = nullptr;
        QPushButton* editButton = nullptr;
        QList<QLabel*> storedLabels; // by the order of the fields

        // Edit panel
        QWidget* editPanel = nullptr;
        QGroupBox* editFrame = nullptr;
        QPushButton* backButton = nullptr;
        QPushButton* saveButton = nullptr;
        QComboBox* genderBox = nullptr;
        QComboBox* stageBox = nullptr;
        QList<QLineEdit*> textBoxes; // by the order of the text fields
    };
    Ui m_ui;
};

} // namespace settings
