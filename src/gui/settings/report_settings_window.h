#pragma once

#include "gui/settings/settings_window.h"

#include <QFont>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace settings {

// The report and print settings: the five Arabic and five English letterhead
// lines with their font sizes and fonts, the font of the rest of a report,
// and whether the English header gives way to the number, date and
// attachments lines. Shown in a browse panel, changed in an edit panel where
// a size and a font are set only through the font dialog.
//
// Its parts are named: the panels "browsePanel" and "editPanel"; the buttons
// "editButton", "restoreButton", "backButton" and "saveButton"; per row r
// (the lines, then kBodyRow) the browse panel's "storedText_r" (none for the
// body), "storedSize_r" and "storedFont_r", and the edit panel's
// "textBox_r" (none for the body), "sizeLabel_r", "fontLabel_r" and
// "fontButton_r"; the choice "storedShowEnglish" and "showEnglishBox".
class ReportSettingsWindow : public settings::SettingsWindow
{
    Q_OBJECT
public:
    explicit ReportSettingsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // The ten letterhead lines (Arabic 0-4, English 5-9), then the body.
    static constexpr int kBodyRow = 10;
    static constexpr int kRows = 11;

    bool isEditing() const;

    // After the edit right: fills the edit panel from the stored settings.
    void editSettings();
    // Back to the browse panel; nothing is stored.
    void goBack();
    // Lets the user choose the size and font of row `row` in the font dialog.
    void chooseFont(int row);
    // Stores the edit panel when every line with text has a size and a font.
    void saveSettings();
    // After a question: the default fonts for every line with text.
    void restoreDefaults();

protected:
    void showStored() override;
    void refreshMainWindow(app::MainWindow& main) override;
    void unregister() override;

private:
    QWidget* buildPanel(bool edit);
    void showPanel(QWidget* panel);

    struct FontRow
    {
        // Browse panel: what is stored.
        QLabel* storedText = nullptr; // none for the body
        QLabel* storedSize = nullptr;
        QLabel* storedFont = nullptr;
        // Edit panel.
        QLineEdit* textBox = nullptr; // none for the body
        QLabel* sizeLabel = nullptr;
        QLabel* fontLabel = nullptr;
        QPushButton* fontButton = nullptr;
    };
    struct Ui
    {
        std::array<FontRow, kRows> rows;
        QStackedWidget* panels = nullptr;
        QWidget* browsePanel = nullptr;
        QWidget* editPanel = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* restoreButton = nullptr;
        QPushButton* backButton = nullptr;
        QPushButton* saveButton = nullptr;
        QLabel* storedShowEnglish = nullptr;
        QComboBox* showEnglishBox = nullptr;
    };
    Ui m_ui;

    // What the font dialog held last; it opens with it again in this visit.
    QFont m_dialogFont;
};

} // namespace settings
