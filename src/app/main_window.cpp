/*
 * Form5, the main window, has a menu bar and three boxes of command buttons that open the
 * program's other windows through the session's window registry. It also shows the school's name
 * and identity fields from the session's option record, the logo, a date and a clock. Most
 * commands go through openTool, which checks the user's right, loads the target by name, hides
 * this window and shows the target. Some callers then pass data to the target by invoking a named
 * method through Qt's meta-object system. Closing asks for confirmation, saves the window state to
 * the option record and emits exitRequested instead of closing the window.
 */
#include "app/main_window.h"

#include "app/application.h"
#include "app/stage_presets.h"
#include "calendar/date_correction_window.h"
#include "db/session.h"
#include "platform/desktop/desktop.h"
#include "ui/message.h"
#include "users/rights.h"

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

Form5::Form5(db::Session& session, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setWindowTitle(QStringLiteral("سنبراق"));
    setLayoutDirection(Qt::RightToLeft);
    // The window is kept rather than deleted when it closes, so it can be shown again later.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("mainCentral"));
    // The ID selector matches only the widget with this object name, so the white background does
    // not spread to the child labels and buttons.
    central->setStyleSheet(QStringLiteral("#mainCentral { background: white; }"));
    setCentralWidget(central);

    // Label2[0] holds the date and Label2[1] the clock. Label2[2] to Label2[6] hold the five
    // identity fields a_1 to a_5 filled by refreshIdentity.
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

    // buildCommands must run before the layout below, because commandsColumn adds the Frame1 boxes
    // it creates.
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

    connect(Image2_4, &QPushButton::clicked, this, &Form5::openAbout);

    Timer1 = new QTimer(this);
    // The clock shows minutes; four ticks a second keep it current.
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &Form5::Timer1_Timer);
    Timer1->start();

    resize(1050, 720);
    // Form_Load runs last so every label and the timer exist when it fills them and ticks the
    // clock once.
    Form_Load();
}

void Form5::buildMenus()
{
    // Each action is stored in menuItems under its object name, so it can be looked up later by
    // the same name.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        menuItems.insert(name, action);
        return action;
    };
    QMenu* b = menuBar()->addMenu(QStringLiteral("خدمات البرنامج"));
    QMenu* b12 = b->addMenu(QStringLiteral("تصميم نموذج"));
    b12->menuAction()->setObjectName(QStringLiteral("b12"));
    // The submenu's own action is stored as well, under "b12".
    menuItems.insert(QStringLiteral("b12"), b12->menuAction());
    connect(item(b12, QStringLiteral("b121"), QStringLiteral("شرح تصميم نموذج")),
        &QAction::triggered, this, [this] { openHelp(QStringLiteral("Help1.pdf")); });
    b12->addSeparator();
    connect(item(b12, QStringLiteral("b123"), QStringLiteral("قائمة الرموز العامة")),
        &QAction::triggered, this, [this] { openHelp(QStringLiteral("Help3.pdf")); });
    b->addSeparator();
    connect(item(b, QStringLiteral("b4"), QStringLiteral("ضبط التاريخ الهجري")),
        &QAction::triggered, this, &Form5::openDateCorrection);
    b->addSeparator();
    connect(item(b, QStringLiteral("b3"), QStringLiteral("إنهاء البرنامج")), &QAction::triggered,
        this, &Form5::exitRequested);

    QMenu* b5 = menuBar()->addMenu(QStringLiteral("إعدادات البرنامج"));
    connect(item(b5, QStringLiteral("b1"), QStringLiteral("المستخدمون و الصلاحيات")),
        &QAction::triggered, this, [this] { openTool(QStringLiteral("Form2"), {}, {}); });
    b5->addSeparator();
    // openTool checks Right_18 before loading the window; on refusal nothing opens and this window
    // stays visible.
    connect(item(b5, QStringLiteral("b7"), QStringLiteral("إعدادات إدارية")), &QAction::triggered,
        this, [this] { openTool(QStringLiteral("Form32"), QStringLiteral("Right_18"), Enter); });
    b5->addSeparator();
    connect(item(b5, QStringLiteral("b6"), QStringLiteral("إعدادات التقارير و المطبوعات")),
        &QAction::triggered, this,
        [this] { openTool(QStringLiteral("Form16"), QStringLiteral("Right_20"), Enter); });
    b5->addSeparator();
    connect(item(b5, QStringLiteral("b10"), QStringLiteral("إعدادات شعار البرنامج")),
        &QAction::triggered, this,
        [this] { openTool(QStringLiteral("Form20"), QStringLiteral("Right_22"), Enter); });

    QMenu* c = menuBar()->addMenu(QStringLiteral("البيانات الأساسية"));
    struct ListItem
    {
        const char* name;
        const char* right;
        QString kind;
        QString caption;
        QString itemCaption;
    };
    // Each row gives the menu item's name, the right it needs, the list kind stored in the
    // session, the window caption and the caption for a single item.
    const ListItem lists[] = {
        { "c3", "Right_23", QStringLiteral("جهات التحويل"), QStringLiteral("جهات التحويل الصحي"),
            QStringLiteral("جهة التحويل") },
        { "c1", "Right_1", QStringLiteral("جهات التعريف"),
            QStringLiteral("الجهات المقدم لها شهادة التعريف"), QStringLiteral("جهة التعريف") },
        { "c7", "Right_3", QStringLiteral("السفر"), QStringLiteral("جهات السفر لطلب تذاكر مخفضة"),
            QStringLiteral("جهة السفر") },
        { "c11", "Right_30", QStringLiteral("المخالفات"),
            QStringLiteral("المخالفات و الملاحظات على الطلاب"),
            QStringLiteral("المخالفة أو الملاحظة") },
    };
    // The flag puts a separator between items but not before the first one.
    bool first = true;
    for (const auto& l : lists) {
        if (!first)
            c->addSeparator();
        first = false;
        // The row is captured by copy, because the lambda runs long after the loop's reference is
        // gone.
        connect(item(c, QString::fromLatin1(l.name), l.caption), &QAction::triggered, this,
            [this, l] {
                openReferenceList(QString::fromLatin1(l.right), l.kind, l.caption, l.itemCaption);
            });
    }

    QMenu* a = menuBar()->addMenu(QStringLiteral("قاعدة البيانات"));
    connect(item(a, QStringLiteral("a3"), QStringLiteral("إصلاح قاعدة البيانات")),
        &QAction::triggered, this, &Form5::openRepair);
}

void Form5::buildCommands()
{
    // Each button gets the same size and font and is stored in commands under its object name.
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
    // With handState set, the target takes this window's state (for example maximised) before it
    // appears. The state is read when the button is clicked, not when the button is built.
    auto simple = [this, command](const QString& name, const QString& caption,
                      const QString& window, const QString& right, bool handState) {
        QPushButton* button = command(name, caption);
        connect(button, &QPushButton::clicked, this, [this, window, right, handState] {
            const Qt::WindowStates state = windowState();
            openTool(window, right, Enter, [state, handState](QWidget* target) {
                if (handState)
                    target->setWindowState(state);
            });
        });
        return button;
    };
    // The three boxes hold, in order: the imports and the student and teacher data; results import
    // and analysis; and the student services and parent letters.
    for (int i = 0; i < 3; ++i) {
        Frame1[i] = new QGroupBox;
        Frame1[i]->setLayout(new QVBoxLayout);
    }
    Frame1[0]->layout()->addWidget(simple(QStringLiteral("Command10"),
        QStringLiteral("استيراد بيانات الطلاب و المعلمين"), QStringLiteral("Form3"),
        QStringLiteral("Right_25"), false));
    Frame1[0]->layout()->addWidget(simple(QStringLiteral("Command1"),
        QStringLiteral("بيانات الطلاب"), QStringLiteral("Form6"), QStringLiteral("Right_4"), true));
    Frame1[0]->layout()->addWidget(simple(QStringLiteral("Command2"),
        QStringLiteral("بيانات المعلمين"), QStringLiteral("Form12"), QStringLiteral("Right_15"),
        true));
    // These two choose their window from the school's stage when clicked, so they have their own
    // slots instead of using simple.
    QPushButton* c3 = command(QStringLiteral("Command3"), QStringLiteral("استيراد نتائج الفترة"));
    connect(c3, &QPushButton::clicked, this, &Form5::openResultsImport);
    QPushButton* c4 = command(QStringLiteral("Command4"), QStringLiteral("سنبراق"));
    connect(c4, &QPushButton::clicked, this, &Form5::openAnalysis);
    Frame1[1]->layout()->addWidget(c3);
    Frame1[1]->layout()->addWidget(c4);
    Frame1[2]->layout()->addWidget(simple(QStringLiteral("Command5"),
        QStringLiteral("خدمات الطلاب"), QStringLiteral("Form19"), QStringLiteral("Right_11"), false));
    Frame1[2]->layout()->addWidget(simple(QStringLiteral("Command6"),
        QStringLiteral("مخاطبات أولياء الأمور"), QStringLiteral("Form21"),
        QStringLiteral("Right_19"), false));
    Frame1[2]->layout()->addWidget(simple(QStringLiteral("Command7"),
        QStringLiteral("استدعاءات أولياء الأمور"), QStringLiteral("Form22"),
        QStringLiteral("Right_12"), false));
    Frame1[2]->layout()->addWidget(simple(QStringLiteral("Command8"),
        QStringLiteral("طباعة كشوف المتابعة"), QStringLiteral("Form23"), QStringLiteral("Right_24"),
        false));
}

void Form5::Form_Load()
{
    // Each load starts on the Hijri calendar, whatever kind was chosen before.
    m_session.calendarKind = calendar::CalendarKind::Hijri;
    refreshIdentity();
    ui::centreOnScreen(this);
    Timer1_Timer();
}

void Form5::refreshIdentity()
{
    // The logo shows only when an ordinary file exists at the path. Otherwise the label is
    // cleared, so a removed logo does not linger.
    const QString logo = m_session.path(QStringLiteral("data_folder/shear.gif"));
    if (platform::desktop::ordinaryFileExists(logo))
        Image2_5->setPixmap(QPixmap(logo));
    else
        Image2_5->clear();
    // The option record is read only once the session has started; before that, only the logo is
    // refreshed.
    if (!m_session.isStarted())
        return;
    // A field without a value leaves its label as it was.
    auto show = [this](QLabel* label, const QString& field) {
        // A label is changed only when the record is open, positioned on a row (neither bof nor
        // eof), has the field, and the value is not null.
        const auto& rs = m_session.rs_option;
        if (rs.isOpen() && !rs.bof() && !rs.eof() && rs.hasField(field)
            && !rs.value(field).isNull())
            label->setText(rs.text(field));
    };
    // For i from 1 to 5, field a_i goes to Label2[i + 1]; for example, a_1 goes to Label2[2] and
    // a_5 to Label2[6].
    for (int i = 1; i <= 5; ++i)
        show(Label2[i + 1], QStringLiteral("a_%1").arg(i));
    show(Label1_1, QStringLiteral("label_program"));
}

void Form5::Timer1_Timer()
{
    // When hijri_today gives an empty text, both Form4's date label and Label2[0] keep their last
    // text. Form4 is fetched through ensureLoaded, so it is updated even while hidden.
    const QString today = m_session.hijri_today();
    if (!today.isEmpty()) {
        if (auto* form4
            = qobject_cast<Form4*>(m_session.windows().ensureLoaded(QStringLiteral("Form4"))))
            form4->Label2_1->setText(today);
    }
    const QTime now = QTime::currentTime();
    // Midnight and noon show as 12. For example, 00:05 gives "12:05" with the AM text, and 13:07
    // gives "01:07" with the PM text.
    const int hour12 = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    Label2[1]->setText(QStringLiteral("%1:%2 %3")
                           .arg(hour12, 2, 10, QLatin1Char('0'))
                           .arg(now.minute(), 2, 10, QLatin1Char('0'))
                           .arg(now.hour() < 12 ? arabic.amText() : arabic.pmText()));
    // In Gregorian mode the date is computed here directly; otherwise the Hijri text from the
    // session is used.
    if (m_session.calendarKind == calendar::CalendarKind::Gregorian)
        Label2[0]->setText(calendar::todayText(0, calendar::CalendarKind::Gregorian));
    else if (!today.isEmpty())
        Label2[0]->setText(today);
}

// An empty right skips the check. A refused right, or a name the registry cannot load, returns
// null before this window is hidden. beforeShow runs after the hide but before the target is
// shown, so the target is set up before it appears. The target is returned so callers can pass
// data to it.
QWidget* Form5::openTool(const QString& window, const QString& right, const QString& refusal,
    const std::function<void(QWidget*)>& beforeShow)
{
    if (!right.isEmpty() && !users::check_right(m_session, right, refusal))
        return nullptr;
    QWidget* target = m_session.windows().load(window);
    if (!target)
        return nullptr; // not part of this build
    hide();
    if (beforeShow)
        beforeShow(target);
    target->show();
    return target;
}

void Form5::openResultsImport()
{
    if (!users::check_right(m_session, QStringLiteral("Right_26"), Enter))
        return;
    // The stage option chooses both the window and its presets; a stage without a window opens
    // nothing.
    const QString stage = m_session.option(QStringLiteral("marhala"));
    const QString window = app::resultsWindowForStage(stage);
    if (window.isEmpty())
        return;
    QWidget* target = openTool(window, {}, {});
    const auto presets = app::resultsPresetsForStage(stage);
    // The presets are passed by calling applyPresets by name with three string lists. If the
    // target has no such invokable method, invokeMethod returns false and nothing is applied.
    if (target && !presets.isEmpty())
        QMetaObject::invokeMethod(target, "applyPresets", Q_ARG(QStringList, presets.subjectCells),
            Q_ARG(QStringList, presets.gradeCells), Q_ARG(QStringList, presets.otherCells));
}

void Form5::openAnalysis()
{
    if (!users::check_right(m_session, QStringLiteral("Right_8"), Enter))
        return;
    const QString window = app::analysisWindowForStage(m_session.option(QStringLiteral("marhala")));
    if (!window.isEmpty())
        openTool(window, {}, {});
}

void Form5::openReferenceList(const QString& right, const QString& kind, const QString& caption,
    const QString& itemCaption)
{
    if (!users::check_right(m_session, right, Enter))
        return;
    // The list kind is stored in the session before the shared list window is loaded and shown.
    m_session.data_kind = kind;
    QWidget* target = openTool(QStringLiteral("Form10"), {}, {});
    if (target)
        QMetaObject::invokeMethod(target, "setListCaptions", Q_ARG(QString, caption),
            Q_ARG(QString, itemCaption));
}

void Form5::openHelp(const QString& fileName)
{
    // Help files are looked up in the session's folder; a missing file does nothing.
    const QString path = m_session.path(fileName);
    if (platform::desktop::ordinaryFileExists(path))
        platform::desktop::openWithHandler(path);
}

void Form5::openDateCorrection()
{
    // This uses the DateCorrection refusal instead of Enter.
    if (!users::check_right(
            m_session, QStringLiteral("Right_18"), users::Refusal::DateCorrection))
        return;
    auto* form4 = qobject_cast<Form4*>(m_session.windows().ensureLoaded(QStringLiteral("Form4")));
    if (!form4)
        return;
    // Form4 is shown before this window hides, then the calendar is set back to Hijri before its
    // dates are filled.
    form4->show();
    hide();
    m_session.calendarKind = calendar::CalendarKind::Hijri;
    form4->fillDates();
}

void Form5::openRepair()
{
    QWidget* target = openTool(QStringLiteral("Form7"), {}, {});
    if (target) {
        // The repair window is opened with its repair part shown and a repair title.
        QMetaObject::invokeMethod(target, "showRepairFrame");
        target->setWindowTitle(QStringLiteral("اصلاح قاعدة البيانات"));
    }
}

void Form5::openAbout()
{
    // This skips openTool, so there is no right check and the main window stays visible. raise
    // brings the window to the front if it is already open.
    if (QWidget* about = m_session.windows().load(QStringLiteral("Form8"))) {
        about->show();
        about->raise();
    }
}

void Form5::closeEvent(QCloseEvent* event)
{
    // Any answer but Yes keeps the program running.
    if (ui::msg(QStringLiteral("هل تريد بالفعل إنهاء البرنامج ؟"), ui::MsgStyle::YesNoInfo)
        != ui::MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    // The saved size is 0 for normal, 1 for minimised and 2 for maximised. Minimised is checked
    // first, so a window minimised from maximised saves 1.
    int state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    // A failed write is shown to the user, but the exit still goes ahead.
    try {
        m_session.rs_option.setValue(QStringLiteral("Size"), state);
        m_session.rs_option.update();
    } catch (const db::DbError& e) {
        ui::msg(e.message());
    }
    // The close is ignored even after Yes, so the window is not closed here; exitRequested is left
    // to end the program.
    event->ignore();
    Q_EMIT exitRequested();
}
