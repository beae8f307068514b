#include "app/main_window.h"

#include "analysis/analysis_window.h"
#include "app/about_window.h"
#include "app/application.h"
#include "db/repair_window.h"
#include "import/intermediate_results_import_window.h"
#include "import/primary_results_import_window.h"
#include "import/students_teachers_import_window.h"
#include "people/reference_lists_window.h"
#include "people/students_window.h"
#include "people/teachers_window.h"
#include "users/users_window.h"
#include "app/stage_presets.h"
#include "calendar/date_correction_window.h"
#include "db/session.h"
#include "platform/desktop/desktop.h"
#include "ui/message.h"
#include "users/check_right.h"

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

using users::Refusal::Enter;

MainWindow::MainWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("سنبراق"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("mainCentral"));
    central->setStyleSheet(QStringLiteral("#mainCentral { background: white; }"));
    setCentralWidget(central);

    for (int i = 0; i < 7; ++i) {
        Label2[i] = new QLabel;
        Label2[i]->setAlignment(Qt::AlignCenter);
    }
    QFont clockFont = Label2[0]->font();
    clockFont.setPointSize(13);
    clockFont.setBold(true);
    Label2[0]->setFont(clockFont);
    Label2[1]->setFont(clockFont);
    Label1_1 = new QLabel;
    Label1_1->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label1_1->font();
    titleFont.setPointSize(26);
    titleFont.setBold(true);
    Label1_1->setFont(titleFont);
    Label1_1->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    QFont headFont = Label2[2]->font();
    headFont.setPointSize(14);
    for (int i = 2; i <= 6; ++i)
        Label2[i]->setFont(headFont);

    Image2_5 = new QLabel;
    Image2_5->setFixedSize(170, 170);
    Image2_5->setScaledContents(true);
    Image2_4 = new QPushButton;
    Image2_4->setFlat(true);
    Image2_4->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    Image2_4->setIconSize(QSize(32, 32));
    Image2_4->setToolTip(QStringLiteral("معلومات"));
    Image2_4->setFixedSize(44, 44);

    buildMenus();
    buildCommands();

    // Right-to-left: the first item of a row stands on the right.
    auto* top = new QHBoxLayout;
    top->addWidget(Label2[0]);
    top->addStretch();
    top->addWidget(Image2_4);
    top->addStretch();
    top->addWidget(Label2[1]);

    auto* identity = new QVBoxLayout;
    identity->addWidget(Label1_1);
    identity->addSpacing(16);
    for (int i = 2; i <= 6; ++i)
        identity->addWidget(Label2[i]);
    identity->addStretch();

    auto* commandsColumn = new QVBoxLayout;
    for (auto* frame : Frame1)
        commandsColumn->addWidget(frame);
    commandsColumn->addStretch();

    auto* middle = new QHBoxLayout;
    middle->addLayout(commandsColumn);
    middle->addLayout(identity, 1);
    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(Image2_5);
    logoColumn->addStretch();
    middle->addLayout(logoColumn);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addLayout(middle, 1);

    connect(Image2_4, &QPushButton::clicked, this, &MainWindow::openAbout);

    Timer1 = new QTimer(this);
    // The clock shows minutes; four ticks a second keep it current.
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
    Timer1->start();

    resize(1050, 720);
    Form_Load();
}

void MainWindow::buildMenus()
{
    auto item = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        menuItems.insert(name, action);
        return action;
    };
    QMenu* b = menuBar()->addMenu(QStringLiteral("خدمات البرنامج"));
    QMenu* b12 = b->addMenu(QStringLiteral("تصميم نموذج"));
    b12->menuAction()->setObjectName(QStringLiteral("b12"));
    menuItems.insert(QStringLiteral("b12"), b12->menuAction());
    connect(item(b12, QStringLiteral("b121"), QStringLiteral("شرح تصميم نموذج")),
        &QAction::triggered, this, [this] { openHelp(QStringLiteral("Help1.pdf")); });
    b12->addSeparator();
    connect(item(b12, QStringLiteral("b123"), QStringLiteral("قائمة الرموز العامة")),
        &QAction::triggered, this, [this] { openHelp(QStringLiteral("Help3.pdf")); });
    b->addSeparator();
    connect(item(b, QStringLiteral("b4"), QStringLiteral("ضبط التاريخ الهجري")),
        &QAction::triggered, this, &MainWindow::openDateCorrection);
    b->addSeparator();
    connect(item(b, QStringLiteral("b3"), QStringLiteral("إنهاء البرنامج")), &QAction::triggered,
        this, &MainWindow::exitRequested);

    QMenu* b5 = menuBar()->addMenu(QStringLiteral("إعدادات البرنامج"));
    connect(item(b5, QStringLiteral("b1"), QStringLiteral("المستخدمون و الصلاحيات")),
        &QAction::triggered, this, [this] { openTool<UsersWindow>(); });
    b5->addSeparator();
    connect(item(b5, QStringLiteral("b7"), QStringLiteral("إعدادات إدارية")), &QAction::triggered,
        this, [this] { checkOnly(users::Right::AdministrativeSettings); });
    b5->addSeparator();
    connect(item(b5, QStringLiteral("b6"), QStringLiteral("إعدادات التقارير و المطبوعات")),
        &QAction::triggered, this,
        [this] { checkOnly(users::Right::ReportSettings); });
    b5->addSeparator();
    connect(item(b5, QStringLiteral("b10"), QStringLiteral("إعدادات شعار البرنامج")),
        &QAction::triggered, this,
        [this] { checkOnly(users::Right::LogoSettings); });

    QMenu* c = menuBar()->addMenu(QStringLiteral("البيانات الأساسية"));
    struct ListItem
    {
        const char* name;
        users::Right right;
        QString kind;
        QString caption;
        QString itemCaption;
    };
    const ListItem lists[] = {
        { "c3", users::Right::HealthReferralAddressees, QStringLiteral("جهات التحويل"), QStringLiteral("جهات التحويل الصحي"),
            QStringLiteral("جهة التحويل") },
        { "c1", users::Right::EnrolmentAddressees, QStringLiteral("جهات التعريف"),
            QStringLiteral("الجهات المقدم لها شهادة التعريف"), QStringLiteral("جهة التعريف") },
        { "c7", users::Right::TravelAddressees, QStringLiteral("السفر"), QStringLiteral("جهات السفر لطلب تذاكر مخفضة"),
            QStringLiteral("جهة السفر") },
        { "c11", users::Right::Violations, QStringLiteral("المخالفات"),
            QStringLiteral("المخالفات و الملاحظات على الطلاب"),
            QStringLiteral("المخالفة أو الملاحظة") },
    };
    bool first = true;
    for (const auto& l : lists) {
        if (!first)
            c->addSeparator();
        first = false;
        connect(item(c, QString::fromLatin1(l.name), l.caption), &QAction::triggered, this,
            [this, l] {
                openReferenceList(l.right, l.kind, l.caption, l.itemCaption);
            });
    }

    QMenu* a = menuBar()->addMenu(QStringLiteral("قاعدة البيانات"));
    connect(item(a, QStringLiteral("a3"), QStringLiteral("إصلاح قاعدة البيانات")),
        &QAction::triggered, this, &MainWindow::openRepair);
}

void MainWindow::buildCommands()
{
    auto command = [this](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setMinimumSize(250, 44);
        QFont f = button->font();
        f.setFamilies({ QStringLiteral("GE SS Two Light"), QStringLiteral("Noto Sans Arabic") });
        f.setPointSize(12);
        button->setFont(f);
        commands.insert(name, button);
        return button;
    };
    // A command that opens its window after the right check; the students and
    // teachers windows take this window's state (normal or maximised).
    auto opener = [this, command]<typename W>(const QString& name, const QString& caption,
                      users::Right right, bool handState, W*) {
        QPushButton* button = command(name, caption);
        connect(button, &QPushButton::clicked, this, [this, right, handState] {
            const Qt::WindowStates state = windowState();
            if (!users::check_right(m_session, right, Enter))
                return;
            openTool<W>([state, handState](W* target) {
                if (handState)
                    target->setWindowState(state);
            });
        });
        return button;
    };
    // A command whose window is not part of this build: only its right is checked.
    auto rightOnly = [this, command](const QString& name, const QString& caption,
                         users::Right right) {
        QPushButton* button = command(name, caption);
        connect(button, &QPushButton::clicked, this, [this, right] { checkOnly(right); });
        return button;
    };
    for (int i = 0; i < 3; ++i) {
        Frame1[i] = new QGroupBox;
        Frame1[i]->setLayout(new QVBoxLayout);
    }
    Frame1[0]->layout()->addWidget(opener(QStringLiteral("Command10"),
        QStringLiteral("استيراد بيانات الطلاب و المعلمين"), users::Right::ImportStudentsTeachers,
        false, static_cast<StudentsTeachersImportWindow*>(nullptr)));
    Frame1[0]->layout()->addWidget(opener(QStringLiteral("Command1"),
        QStringLiteral("بيانات الطلاب"), users::Right::OpenStudents, true,
        static_cast<StudentsWindow*>(nullptr)));
    Frame1[0]->layout()->addWidget(opener(QStringLiteral("Command2"),
        QStringLiteral("بيانات المعلمين"), users::Right::OpenTeachers, true,
        static_cast<TeachersWindow*>(nullptr)));
    QPushButton* c3 = command(QStringLiteral("Command3"), QStringLiteral("استيراد نتائج الفترة"));
    connect(c3, &QPushButton::clicked, this, &MainWindow::openResultsImport);
    QPushButton* c4 = command(QStringLiteral("Command4"), QStringLiteral("سنبراق"));
    connect(c4, &QPushButton::clicked, this, &MainWindow::openAnalysis);
    Frame1[1]->layout()->addWidget(c3);
    Frame1[1]->layout()->addWidget(c4);
    Frame1[2]->layout()->addWidget(rightOnly(QStringLiteral("Command5"), QStringLiteral("خدمات الطلاب"), users::Right::OpenStudentServices));
    Frame1[2]->layout()->addWidget(rightOnly(QStringLiteral("Command6"), QStringLiteral("مخاطبات أولياء الأمور"), users::Right::OpenParentLetters));
    Frame1[2]->layout()->addWidget(rightOnly(QStringLiteral("Command7"), QStringLiteral("استدعاءات أولياء الأمور"), users::Right::OpenSummonses));
    Frame1[2]->layout()->addWidget(rightOnly(QStringLiteral("Command8"), QStringLiteral("طباعة كشوف المتابعة"), users::Right::FollowUpSheets));
}

void MainWindow::Form_Load()
{
    m_session.calendarKind = calendar::CalendarKind::Hijri;
    refreshIdentity();
    ui::centreOnScreen(this);
    Timer1_Timer();
}

void MainWindow::refreshIdentity()
{
    const QString logo = m_session.path(QStringLiteral("data_folder/shear.gif"));
    if (platform::desktop::ordinaryFileExists(logo))
        Image2_5->setPixmap(QPixmap(logo));
    else
        Image2_5->clear();
    if (!m_session.isStarted())
        return;
    // A field without a value leaves its label as it was.
    auto show = [this](QLabel* label, const QString& field) {
        const auto& rs = m_session.rs_option;
        if (rs.isOpen() && !rs.bof() && !rs.eof() && rs.hasField(field)
            && !rs.value(field).isNull())
            label->setText(rs.text(field));
    };
    for (int i = 1; i <= 5; ++i)
        show(Label2[i + 1], QStringLiteral("a_%1").arg(i));
    show(Label1_1, QStringLiteral("label_program"));
}

void MainWindow::Timer1_Timer()
{
    const QString today = m_session.hijri_today();
    if (!today.isEmpty()) {
        if (auto* form4
            = m_windows.ensureLoaded<DateCorrectionWindow>())
            form4->Label2_1->setText(today);
    }
    const QTime now = QTime::currentTime();
    const int hour12 = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    Label2[1]->setText(QStringLiteral("%1:%2 %3")
                           .arg(hour12, 2, 10, QLatin1Char('0'))
                           .arg(now.minute(), 2, 10, QLatin1Char('0'))
                           .arg(now.hour() < 12 ? arabic.amText() : arabic.pmText()));
    if (m_session.calendarKind == calendar::CalendarKind::Gregorian)
        Label2[0]->setText(calendar::todayText(0, calendar::CalendarKind::Gregorian));
    else if (!today.isEmpty())
        Label2[0]->setText(today);
}

void MainWindow::checkOnly(users::Right right) { users::check_right(m_session, right, Enter); }

void MainWindow::openResultsImport()
{
    if (!users::check_right(m_session, users::Right::ImportResults, Enter))
        return;
    const QString stage = m_session.option(QStringLiteral("marhala"));
    switch (app::schoolStage(stage)) {
    case app::SchoolStage::Primary:
        openTool<PrimaryResultsImportWindow>();
        break;
    case app::SchoolStage::IntermediateSecondary: {
        const auto presets = app::resultsPresetsForStage(stage);
        openTool<IntermediateResultsImportWindow>([&presets](auto* target) {
            target->applyPresets(presets.subjectCells, presets.gradeCells, presets.otherCells);
        });
        break;
    }
    case app::SchoolStage::Other:
        break;
    }
}

void MainWindow::openAnalysis()
{
    if (!users::check_right(m_session, users::Right::OpenAnalysis, Enter))
        return;
    // The primary analysis window is not part of this build.
    if (app::schoolStage(m_session.option(QStringLiteral("marhala")))
        == app::SchoolStage::IntermediateSecondary)
        openTool<AnalysisWindow>();
}

void MainWindow::openReferenceList(users::Right right, const QString& kind, const QString& caption,
    const QString& itemCaption)
{
    if (!users::check_right(m_session, right, Enter))
        return;
    m_session.data_kind = kind;
    openTool<ReferenceListsWindow>(
        [&](ReferenceListsWindow* target) { target->setListCaptions(caption, itemCaption); });
}

void MainWindow::openHelp(const QString& fileName)
{
    const QString path = m_session.path(fileName);
    if (platform::desktop::ordinaryFileExists(path))
        platform::desktop::openWithHandler(path);
}

void MainWindow::openDateCorrection()
{
    if (!users::check_right(
            m_session, users::Right::AdministrativeSettings, users::Refusal::DateCorrection))
        return;
    auto* form4 = m_windows.ensureLoaded<DateCorrectionWindow>();
    if (!form4)
        return;
    form4->show();
    hide();
    m_session.calendarKind = calendar::CalendarKind::Hijri;
    form4->fillDates();
}

void MainWindow::openRepair()
{
    openTool<RepairWindow>([](RepairWindow* target) {
        target->showRepairFrame();
        target->setWindowTitle(QStringLiteral("اصلاح قاعدة البيانات"));
    });
}

void MainWindow::openAbout()
{
    if (QWidget* about = m_windows.load<AboutWindow>()) {
        about->show();
        about->raise();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (ui::msg(QStringLiteral("هل تريد بالفعل إنهاء البرنامج ؟"), ui::MsgStyle::YesNoInfo)
        != ui::MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    int state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    try {
        m_session.rs_option.setValue(QStringLiteral("Size"), state);
        m_session.rs_option.update();
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
    event->ignore();
    Q_EMIT exitRequested();
}
