/*
 * Sets up the program's look and language, registers a factory for each window under its name with
 * the session's window registry, and brings the main window back into view. setupApplication acts
 * on the QApplication before any window is made. registerWindows must run before any window is
 * asked for by name, because the registry builds windows from these factories. showMainWindow
 * shows Form5 only when the registry already holds it.
 */
#include "app/application.h"

#include "analysis/analysis_window.h"
#include "app/about_window.h"
#include "app/instructions_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "calendar/date_correction_window.h"
#include "calendar/date_picker.h"
#include "db/repair_window.h"
#include "db/session.h"
#include "import/intermediate_results_window.h"
#include "import/primary_results_window.h"
#include "import/students_teachers_window.h"
#include "people/reference_lists_window.h"
#include "people/students_window.h"
#include "people/teachers_window.h"
#include "ui/progress_window.h"
#include "users/users_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>

namespace app {

void setupApplication(QApplication& application)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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
    // The first of these families that is installed is used; the application's own family comes
    // last as the fallback when none of the Arabic families is present.
    font.setFamilies({ QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Naskh Arabic"),
        QStringLiteral("Amiri"), font.family() });
    font.setPointSize(11);
    QApplication::setFont(font);

    // Parented to the application, the translator lives as long as it does. It is installed only
    // when the Arabic Qt translation loads; otherwise Qt's own dialogs keep their built-in texts.
    auto* qtTranslator = new QTranslator(&application);
    if (qtTranslator->load(
            QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTranslator);
}

void registerWindows(db::Session& session)
{
    // Each name maps to a lambda that makes that window for the given session. These names are the
    // strings other code passes to load, ensureLoaded and find, such as "Form5" for the main
    // window and "Form4" for the date window the clock writes to.
    auto& w = session.windows();
    w.registerFactory(QStringLiteral("Form1"), [](db::Session& s) { return new Form1(s); });
    w.registerFactory(QStringLiteral("Form5"), [](db::Session& s) { return new Form5(s); });
    w.registerFactory(QStringLiteral("Form27"), [](db::Session& s) { return new Form27(s); });
    w.registerFactory(QStringLiteral("Form8"), [](db::Session& s) { return new Form8(s); });
    w.registerFactory(QStringLiteral("Form4"), [](db::Session& s) { return new Form4(s); });
    w.registerFactory(QStringLiteral("Form3"), [](db::Session& s) { return new Form3(s); });
    w.registerFactory(QStringLiteral("Form24"), [](db::Session& s) { return new Form24(s); });
    w.registerFactory(QStringLiteral("Form11"), [](db::Session& s) { return new Form11(s); });
    w.registerFactory(QStringLiteral("Form12"), [](db::Session& s) { return new Form12(s); });
    w.registerFactory(QStringLiteral("Form10"), [](db::Session& s) { return new Form10(s); });
    w.registerFactory(QStringLiteral("Form6"), [](db::Session& s) { return new Form6(s); });
    w.registerFactory(QStringLiteral("Form2"), [](db::Session& s) { return new Form2(s); });
    w.registerFactory(QStringLiteral("Form9"), [](db::Session& s) { return new Form9(s); });
    w.registerFactory(QStringLiteral("Form14"), [](db::Session& s) { return new Form14(s); });
    w.registerFactory(QStringLiteral("Form7"), [](db::Session& s) { return new Form7(s); });
    w.registerFactory(QStringLiteral("Form13"), [](db::Session& s) { return new Form13(s); });
}

void showMainWindow(db::Session& session)
{
    // find only returns a window that already exists. If Form5 has not been made yet, nothing is
    // shown.
    if (QWidget* main = session.windows().find(QStringLiteral("Form5")))
        main->setVisible(true);
}

} // namespace app
