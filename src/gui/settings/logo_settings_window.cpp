#include "gui/settings/logo_settings_window.h"

#include "core/app/school_logo.h"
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

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

LogoSettingsWindow::LogoSettingsWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : settings::SettingsWindow(QStringLiteral("إعدادات الشعار"), session, windows, parent)
{
    logoImage = pictureBox(QSize(220, 220));
    changeLogoButton = new QPushButton(QStringLiteral("تغيير الشعار إلى شعار آخر"));
    heightBox = new QComboBox;
    widthBox = new QComboBox;
    for (QComboBox* box : { heightBox, widthBox }) {
        for (int size = 50; size <= 200; size += 10)
            box->addItem(QString::number(size));
        // Editable so that a stored size outside the list shows; no key types.
        box->setEditable(true);
        ui::makePickOnly(box);
        box->setMaxVisibleItems(16);
    }
    readyMadeImage = pictureBox(QSize(150, 150));
    readyMadeImage->setToolTip(QStringLiteral("أنقر نقرًا مزدوجًا لإدراج الشعار"));
    readyMadeImage->setCursor(Qt::PointingHandCursor);

    auto* sizes = new QGroupBox(QStringLiteral("حجم الشعار في المطبوعات"));
    auto* sizesGrid = new QGridLayout(sizes);
    sizesGrid->addWidget(new QLabel(QStringLiteral("إرتفاع الشعار")), 0, 0);
    sizesGrid->addWidget(heightBox, 0, 1);
    sizesGrid->addWidget(new QLabel(QStringLiteral("عرض الشعار")), 1, 0);
    sizesGrid->addWidget(widthBox, 1, 1);
    sizesGrid->setColumnStretch(1, 1);

    auto* logoColumn = new QVBoxLayout;
    logoColumn->addWidget(logoImage, 0, Qt::AlignHCenter);
    logoColumn->addWidget(changeLogoButton);
    logoColumn->addWidget(sizes);
    logoColumn->addStretch();

    auto* readyMade = new QGroupBox;
    auto* readyMadeColumn = new QVBoxLayout(readyMade);
    readyMadeColumn->addWidget(heading(QStringLiteral("شعارات جاهزة")));
    readyMadeColumn->addWidget(readyMadeImage, 0, Qt::AlignHCenter);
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

    connect(changeLogoButton, &QPushButton::clicked, this, &LogoSettingsWindow::changeLogo);
    // Only the user's pick stores a size; showing the stored one does not.
    connect(heightBox, &QComboBox::activated, this, [this] { storeSize(heightBox); });
    connect(widthBox, &QComboBox::activated, this, [this] { storeSize(widthBox); });
    logoImage->installEventFilter(this);
    readyMadeImage->installEventFilter(this);

    readyMadeImage->setPixmap(
        QPixmap::fromImage(app::readPicture(app::readyMadeLogoPath(session))));
    showLogoFile();
    resize(560, 440);
    ui::centreOnScreen(this);
    reloadStored();
}

void LogoSettingsWindow::showLogoFile()
{
    const QString logo = app::logoPath(m_session);
    if (platform::desktop::ordinaryFileExists(logo))
        logoImage->setPixmap(QPixmap::fromImage(app::readPicture(logo)));
}

void LogoSettingsWindow::showStored()
{
    showInBox(heightBox, storedText(QStringLiteral("shear_hig")));
    showInBox(widthBox, storedText(QStringLiteral("shear_wid")));
}

void LogoSettingsWindow::storeSize(QComboBox* box)
{
    const QString field
        = box == heightBox ? QStringLiteral("shear_hig") : QStringLiteral("shear_wid");
    try {
        m_session.rs_option.setValue(field, box->currentText());
    } catch (const common::Error& e) {
        ui::msg(e.message());
        return;
    }
    if (storeRow())
        reloadStored();
}

void LogoSettingsWindow::changeLogo()
{
    if (ui::msg(QStringLiteral("هل تريد تغيير الشعار"), ui::MsgStyle::PlainYesNo)
        != ui::MsgAnswer::Yes)
        return;
    const QString chosen
        = ui::FileChooser::chooseOpenFile(this, QStringLiteral("سنبراق >>>> اختيار شعار "),
            QStringLiteral(
                "(*.bmp,*.jpg,*.pcx,*.gif) (*.bmp *.jpg *.pcx *.gif *.BMP *.JPG *.PCX *.GIF)"));
    if (chosen.isEmpty())
        return;
    // A file that is no readable picture changes nothing, without a word.
    const QImage picture = app::readPicture(chosen);
    if (picture.isNull())
        return;
    try {
        app::replaceLogo(chosen, app::logoPath(m_session));
    } catch (const common::Error& e) {
        // The old logo is still in place, and still shown.
        ui::msg(e.message());
        return;
    }
    logoImage->setPixmap(QPixmap::fromImage(picture));
}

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
    if (!platform::desktop::ordinaryFileExists(logo)) {
        ui::msg(QStringLiteral("لا يوجد شعار ليتم فتحه"), ui::MsgStyle::PlainOk);
        return;
    }
    if (const auto opened = platform::desktop::openWithHandler(logo); !opened)
        ui::msg(opened.message, ui::MsgStyle::Ok);
}

bool LogoSettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == logoImage) {
            openLogo();
            return true;
        }
        if (watched == readyMadeImage) {
            useReadyMadeLogo();
            return true;
        }
    }
    return settings::SettingsWindow::eventFilter(watched, event);
}

void LogoSettingsWindow::refreshMainWindow(app::MainWindow& main)
{
    main.refreshLogo();
}

void LogoSettingsWindow::unregister()
{
    if (m_windows.find<LogoSettingsWindow>() == this) {
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace settings
