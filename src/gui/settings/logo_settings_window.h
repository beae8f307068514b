#pragma once

#include "gui/settings/settings_window.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace settings {

// The school's logo: the picture printed on letters and reports and shown on
// the main window, replaced by a chosen picture or by the ready-made logo,
// and the height and width at which it is printed, each stored the moment it
// is picked.
//
// Its parts are named "logoImage", "changeLogoButton", "heightBox",
// "widthBox" and "readyMadeImage".
class LogoSettingsWindow : public settings::SettingsWindow
{
    Q_OBJECT
public:
    explicit LogoSettingsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Asks, lets the user choose a picture and makes it the school's logo.
    void changeLogo();
    // Makes the ready-made logo the school's logo, without asking.
    void useReadyMadeLogo();
    // Opens the logo with the desktop's handler.
    void openLogo();

protected:
    void showStored() override;
    void refreshMainWindow(app::MainWindow& main) override;
    void unregister() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLogoFile();
    // Stores the size picked in `box` (the height or the width box).
    void storeSize(QComboBox* box);

    struct Ui
    {
        QLabel* logoImage = nullptr; // the school's logo; a double click opens it
        QPushButton* changeLogoButton = nullptr;
        QComboBox* heightBox = nullptr;
        QComboBox* widthBox = nullptr;
        QLabel* readyMadeImage = nullptr; // a double click puts it in place
    };
    Ui m_ui;
};

} // namespace settings
