/*
 * Serves as the program's main window after login: a menu bar and three groups of command buttons
 * each open a tool window through the window registry, most of them after a rights check on the
 * session. The middle of the window shows the school's logo, title and letterhead, read from the
 * session's settings. A timer keeps the time and date labels current, and each tick also passes
 * the Hijri date to the date correction window. Closing asks first, stores the window's state in
 * the settings and emits exitRequested instead of letting the window close.
 */
#include "gui/app/main_window.h"

#include "core/app/school_logo.h"
#include "core/app/school_stage.h"
#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "gui/analysis/analysis_window.h"
#include "gui/analysis/primary_analysis_window.h"
#include "gui/app/about_window.h"
#include "gui/app/application.h"
#include "gui/app/help_window.h"
#include "gui/calendar/date_correction_window.h"
#include "gui/db/repair_window.h"
#include "gui/import/intermediate_results_import_window.h"
#include "gui/import/primary_results_import_window.h"
#include "gui/import/students_teachers_import_window.h"
#include "gui/parents/parent_letters_window.h"
#include "gui/people/reference_lists_window.h"
#include "gui/people/students_window.h"
#include "gui/people/teachers_window.h"
#include "gui/services/follow_up_sheets_window.h"
#include "gui/services/student_services_window.h"
#include "gui/settings/administrative_settings_window.h"
#include "gui/settings/logo_settings_window.h"
#include "gui/settings/report_settings_window.h"
#include "gui/ui/message.h"
#include "gui/users/check_right.h"
#include "gui/users/users_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace app {

using users::Refusal::Enter;

namespace {
// The size the window opens with, to which the logo's size is relative.
constexpr QSize kDesignSize(1050, 720);
// The logo's side at the design size. resizeEvent scales it and keeps it between two thirds of
// this (113) and three times it (510).
constexpr int kLogoSide = 170;
}

MainWindow::MainWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("سنبراق"));
    setLayoutDirection(Qt::RightToLeft);
    // The window is not deleted when closed. closeEvent ignores every close in any case, so the
    // process ends only through exitRequested.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("mainCentral"));
    central->setStyleSheet(QStringLiteral("#mainCentral { background: white; }"));
    setCentralWidget(central);

    dateLabel = new QLabel;
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    timeLabel = new QLabel;
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    QFont clockFont = dateLabel->font();
    clockFont.setPointSize(13);
    clockFont.setBold(true);
    for (QLabel* label : { dateLabel, timeLabel }) {
        label->setAlignment(Qt::AlignCenter);
        label->setFont(clockFont);
    }
    titleLabel = new QLabel;
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(26);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    QFont headFont = titleLabel->font();
    headFont.setPointSize(14);
    headFont.setBold(false);
    for (int i = 0; i < app::kLetterheadLines; ++i) {
        // A reference into the array, so the new label is stored in letterheadLabels itself and
        // not in a copy.
        QLabel*& line = letterheadLabels[i];
        line = new QLabel;
        line->setObjectName(QStringLiteral("letterheadLabels_%1").arg(i));
        line->setAlignment(Qt::AlignCenter);
        line->setFont(headFont);
    }

    logoLabel = new QLabel;
    logoLabel->setObjectName(QStringLiteral("logoLabel"));
    logoLabel->setFixedSize(kLogoSide, kLogoSide);
    logoLabel->setScaledContents(true);
    aboutButton = new QPushButton;
    aboutButton->setObjectName(QStringLiteral("aboutButton"));
    aboutButton->setFlat(true);
    aboutButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    aboutButton->setIconSize(QSize(32, 32));
    aboutButton->setToolTip(QStringLiteral("معلومات"));
    aboutButton->setFixedSize(44, 44);

    // This must come before the layouts below: buildCommands creates the three group boxes that
    // commandsColumn iterates, and they are null until then.
    buildMenus();
    buildCommands();

    // Right-to-left: the first item of a row stands on the right.
    auto* top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addStretch();
    top->addWidget(aboutButton);
    top->addStretch();
    top->addWidget(timeLabel);

    // Everything keeps its place and share of the window however large it
    // grows (maximised on a large screen): the gaps grow by their stretch,
    // the command buttons with the height of their groups, the logo in
    // resizeEvent. The fonts keep their size.
    auto* identity = new QVBoxLayout;
    identity->addStretch(1);
    identity->addWidget(titleLabel);
    identity->addStretch(1);
    for (QLabel* line : letterheadLabels) {
        identity->addWidget(line);
        identity->addStretch(1);
    }
    identity->addStretch(2);

    auto* commandsColumn = new QVBoxLayout;
    for (QGroupBox* group : { peopleGroup, resultsGroup, servicesGroup })
        commandsColumn->addWidget(group, group->layout()->count());

    auto* logoColumn = new QVBoxLayout;
    logoColumn->addStretch(1);
    logoColumn->addWidget(logoLabel, 0, Qt::AlignHCenter);
    logoColumn->addStretch(3);

    auto* middle = new QHBoxLayout;
    // The three columns share extra width 3:5:2, as far as the buttons' 250-pixel minimum width
    // allows.
    middle->addLayout(commandsColumn, 3);
    middle->addLayout(identity, 5);
    middle->addLayout(logoColumn, 2);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addLayout(middle, 1);

    connect(aboutButton, &QPushButton::clicked, this, &MainWindow::openAbout);

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clockTimer"));
    // The clock shows minutes; four ticks a second keep it current.
    clockTimer->setInterval(250);
    // Each tick rebuilds both labels from the clock and the session, so a missed or late tick
    // leaves nothing out of step.
    connect(clockTimer, &QTimer::timeout, this, &MainWindow::refreshClock);
    clockTimer->start();
    // Whoever changes the calendar in force says so; the date follows at once.
    connect(&m_session, &db::Session::calendarKindChanged, this, &MainWindow::refreshClock);

    // The window takes its design size before prepare() centres it, so it is centred at that size.
    resize(kDesignSize);
    prepare();
}

void MainWindow::buildMenus()
{
    QMenu* services = menuBar()->addMenu(QStringLiteral("خدمات البرنامج"));
    QMenu* formDesign = services->addMenu(QStringLiteral("تصميم نموذج"));
    formDesignMenuAction = formDesign->menuAction();
    formDesignMenuAction->setObjectName(QStringLiteral("formDesignMenuAction"));
    formDesignHelpAction = formDesign->addAction(QStringLiteral("شرح تصميم نموذج"));
    formDesignHelpAction->setObjectName(QStringLiteral("formDesignHelpAction"));
    // Each help entry opens a named document through the help window. The main window keeps no
    // state of its own about it.
    connect(formDesignHelpAction, &QAction::triggered, this,
        [this] { openHelp(QStringLiteral("Help1.pdf")); });
    formDesign->addSeparator();
    placeholderListAction = formDesign->addAction(QStringLiteral("قائمة الرموز العامة"));
    placeholderListAction->setObjectName(QStringLiteral("placeholderListAction"));
    connect(placeholderListAction, &QAction::triggered, this,
        [this] { openHelp(QStringLiteral("Help3.pdf")); });
    services->addSeparator();
    dateCorrectionAction = services->addAction(QStringLiteral("ضبط التاريخ الهجري"));
    dateCorrectionAction->setObjectName(QStringLiteral("dateCorrectionAction"));
    connect(dateCorrectionAction, &QAction::triggered, this, &MainWindow::openDateCorrection);
    services->addSeparator();
    exitAction = services->addAction(QStringLiteral("إنهاء البرنامج"));
    exitAction->setObjectName(QStringLiteral("exitAction"));
    connect(exitAction, &QAction::triggered, this, &MainWindow::exitRequested);

    QMenu* settings = menuBar()->addMenu(QStringLiteral("إعدادات البرنامج"));
    usersAction = settings->addAction(QStringLiteral("المستخدمون و الصلاحيات"));
    usersAction->setObjectName(QStringLiteral("usersAction"));
    connect(usersAction, &QAction::triggered, this, [this] { openTool<users::UsersWindow>(); });
    settings->addSeparator();
    administrativeSettingsAction = settings->addAction(QStringLiteral("إعدادات إدارية"));
    administrativeSettingsAction->setObjectName(QStringLiteral("administrativeSettingsAction"));
    connect(administrativeSettingsAction, &QAction::triggered, this, [this] {
        openSettings<settings::AdministrativeSettingsWindow>(users::Right::AdministrativeSettings);
    });
    settings->addSeparator();
    reportSettingsAction = settings->addAction(QStringLiteral("إعدادات التقارير و المطبوعات"));
    reportSettingsAction->setObjectName(QStringLiteral("reportSettingsAction"));
    connect(reportSettingsAction, &QAction::triggered, this,
        [this] { openSettings<settings::ReportSettingsWindow>(users::Right::ReportSettings); });
    settings->addSeparator();
    logoSettingsAction = settings->addAction(QStringLiteral("إعدادات شعار البرنامج"));
    logoSettingsAction->setObjectName(QStringLiteral("logoSettingsAction"));
    connect(logoSettingsAction, &QAction::triggered, this,
        [this] { openSettings<settings::LogoSettingsWindow>(users::Right::LogoSettings); });

    QMenu* lists = menuBar()->addMenu(QStringLiteral("البيانات الأساسية"));
    // One row per reference-list menu entry: where to store the created action, its object name,
    // the right checked when it is chosen, and the list kind and captions passed on to the
    // reference lists window.
    struct ListItem
    {
        QAction** action;
        const char* name;
        users::Right right;
        QString kind;
        QString caption;
        QString itemCaption;
    };
    const ListItem listItems[] = {
        { &healthReferralListAction, "healthReferralListAction",
            users::Right::HealthReferralAddressees, QStringLiteral("جهات التحويل"),
            QStringLiteral("جهات التحويل الصحي"), QStringLiteral("جهة التحويل") },
        { &enrolmentListAction, "enrolmentListAction", users::Right::EnrolmentAddressees,
            QStringLiteral("جهات التعريف"), QStringLiteral("الجهات المقدم لها شهادة التعريف"),
            QStringLiteral("جهة التعريف") },
        { &travelListAction, "travelListAction", users::Right::TravelAddressees,
            QStringLiteral("السفر"), QStringLiteral("جهات السفر لطلب تذاكر مخفضة"),
            QStringLiteral("جهة السفر") },
        { &violationsListAction, "violationsListAction", users::Right::Violations,
            QStringLiteral("المخالفات"), QStringLiteral("المخالفات و الملاحظات على الطلاب"),
            QStringLiteral("المخالفة أو الملاحظة") },
    };
    bool first = true;
    for (const auto& l : listItems) {
        // A separator goes between entries only, never before the first one.
        if (!first)
            lists->addSeparator();
        first = false;
        *l.action = lists->addAction(l.caption);
        (*l.action)->setObjectName(QLatin1String(l.name));
        connect(*l.action, &QAction::triggered, this,
            [this, l] { openReferenceList(l.right, l.kind, l.caption, l.itemCaption); });
    }

    QMenu* database = menuBar()->addMenu(QStringLiteral("قاعدة البيانات"));
    repairAction = database->addAction(QStringLiteral("إصلاح قاعدة البيانات"));
    repairAction->setObjectName(QStringLiteral("repairAction"));
    connect(repairAction, &QAction::triggered, this, &MainWindow::openRepair);
}

QPushButton* MainWindow::addCommand(QGroupBox* group, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setMinimumSize(250, 44);
    // The Expanding vertical policy lets the buttons grow with their group's stretch when the
    // window is enlarged.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    QFont f = button->font();
    // The named family is put first and the button's own families stay after it, so text falls
    // back to them wherever that font is missing.
    f.setFamilies(QStringList { QStringLiteral("GE SS Two Light") } + f.families());
    f.setPointSize(12);
    button->setFont(f);
    group->layout()->addWidget(button);
    return button;
}

// A command that opens its window after the right check; the students and
// teachers windows take this window's state (normal or maximised).
template <typename W>
QPushButton* MainWindow::addOpener(
    QGroupBox* group, const QString& caption, users::Right right, bool handState)
{
    QPushButton* button = addCommand(group, caption);
    connect(button, &QPushButton::clicked, this, [this, right, handState] {
        // The state is read at click time. Only openers built with handState pass it on (students
        // and teachers), and the other windows keep their own state.
        const Qt::WindowStates state = windowState();
        if (!users::checkRight(m_session, right, Enter))
            return;
        openTool<W>([state, handState](W* target) {
            if (handState)
                target->setWindowState(state);
        });
    });
    return button;
}

void MainWindow::buildCommands()
{
    // Each group gets its layout here because addCommand adds buttons through group->layout().
    const std::pair<QGroupBox**, const char*> groups[] = { { &peopleGroup, "peopleGroup" },
        { &resultsGroup, "resultsGroup" }, { &servicesGroup, "servicesGroup" } };
    for (const auto& [group, name] : groups) {
        *group = new QGroupBox;
        (*group)->setObjectName(QLatin1String(name));
        (*group)->setLayout(new QVBoxLayout);
    }
    peopleImportButton = addOpener<imports::StudentsTeachersImportWindow>(peopleGroup,
        QStringLiteral("استيراد بيانات الطلاب و المعلمين"), users::Right::ImportStudentsTeachers,
        false);
    studentsButton = addOpener<people::StudentsWindow>(
        peopleGroup, QStringLiteral("بيانات الطلاب"), users::Right::OpenStudents, true);
    teachersButton = addOpener<people::TeachersWindow>(
        peopleGroup, QStringLiteral("بيانات المعلمين"), users::Right::OpenTeachers, true);
    resultsImportButton = addCommand(resultsGroup, QStringLiteral("استيراد نتائج الفترة"));
    connect(resultsImportButton, &QPushButton::clicked, this, &MainWindow::openResultsImport);
    analysisButton = addCommand(resultsGroup, QStringLiteral("سنبراق"));
    connect(analysisButton, &QPushButton::clicked, this, &MainWindow::openAnalysis);
    studentServicesButton = addOpener<services::StudentServicesWindow>(
        servicesGroup, QStringLiteral("خدمات الطلاب"), users::Right::OpenStudentServices, false);
    parentLettersButton = addOpener<parents::LettersToParentsWindow>(servicesGroup,
        QStringLiteral("مخاطبات أولياء الأمور"), users::Right::OpenParentLetters, false);
    summonsesButton = addOpener<parents::SummonsesWindow>(servicesGroup,
        QStringLiteral("استدعاءات أولياء الأمور"), users::Right::OpenSummonses, false);
    followUpSheetsButton = addOpener<services::FollowUpSheetsWindow>(
        servicesGroup, QStringLiteral("طباعة كشوف المتابعة"), users::Right::FollowUpSheets, false);
    // Object names are set only after every button exists, since addOpener and addCommand return
    // the buttons built above.
    const std::pair<QPushButton*, const char*> commands[] = {
        { peopleImportButton, "peopleImportButton" },
        { studentsButton, "studentsButton" },
        { teachersButton, "teachersButton" },
        { resultsImportButton, "resultsImportButton" },
        { analysisButton, "analysisButton" },
        { studentServicesButton, "studentServicesButton" },
        { parentLettersButton, "parentLettersButton" },
        { summonsesButton, "summonsesButton" },
        { followUpSheetsButton, "followUpSheetsButton" },
    };
    for (const auto& [button, name] : commands)
        button->setObjectName(QLatin1String(name));
}

void MainWindow::prepare()
{
    // The session starts on the Hijri calendar, so the first refreshClock shows the Hijri date.
    m_session.setCalendarKind(calendar::CalendarKind::Hijri);
    refreshIdentity();
    ui::centreOnScreen(this);
    refreshClock();
}

void MainWindow::refreshIdentity()
{
    // The old picture is cleared first, so a missing or unreadable logo leaves the label empty
    // rather than showing a stale image.
    logoLabel->clear();
    refreshLogo();
    refreshLetterhead();
    refreshTitle();
}

void MainWindow::refreshLogo()
{
    const QString logo = app::logoPath(m_session);
    if (platform::desktop::ordinaryFileExists(logo)) {
        // Found by its content: the logo may be a bitmap or JPEG named ".gif".
        const QImage picture = app::readPicture(logo);
        if (!picture.isNull())
            logoLabel->setPixmap(QPixmap::fromImage(picture));
    }
}

namespace {
// A field without a value leaves its label as it was.
void showSetting(const db::Session& session, QLabel* label, const std::optional<QString>& text)
{
    // A label changes only when the session has started and the field holds a value. Otherwise it
    // keeps the text it had.
    if (session.isStarted() && text)
        label->setText(*text);
}
}

void MainWindow::refreshTitle()
{
    showSetting(m_session, titleLabel, m_session.settings().programTitle);
}

void MainWindow::refreshLetterhead()
{
    // This indexes arabicLines for every letterhead line, so settings must hold at least
    // kLetterheadLines entries.
    for (int i = 0; i < app::kLetterheadLines; ++i)
        showSetting(
            m_session, letterheadLabels[i], m_session.settings().arabicLines[size_t(i)].text);
}

void MainWindow::refreshClock()
{
    // An empty Hijri date feeds nothing to the date correction window, and the date label then
    // keeps its previous text unless the calendar is Gregorian.
    const QString today = m_session.hijriToday();
    if (!today.isEmpty()) {
        // ensureLoaded runs on every tick, so the date correction window's current date tracks the
        // clock even while it is hidden.
        if (auto* dateCorrection = m_windows.ensureLoaded<calendar::DateCorrectionWindow>())
            dateCorrection->setCurrentDate(today);
    }
    const QTime now = QTime::currentTime();
    // Midnight and noon read as 12. For example, hour 0 gives 12, hour 13 gives 1, and 13:07 shows
    // as "01:07" with the pm text.
    const int hour12 = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    timeLabel->setText(QStringLiteral("%1:%2 %3")
                           .arg(hour12, 2, 10, QLatin1Char('0'))
                           .arg(now.minute(), 2, 10, QLatin1Char('0'))
                           .arg(now.hour() < 12 ? arabic.amText() : arabic.pmText()));
    // In Gregorian mode the label ignores the Hijri date and asks calendar::todayText for today's
    // Gregorian text.
    if (m_session.calendarKind() == calendar::CalendarKind::Gregorian)
        dateLabel->setText(calendar::todayText(0, calendar::CalendarKind::Gregorian));
    else if (!today.isEmpty())
        dateLabel->setText(today);
}

void MainWindow::pauseClock()
{
    // The timer is stopped only here, so refreshClock does not read the session while the repair
    // window has the database closed.
    clockTimer->stop();
}

void MainWindow::resumeClock()
{
    clockTimer->start();
}

template <typename W> void MainWindow::openSettings(users::Right right)
{
    // A refusal opens nothing. Any message about it comes from checkRight.
    if (users::checkRight(m_session, right, Enter))
        openTool<W>();
}

void MainWindow::openResultsImport()
{
    if (!users::checkRight(m_session, users::Right::ImportResults, Enter))
        return;
    // Any stage word but the three opens neither import.
    const std::optional<app::SchoolStage> stage = m_session.settings().stage.named();
    if (!stage)
        return;
    switch (*stage) {
    case app::SchoolStage::Primary:
        openTool<imports::PrimaryResultsImportWindow>();
        break;
    case app::SchoolStage::Intermediate:
    case app::SchoolStage::Secondary: {
        // Intermediate and secondary schools share one import window. Only the cell presets chosen
        // for the stage differ.
        const auto presets = app::resultsPresetsFor(*stage);
        openTool<imports::IntermediateResultsImportWindow>([&presets](auto* target) {
            target->applyPresets(presets.subjectCells, presets.gradeCells, presets.studentCells);
        });
        break;
    }
    }
}

void MainWindow::openAnalysis()
{
    if (!users::checkRight(m_session, users::Right::OpenAnalysis, Enter))
        return;
    // Any stage word but the three opens no analysis.
    const std::optional<app::SchoolStage> stage = m_session.settings().stage.named();
    if (!stage)
        return;
    switch (*stage) {
    case app::SchoolStage::Primary:
        openTool<analysis::PrimaryAnalysisWindow>();
        break;
    case app::SchoolStage::Intermediate:
    case app::SchoolStage::Secondary:
        openTool<analysis::AnalysisWindow>();
        break;
    }
}

void MainWindow::openReferenceList(
    users::Right right, const QString& kind, const QString& caption, const QString& itemCaption)
{
    if (!users::checkRight(m_session, right, Enter))
        return;
    // The list kind chosen in the menu selects the list, and its captions are applied to the
    // shared reference lists window.
    openTool<people::ReferenceListsWindow>([&](people::ReferenceListsWindow* target) {
        target->showList(kind);
        target->setListCaptions(caption, itemCaption);
    });
}

void MainWindow::openHelp(const QString& fileName)
{
    app::showHelpDocument(m_windows, fileName);
}

void MainWindow::openDateCorrection()
{
    // Date correction uses the administrative-settings right, with its own refusal kind passed to
    // checkRight.
    if (!users::checkRight(
            m_session, users::Right::AdministrativeSettings, users::Refusal::DateCorrection))
        return;
    auto* dateCorrection = m_windows.ensureLoaded<calendar::DateCorrectionWindow>();
    if (!dateCorrection)
        return;
    // The main window hides while dates are corrected. The calendar is set to Hijri before the
    // correction window fills its dates.
    dateCorrection->show();
    hide();
    m_session.setCalendarKind(calendar::CalendarKind::Hijri);
    dateCorrection->fillDates();
}

void MainWindow::openRepair()
{
    // The repair window's signals stop the clock before the database closes and restart it after
    // the database reopens.
    openTool<db::RepairWindow>([this](db::RepairWindow* target) {
        // The clock reads the database; it waits until the session is back.
        connect(target, &db::RepairWindow::databaseClosing, this, &MainWindow::pauseClock);
        connect(target, &db::RepairWindow::databaseReopened, this, &MainWindow::resumeClock);
        target->showRepairFrame();
        target->setWindowTitle(QStringLiteral("اصلاح قاعدة البيانات"));
    });
}

void MainWindow::openAbout()
{
    // load can return null, and then nothing is shown.
    if (QWidget* about = m_windows.load<AboutWindow>()) {
        about->show();
        about->raise();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The smaller of the two ratios keeps the logo fitting both ways. At 2100×1440 the scale is
    // 2.0 and the side is 340. At 700×480 the scale is about 0.667 and the side is 113, the lower
    // clamp.
    const double scale
        = std::min(double(width()) / kDesignSize.width(), double(height()) / kDesignSize.height());
    const int side = std::clamp(int(kLogoSide * scale), kLogoSide * 2 / 3, kLogoSide * 3);
    logoLabel->setFixedSize(side, side);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Any answer other than Yes leaves the window open.
    if (ui::msg(QStringLiteral("هل تريد بالفعل إنهاء البرنامج ؟"), ui::MsgStyle::YesNoWithIcon)
        != ui::MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    // These codes (0 normal, 1 minimised, 2 maximised) are the ones LoginWindow reads back to set
    // the window's state at the next login.
    int state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    // A failed save shows its message, but the exit still goes ahead.
    try {
        app::SchoolSettings changed = m_session.settings();
        changed.mainWindowState = state;
        m_session.storeSettings(changed);
    } catch (const common::Error& e) {
        ui::msg(e.message());
    }
    // The close is ignored even after Yes. The process ends through exitRequested, which the login
    // window forwards as its own exit.
    event->ignore();
    Q_EMIT exitRequested();
}

} // namespace app
