#pragma once

#include "ui/window_registry.h"
#include "users/rights.h"

#include <QMainWindow>
#include <QMap>
#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTimer;
class QGroupBox;

namespace db {
class Session;
}

// The main window: the hub from which every tool window is opened.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    QLabel* Label1_1 = nullptr; // program title
    QLabel* Label2[7] = {}; // 0 date, 1 time, 2..6 letterhead lines
    QLabel* Image2_5 = nullptr; // logo
    QPushButton* Image2_4 = nullptr; // the picture that opens the about window
    QTimer* Timer1 = nullptr;
    QGroupBox* Frame1[3] = {};
    QMap<QString, QPushButton*> commands; // "Command1" … "Command10"
    QMap<QString, QAction*> menuItems; // "b12", "b121", … "a3"

    // Reads the logo, title and letterhead again (after the settings change).
    void refreshIdentity();
    // One tick of the clock.
    void Timer1_Timer();

    // Opens a tool window by the common sequence: unload and reload, hide
    // this window, (beforeShow), show the target. Returns the shown window.
    template <typename W>
    W* openTool(const std::function<void(W*)>& beforeShow = {})
    {
        W* target = m_windows.load<W>();
        if (!target)
            return nullptr;
        hide();
        if (beforeShow)
            beforeShow(target);
        target->show();
        return target;
    }

Q_SIGNALS:
    // The process must end now (confirmed close or the exit menu item).
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void buildMenus();
    void buildCommands();
    void openResultsImport();
    void openAnalysis();
    void checkOnly(users::Right right);
    void openReferenceList(users::Right right, const QString& kind, const QString& caption,
        const QString& itemCaption);
    void openHelp(const QString& fileName);
    void openDateCorrection();
    void openRepair();
    void openAbout();

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};
