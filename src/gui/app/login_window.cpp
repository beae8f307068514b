#include "gui/app/login_window.h"
#include "gui/app/instructions_window.h"

#include "core/app/config.h"
#include "core/db/repair.h"
#include "core/db/session.h"
#include "core/letters/template_store.h"
#include "core/platform/desktop/desktop.h"
#include "core/program_folder/names.h"
#include "gui/app/application.h"
#include "gui/app/main_window.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/screen_fit.h"
#include "gui/ui/selectable_text.h"
#include "gui/ui/window_helpers.h"
#include "gui/ui/window_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {
const QString kWrongLogin = QStringLiteral("اسم المستخدم أو رمز المرور غير صحيح");
// The reason's lines wrap at about this many letters, as a label's do.
constexpr int kReasonWidthInLetters = 80;
}

LoginWindow::LoginWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : ui::FixedWindow(QStringLiteral("سنبراق"), parent)
    , m_session(session)
    , m_windows(windows)
{

    titleLabel = new QLabel(QStringLiteral("سنبراق"));
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont title = titleLabel->font();
    title.setPointSize(22);
    title.setBold(true);
    titleLabel->setFont(title);
    titleLabel->setAlignment(Qt::AlignCenter);

    letterheadLabel = new QLabel(QStringLiteral("سنبراق"));
    letterheadLabel->setObjectName(QStringLiteral("letterheadLabel"));
    letterheadLabel->setAlignment(Qt::AlignCenter);
    logoLabel = new QLabel;
    logoLabel->setObjectName(QStringLiteral("logoLabel"));
    logoLabel->setFixedSize(110, 110);
    logoLabel->setScaledContents(true);

    nameBox = new QLineEdit;
    nameBox->setObjectName(QStringLiteral("nameBox"));
    passwordBox = new QLineEdit;
    passwordBox->setObjectName(QStringLiteral("passwordBox"));
    for (QLineEdit* box : { nameBox, passwordBox }) {
        box->setEchoMode(QLineEdit::Password);
        // Typed characters show as "*", not the style's bullet.
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        ui::watchEntryBox(box);
        box->installEventFilter(this);
        box->setMinimumWidth(280);
    }
    okButton = new QPushButton(QStringLiteral("موافق"));
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAutoDefault(true);
    exitButton = new QPushButton(QStringLiteral("خروج"));
    exitButton->setObjectName(QStringLiteral("exitButton"));
    // As wide as a label would make it, with room at either end of a line for
    // the tail of an Arabic letter (the و of a last «أو»), which reaches past
    // the width the line is wrapped to.
    statusText = new ui::WrappedText(fontMetrics().averageCharWidth() * kReasonWidthInLetters, 6);
    statusText->setObjectName(QStringLiteral("statusText"));
    ui::startLinesAtTheRight(*statusText->document());
    statusText->setStyleSheet(QStringLiteral("QTextEdit { color: #b00000; }"));
    statusText->hide();
    retryButton = new QPushButton(QStringLiteral("إعادة المحاولة"));
    retryButton->setObjectName(QStringLiteral("retryButton"));
    retryButton->hide();

    auto* head = new QHBoxLayout;
    head->addWidget(letterheadLabel, 1);
    head->addWidget(logoLabel);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("اسم المستخدم")), 0, 0);
    form->addWidget(nameBox, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("رمز المرور")), 1, 0);
    form->addWidget(passwordBox, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(exitButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addLayout(head);
    layout->addSpacing(12);
    layout->addLayout(form);
    // The reason takes the window's whole width and the retry button stands
    // under its first line: beside it, the button took words of a wrapped
    // line out of sight.
    layout->addWidget(statusText);
    auto* retry = new QHBoxLayout;
    retry->addWidget(retryButton);
    retry->addStretch();
    layout->addLayout(retry);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(exitButton, &QPushButton::clicked, this, &LoginWindow::exitRequested);
    connect(retryButton, &QPushButton::clicked, this, &LoginWindow::start);

    prepare();
}

void LoginWindow::leave()
{
    Q_EMIT exitRequested();
}

void LoginWindow::prepare()
{
    const QString logo = m_session.dataPath(QString::fromLatin1(program_folder::kLogoName));
    if (platform::desktop::ordinaryFileExists(logo))
        logoLabel->setPixmap(QPixmap(logo));
    start();
    resizeToContents();
    ui::centreOnScreen(this);
}

bool LoginWindow::start()
{
    if (m_session.start(&m_startError)) {
        letters::TemplateStore(m_session).clearLeftovers();
        // Once the database has opened: a journal the engine rolled back on
        // opening it has taken its super-journal with it, and the engine is
        // done with the rest.
        db::DatabaseRepair::removeStaleSuperJournals(m_session.databasePath());
        statusText->hide();
        retryButton->hide();
        showSchool();
        fitContents();
        return true;
    }
    statusText->showText(m_startError);
    statusText->show();
    retryButton->show();
    fitContents();
    return false;
}

void LoginWindow::fitContents()
{
    // Every line of a reason shown or gone on a retry, no more; before the
    // window is first shown, prepare() sizes and places it.
    if (isVisible())
        resizeToContents();
}

void LoginWindow::resizeToContents()
{
    // As tall as the reason's lines need at the window's width: adjustSize()
    // stops at two thirds of the screen, which a reason that names an owner
    // and the README's section passes.
    const QSize wanted = sizeHint();
    ui::resizeWithinScreen(this,
        { wanted.width(),
            layout()->hasHeightForWidth()
                ? std::max(wanted.height(), layout()->totalHeightForWidth(wanted.width()))
                : wanted.height() });
}

void LoginWindow::showSchool()
{
    const app::SchoolSettings& settings = m_session.settings();
    if (settings.mainWindowState)
        m_mainWindowState = *settings.mainWindowState;
    QStringList lines;
    for (const app::LetterheadLine& line : settings.arabicLines)
        lines << line.text.value_or(QString());
    letterheadLabel->setText(lines.join(QLatin1Char('\n')));
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        box->clear();
        box->setEchoMode(QLineEdit::Password);
        break;
    case QEvent::KeyPress: {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (box == nameBox)
                passwordBox->setFocus();
            else
                okButton->setFocus();
            return true;
        }
        // A typed character masks the box again; moving the focus or the
        // cursor leaves a shown message readable.
        if (!keyEvent->text().isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab)
            box->setEchoMode(QLineEdit::Password);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void LoginWindow::logIn()
{
    // A database that did not open at start-up is tried again first; while it
    // stays closed the reason stays on show, not a wrong name or password.
    if (!m_session.isStarted() && !start())
        return;
    bool found = false;
    try {
        found = m_session.login(nameBox->text(), passwordBox->text());
    } catch (const common::Error& e) {
        statusText->showText(e.message());
        statusText->show();
        fitContents();
        found = false;
    }
    if (!found) {
        for (QLineEdit* box : { nameBox, passwordBox }) {
            box->setEchoMode(QLineEdit::Normal);
            box->setText(kWrongLogin);
        }
        nameBox->setFocus();
        nameBox->selectAll();
        return;
    }
    nameBox->clear();
    passwordBox->clear();
    hide();
    auto* main = m_windows.load<MainWindow>();
    if (!main)
        return;
    // The process ends through the login window's own exit.
    connect(main, &MainWindow::exitRequested, this, &LoginWindow::exitRequested);
    switch (m_mainWindowState) {
    case 1:
        main->setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        main->setWindowState(Qt::WindowMaximized);
        break;
    default:
        main->setWindowState(Qt::WindowNoState);
        break;
    }
    main->show();

    const QString dontShow = app::settingValue(QStringLiteral("state_DontShow"));
    if (dontShow.isEmpty()) {
        main->setEnabled(false);
        if (QWidget* instructions = m_windows.load<InstructionsWindow>()) {
            // Above the main window it keeps waiting, whatever the desktop;
            // the main window's close box still asks whether to end.
            ui::setOwner(instructions, main, ui::OwnerCloseBox::Works);
            instructions->show();
            instructions->raise();
            instructions->activateWindow();
        }
    }
}

} // namespace app
