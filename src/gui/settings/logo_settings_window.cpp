/*
 * Builds the window for the school's logo: the current logo picture, a button that replaces it
 * with a chosen picture file, two boxes for the printed height and width, and a ready-made logo
 * beside them. Double clicks on the two pictures reach eventFilter(): on the logo they open it
 * with the desktop's handler, and on the ready-made picture they copy that file over the logo. A
 * size is stored only when the user picks it, through a copy of stored() with one field changed.
 * Logo files are replaced through app::replaceLogo(), and a common::Error it throws is shown as a
 * message while the old picture stays.
 */
#include "gui/settings/logo_settings_window.h"

#include "core/app/school_logo.h"
#include "core/app/school_settings.h"
#include "core/common/error.h"
#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "gui/app/main_window.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings {

namespace {

// Both pictures sit in a white framed label of fixed size, so a large picture never makes the
// window grow.
QLabel* pictureBox(const QSize& size)
{
    auto* box = new QLabel;
    box->setFixedSize(size);
    // Stretched to the box: the picture's proportions are not kept.
    box->setScaledContents(true);
    box->setFrameShape(QFrame::StyledPanel);
    box->setStyleSheet(QStringLiteral("background: white;"));
    return box;
}

// Bold and centred; it titles the ready-made column.
QLabel* columnHeading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The parts are built first, then laid out and connected, then the pictures are loaded, and the
// stored sizes are read in last, once both size boxes exist.
LogoSettingsWindow::LogoSettingsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : settings::SettingsWindow(QStringLiteral("إعدادات الشعار"), session, windows, parent)
{
    m_ui.logoImage = pictureBox(QSize(220, 220));
    m_ui.logoImage->setObjectName(QStringLiteral("logoImage"));
    m_ui.changeLogoButton = new QPushButton(QStringLiteral("تغيير الشعار إلى شعار آخر"));
    m_ui.changeLogoButton->setObjectName(QStringLiteral("changeLogoButton"));
    m_ui.heightBox = new QComboBox;
    m_ui.heightBox->setObjectName(QStringLiteral("heightBox"));
    m_ui.widthBox = new QComboBox;
    m_ui.widthBox->setObjectName(QStringLiteral("widthBox"));
    for (QComboBox* box : { m_ui.heightBox, m_ui.widthBox }) {
        // Sixteen sizes, 50, 60, … up to 200, so the sixteen visible items set below show the
        // whole list without scrolling.
        for (int size = 50; size <= 200; size += 10)
            box->addItem(QString::number(size));
        // Editable so that a stored size outside the list shows; no key types.
        box->setEditable(true);
        ui::makePickOnly(box);
        box->setMaxVisibleItems(16);
    }
    m_ui.readyMadeImage = pictureBox(QSize(150, 150));
    m_ui.readyMadeImage->setObjectName(QStringLiteral("readyMadeImage"));
    m_ui.readyMadeImage->setToolTip(QStringLiteral("أنقر نقرًا مزدوجًا لإدراج الشعار"));
    m_ui.readyMadeImage->setCursor(Qt::PointingHandCursor);

    auto* sizes = new QGroupBox(QStringLiteral("حجم الشعار في المطبوعات"));
    auto* sizesGrid = new QGridLayout(sizes);
    sizesGrid->addWidget(new QLabel(QStringLiteral("إرتفاع الشعار")), 0, 0);
    sizesGrid->addWidget(m_ui.heightBox, 0, 1);
    sizesGrid->addWidget(new QLabel(QStringLiteral("عرض الشعار")), 1, 0);
    sizesGrid->addWidget(m_ui.widthBox, 1, 1);
    sizesGrid->setColumnStretch(1, 1);

    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(m_ui.logoImage, 0, Qt::AlignHCenter);
    logoColumn->addWidget(m_ui.changeLogoButton);
    logoColumn->addWidget(sizes);
    logoColumn->addStretch();

    auto* readyMade = new QGroupBox;
    auto* readyMadeColumn = new QVBoxLayout(readyMade);
    readyMadeColumn->addWidget(columnHeading(QStringLiteral("شعارات جاهزة")));
    readyMadeColumn->addWidget(m_ui.readyMadeImage, 0, Qt::AlignHCenter);
    auto* readyMadeCaption = new QLabel(QStringLiteral("وزارة التعليم الافتراضي"));
    readyMadeCaption->setAlignment(Qt::AlignCenter);
    readyMadeColumn->addWidget(readyMadeCaption);
    readyMadeColumn->addStretch();

    // Right to left: the ready-made logos stand on the right, the school's
    // logo on the left.
    auto* columns = new QHBoxLayout;
    columns->addWidget(readyMade);
    columns->addLayout(logoColumn, 1);

    auto* note = new QLabel(QStringLiteral("* ملاحظة : يجب اختيار شعار ذو خلفية شفافة أو بيضاء"));
    note->setStyleSheet(QStringLiteral("color: #a01010;"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(note);

    connect(m_ui.changeLogoButton, &QPushButton::clicked, this, &LogoSettingsWindow::changeLogo);
    // Only the user's pick stores a size; showing the stored one does not.
    connect(m_ui.heightBox, &QComboBox::activated, this, [this] { storeSize(m_ui.heightBox); });
    connect(m_ui.widthBox, &QComboBox::activated, this, [this] { storeSize(m_ui.widthBox); });
    // QLabel has no double-click signal, so double clicks on the two pictures are caught by this
    // window's eventFilter().
    m_ui.logoImage->installEventFilter(this);
    m_ui.readyMadeImage->installEventFilter(this);

    // The ready-made picture is read only here; nothing later reloads it.
    m_ui.readyMadeImage->setPixmap(
        QPixmap::fromImage(app::readPicture(app::readyMadeLogoPath(session))));
    showLogoFile();
    resize(560, 440);
    ui::centreOnScreen(this);
    reloadStored();
}

// When no logo file exists the box keeps whatever it showed before, which is blank when the window
// opens.
void LogoSettingsWindow::showLogoFile()
{
    const QString logo = app::logoPath(m_session);
    if (platform::desktop::ordinaryFileExists(logo))
        m_ui.logoImage->setPixmap(QPixmap::fromImage(app::readPicture(logo)));
}

void LogoSettingsWindow::showStored()
{
    // Each stored size goes to its box as text, and it may be a value outside the list of 50 to
    // 200.
    showInBox(m_ui.heightBox, stored().logoHeight.text());
    showInBox(m_ui.widthBox, stored().logoWidth.text());
}

// The box that was picked decides which field changes. For example, picking "120" in the width box
// sets logoWidth to app::Points("120") and leaves every other setting as stored. The stored values
// are reloaded only when store() succeeds.
void LogoSettingsWindow::storeSize(QComboBox* box)
{
    app::SchoolSettings changed = stored();
    (box == m_ui.heightBox ? changed.logoHeight : changed.logoWidth)
        = app::Points(box->currentText());
    if (store(changed))
        reloadStored();
}

// A confirmation comes first, then the file choice, then a check that the file reads as a picture,
// and only then is the logo file replaced.
void LogoSettingsWindow::changeLogo()
{
    if (ui::msg(QStringLiteral("هل تريد تغيير الشعار"), ui::MsgStyle::PlainYesNo)
        != ui::MsgAnswer::Yes)
        return;
    const QString chosen = ui::FileChooser::chooseOpenFile(this, ui::FileKind::Logo,
        QStringLiteral("سنبراق >>>> اختيار شعار "),
        QStringLiteral(
            "(*.bmp,*.jpg,*.pcx,*.gif) (*.bmp *.jpg *.pcx *.gif *.BMP *.JPG *.PCX *.GIF)"));
    if (chosen.isEmpty())
        return;
    // A file that is no readable picture changes nothing, without a word.
    const QImage picture = app::readPicture(chosen);
    if (picture.isNull())
        return;
    try {
        // The chosen file replaces the file at the session's logo path.
        app::replaceLogo(chosen, app::logoPath(m_session));
    } catch (const common::Error& e) {
        // The old logo is still in place, and still shown.
        ui::msg(e.message());
        return;
    }
    // The picture already read from the chosen file is shown, and the newly written logo file is
    // not read again.
    m_ui.logoImage->setPixmap(QPixmap::fromImage(picture));
}

// Unlike changeLogo(), there is no question and no check that the file reads as a picture, and the
// shown logo is read again from the logo path after the copy.
void LogoSettingsWindow::useReadyMadeLogo()
{
    try {
        app::replaceLogo(app::readyMadeLogoPath(m_session), app::logoPath(m_session));
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    showLogoFile();
}

void LogoSettingsWindow::openLogo()
{
    const QString logo = app::logoPath(m_session);
    // A missing logo and a handler that fails get separate messages, and the second carries the
    // text the failed open reports.
    if (!platform::desktop::ordinaryFileExists(logo)) {
        ui::msg(QStringLiteral("لا يوجد شعار ليتم فتحه"), ui::MsgStyle::PlainOk);
        return;
    }
    if (const auto opened = platform::desktop::openWithHandler(logo); !opened)
        ui::msg(opened.message, ui::MsgStyle::Ok);
}

bool LogoSettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only double clicks on the two pictures are consumed. Every other event, including double
    // clicks elsewhere, goes on to the base class.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_ui.logoImage) {
            openLogo();
            return true;
        }
        if (watched == m_ui.readyMadeImage) {
            useReadyMadeLogo();
            return true;
        }
    }
    return settings::SettingsWindow::eventFilter(watched, event);
}

void LogoSettingsWindow::refreshMainWindow(app::MainWindow& main)
{
    // The main window shows the logo, so it is told to refresh it.
    main.refreshLogo();
}

void LogoSettingsWindow::unregister()
{
    // Only the instance the registry holds forgets itself, and deleteLater() defers its deletion
    // until control returns to the event loop.
    if (m_windows.find<LogoSettingsWindow>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace settings
