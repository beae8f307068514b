#pragma once

#include "core/users/rights.h"
#include "gui/ui/window_registry.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTimer;
class QGroupBox;

namespace db {
class Session;
}

namespace app {

// The main window: the hub from which every tool window is opened.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // Reads the logo, title and letterhead again (after the settings change).
    void refreshIdentity();
    // Each part of it alone, as the settings window that changes it closes. A
    // missing logo file, or a field without a value, leaves what is shown.
    void refreshLogo();
    void refreshTitle();
    void refreshLetterhead();
    // Shows the current date and time, and the corrected Hijri date in the
    // date correction window.
    void refreshClock();
    // The clock stands still while the database file is replaced under it.
    void pauseClock();
    void resumeClock();

    // Opens a tool window by the common sequence: unload and reload, hide
    // this window, (beforeShow), show the target. Returns the shown window.
    template <typename W> W* openTool(const std::function<void(W*)>& beforeShow = {})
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
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* titleLabel = nullptr; // the program's title, or the school's own
    QLabel* dateLabel = nullptr;
    QLabel* timeLabel = nullptr;
    QLabel* letterheadLabels[5] = {}; // the letterhead lines a_1 … a_5
    QLabel* logoLabel = nullptr;
    QPushButton* aboutButton = nullptr;
    QTimer* clockTimer = nullptr;

    // The commands, in three groups: people, results, services to parents
    // and students.
    QGroupBox* peopleGroup = nullptr;
    QGroupBox* resultsGroup = nullptr;
    QGroupBox* servicesGroup = nullptr;
    QPushButton* peopleImportButton = nullptr;
    QPushButton* studentsButton = nullptr;
    QPushButton* teachersButton = nullptr;
    QPushButton* resultsImportButton = nullptr;
    QPushButton* analysisButton = nullptr;
    QPushButton* studentServicesButton = nullptr;
    QPushButton* parentLettersButton = nullptr;
    QPushButton* summonsesButton = nullptr;
    QPushButton* followUpSheetsButton = nullptr;

    // The menus' items.
    QAction* formDesignMenuAction = nullptr;
    QAction* formDesignHelpAction = nullptr;
    QAction* placeholderListAction = nullptr;
    QAction* dateCorrectionAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* usersAction = nullptr;
    QAction* administrativeSettingsAction = nullptr;
    QAction* reportSettingsAction = nullptr;
    QAction* logoSettingsAction = nullptr;
    QAction* healthReferralListAction = nullptr;
    QAction* enrolmentListAction = nullptr;
    QAction* travelListAction = nullptr;
    QAction* violationsListAction = nullptr;
    QAction* repairAction = nullptr;

    // The first state: Hijri calendar, identity, centred, clock shown.
    void prepare();
    void buildMenus();
    void buildCommands();
    QPushButton* addCommand(QGroupBox* group, const QString& caption);
    template <typename W>
    QPushButton* addOpener(
        QGroupBox* group, const QString& caption, users::Right right, bool handState);
    template <typename W> void openSettings(users::Right right);
    void openResultsImport();
    void openAnalysis();
    void openReferenceList(users::Right right, const QString& kind, const QString& caption,
        const QString& itemCaption);
    void openHelp(const QString& fileName);
    void openDateCorrection();
    void openRepair();
    void openAbout();

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace app
