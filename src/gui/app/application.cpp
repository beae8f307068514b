#include "gui/app/application.h"

#include "core/db/session.h"
#include "gui/analysis/analysis_window.h"
#include "gui/analysis/primary_analysis_window.h"
#include "gui/app/about_window.h"
#include "gui/app/help_window.h"
#include "gui/app/instructions_window.h"
#include "gui/app/login_window.h"
#include "gui/app/main_window.h"
#include "gui/calendar/date_correction_window.h"
#include "gui/calendar/date_picker.h"
#include "gui/db/repair_window.h"
#include "gui/import/intermediate_results_import_window.h"
#include "gui/import/primary_results_import_window.h"
#include "gui/import/students_teachers_import_window.h"
#include "gui/letters/student_letters_window.h"
#include "gui/letters/templates_window.h"
#include "gui/parents/parent_letters_window.h"
#include "gui/parents/phrase_picker.h"
#include "gui/people/reference_lists_window.h"
#include "gui/people/students_window.h"
#include "gui/people/teachers_window.h"
#include "gui/services/follow_up_sheets_window.h"
#include "gui/services/student_services_window.h"
#include "gui/settings/administrative_settings_window.h"
#include "gui/settings/logo_settings_window.h"
#include "gui/settings/report_settings_window.h"
#include "gui/ui/program_style.h"
#include "gui/ui/progress_window.h"
#include "gui/ui/window_registry.h"
#include "gui/users/users_window.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QTranslator>

// The windows' icon is compiled into the window library's resources; a static
// library must register them explicitly.
static void initWindowResources()
{
    Q_INIT_RESOURCE(windows);
}

namespace app {

void setupApplication(QApplication& application)
{
    QApplication::setStyle(new ui::ProgramStyle);
    // The program's icon on every window, as the desktop's menu shows it,
    // rather than the window manager's sign of a window without one.
    initWindowResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/sinbraq.png")));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(0xdd, 0xea, 0xf7));
    palette.setColor(QPalette::Button, QColor(0xc9, 0xdd, 0xf3));
    palette.setColor(QPalette::Highlight, QColor(0x3a, 0x7b, 0xc8));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xee, 0xf4, 0xfb));
    QApplication::setPalette(palette);
    QFont font = QApplication::font();
    // One sans-serif design for both scripts: Noto Sans draws the Latin
    // letters and digits, its Arabic sibling the Arabic text, rather than
    // whatever serif face the system would fall back to. The Latin face comes
    // first because its line height sets the height of every control; the
    // Arabic face reserves room for stacked marks that would make each line
    // half as tall again.
    font.setFamilies({ QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
        QStringLiteral("DejaVu Sans") });
    font.setPointSize(11);
    QApplication::setFont(font);

    auto* qtTranslator = new QTranslator(&application);
    if (qtTranslator->load(
            QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTranslator);
}

void registerWindows(ui::WindowRegistry& windows)
{
    windows.add<LoginWindow>();
    windows.add<MainWindow>();
    windows.add<InstructionsWindow>();
    windows.add<AboutWindow>();
    windows.add<HelpWindow>();
    windows.add<calendar::DateCorrectionWindow>();
    windows.add<imports::StudentsTeachersImportWindow>();
    windows.add<imports::PrimaryResultsImportWindow>();
    windows.add<imports::IntermediateResultsImportWindow>();
    windows.add<people::TeachersWindow>();
    windows.add<people::ReferenceListsWindow>();
    windows.add<people::StudentsWindow>();
    windows.add<users::UsersWindow>();
    windows.add<calendar::DatePicker>();
    windows.add<ui::ProgressWindow>();
    windows.add<db::RepairWindow>();
    windows.add<analysis::AnalysisWindow>();
    windows.add<services::FollowUpSheetsWindow>();
    windows.add<services::StudentServicesWindow>();
    windows.add<settings::AdministrativeSettingsWindow>();
    windows.add<settings::LogoSettingsWindow>();
    windows.add<settings::ReportSettingsWindow>();
    windows.add<letters::TemplatesWindow>();
    windows.add<analysis::PrimaryAnalysisWindow>();
    windows.add<letters::NoticesWindow>();
    windows.add<letters::ThanksLettersWindow>();
    windows.add<parents::LettersToParentsWindow>();
    windows.add<parents::SummonsesWindow>();
    windows.add<parents::PhrasePicker>();
}

void showMainWindow(ui::WindowRegistry& windows)
{
    if (MainWindow* main = windows.find<MainWindow>())
        main->setVisible(true);
}

} // namespace app
