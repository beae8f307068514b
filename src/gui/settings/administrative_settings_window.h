#pragma once

#include "gui/settings/settings_window.h"

#include <QHash>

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
class AdministrativeSettingsWindow : public settings::SettingsWindow
{
    Q_OBJECT
public:
    explicit AdministrativeSettingsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    QStackedWidget* panels = nullptr;

    // Browse panel
    QWidget* browsePanel = nullptr;
    QGroupBox* browseFrame = nullptr;
    QPushButton* editButton = nullptr;
    QHash<QString, QLabel*> storedLabels; // by field: what is stored

    // Edit panel
    QWidget* editPanel = nullptr;
    QGroupBox* editFrame = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* saveButton = nullptr;
    QComboBox* genderBox = nullptr; // boy_girl
    QComboBox* stageBox = nullptr; // marhala
    QLineEdit* programTitleBox = nullptr; // label_program
    QLineEdit* principalTitleBox = nullptr; // manejar_manseb
    QLineEdit* principalNameBox = nullptr; // manejar_nam
    QLineEdit* counsellorTitleBox = nullptr; // morshed_manseb
    QLineEdit* counsellorNameBox = nullptr; // morshed_nam
    QLineEdit* schoolYearBox = nullptr; // school_year
    QLineEdit* regionBox = nullptr; // manteka

    bool isEditing() const;

    // Fills the edit panel from the settings row and shows it.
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
};

} // namespace settings
