/*
 * Lets the user manage the stored templates of one letter kind and pick one for the letter window
 * that opened this one. openFor checks the right to choose and loads the window through the
 * registry. It then calls showKind, which sets m_kindKey and refills the list from the
 * TemplateStore, sends the opener an empty choice, and records the opener in m_opener before
 * showing. Adding, deleting and previewing work on the list's current row. Each row keeps its
 * stamp and extension in item data beside the stored name, and every change to the store ends in
 * refill. Choosing, going back and closing all return control through m_opener.
 */
#include "gui/letters/templates_window.h"

#include "core/common/bidi.h"
#include "core/db/session.h"
#include "core/letters/template_store.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/docx/template_fill.h"
#include "core/platform/office/show_document.h"
#include "gui/app/help_window.h"
#include "gui/ui/busy_cursor.h"
#include "gui/ui/file_chooser.h"
#include "gui/ui/message.h"
#include "gui/ui/stored_items.h"
#include "gui/ui/window_registry.h"
#include "gui/users/check_right.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace letters {

namespace {

// Beside the name as stored (ui::kStoredTextRole).
constexpr int kStampRole = Qt::UserRole;
// Each row carries three values: the name under ui::kStoredTextRole, plus the stamp and the
// extension under these roles. storedPath needs all three to find a row's stored copy.
constexpr int kExtensionRole = ui::kStoredTextRole + 1;

// The title above the list of each kind's templates.
QString titleOf(TemplateKind kind)
{
    // A kind value outside these four cases falls through the switch and gives an empty title.
    switch (kind) {
    case TemplateKind::Thanks:
        return QStringLiteral("قائمة نماذج خطابات الشكر");
    case TemplateKind::Notice:
        return QStringLiteral("قائمة نماذج إشعارات التأخر الدراسي");
    case TemplateKind::ParentLetter:
        return QStringLiteral("قائمة نماذج مخاطبات أولياء الأمور");
    case TemplateKind::Summons:
        return QStringLiteral("قائمة نماذج استدعاءات أولياء الأمور");
    }
    return {};
}

// The kinds of file the store takes, in lower and in upper case:
// "(*.dotx,*.docx,*.dot,*.doc) (*.dotx *.docx … *.DOTX *.DOCX …)".
QString templateFileFilter()
{
    // Each accepted extension appears both as given and upper-cased, so both spellings are in the
    // match patterns. The first group joins the lower-case patterns with commas, the second lists
    // every pattern separated by spaces.
    QStringList lower;
    QStringList upper;
    for (const QString& extension : TemplateStore::acceptedExtensions()) {
        lower << QLatin1Char('*') + extension;
        upper << QLatin1Char('*') + extension.toUpper();
    }
    return QStringLiteral("(%1) (%2 %3)")
        .arg(lower.join(QLatin1Char(',')), lower.join(QLatin1Char(' ')),
            upper.join(QLatin1Char(' ')));
}

// A sunken horizontal line. It separates the three button groups and frames the middle of the
// window above and below.
QFrame* strip(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// m_kindKey stays empty until showKind is called, so the list and the store calls depend on
// openFor having given a kind first.
TemplatesWindow::TemplatesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
    , m_store(std::make_unique<TemplateStore>(session))
{
    setWindowTitle(QStringLiteral("طباعة النماذج"));
    // A close box only: without the customise hint the frame adds minimise
    // and maximise buttons.
    setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);

    // Commands and the title use the larger font at 12 points; the list uses a smaller one at
    // 9.75.
    QFont commandFont(QStringLiteral("GE SS Two Light"));
    commandFont.setPointSizeF(12);
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPointSizeF(9.75);

    titleLabel = new QLabel(QStringLiteral("قائمة النماذج"), this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(commandFont);
    titleLabel->setAlignment(Qt::AlignCenter);

    templatesList = new QListWidget(this);
    templatesList->setObjectName(QStringLiteral("templatesList"));
    templatesList->setFont(listFont);
    templatesList->setToolTip(QStringLiteral("انقر نقرًا مزدوجًا لطباعة النموذج"));
    // Rows keep the order the store returns them in. refill relies on this when it selects the
    // last row as the newest.
    templatesList->setSortingEnabled(false);
    templatesList->setSelectionMode(QAbstractItemView::SingleSelection);

    auto makeButton = [&](const QString& caption, const char* name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(commandFont);
        button->setMinimumHeight(34);
        // Room of half a line on either side of the caption.
        button->setMinimumWidth(button->sizeHint().width() + button->fontMetrics().height());
        return button;
    };
    addButton = makeButton(QStringLiteral("إضافة نموذج جديد"), "addButton");
    deleteButton = makeButton(QStringLiteral("حذف النموذج"), "deleteButton");
    previewButton = makeButton(QStringLiteral("معاينة النموذج"), "previewButton");
    designHelpButton = makeButton(QStringLiteral("شرح تصميم نموذج"), "designHelpButton");
    placeholdersHelpButton = makeButton(QStringLiteral("قائمة الرموز "), "placeholdersHelpButton");
    chooseButton = makeButton(QStringLiteral("اختيار النموذج"), "chooseButton");
    backButton = makeButton(QStringLiteral("رجوع"), "backButton");

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(previewButton);
    buttons->addWidget(strip(this));
    buttons->addWidget(designHelpButton);
    buttons->addWidget(placeholdersHelpButton);
    buttons->addWidget(strip(this));
    buttons->addWidget(chooseButton);
    buttons->addWidget(backButton);
    buttons->addStretch();

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(titleLabel);
    listColumn->addWidget(templatesList, 1);

    // Right to left: the buttons stand on the right, the list fills the left.
    auto* middle = new QHBoxLayout;
    middle->addLayout(buttons);
    middle->addLayout(listColumn, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(strip(this));
    outer->addLayout(middle, 1);
    outer->addWidget(strip(this));

    // Tab moves from the list down the button column, in the order the buttons stand.
    setTabOrder(templatesList, addButton);
    setTabOrder(addButton, deleteButton);
    setTabOrder(deleteButton, previewButton);
    setTabOrder(previewButton, designHelpButton);
    setTabOrder(designHelpButton, placeholdersHelpButton);
    setTabOrder(placeholdersHelpButton, chooseButton);
    setTabOrder(chooseButton, backButton);

    connect(addButton, &QPushButton::clicked, this, &TemplatesWindow::addTemplate);
    connect(deleteButton, &QPushButton::clicked, this, &TemplatesWindow::deleteTemplate);
    connect(previewButton, &QPushButton::clicked, this, &TemplatesWindow::previewTemplate);
    // The two help buttons differ only in the document name they pass to app::showHelpDocument.
    connect(designHelpButton, &QPushButton::clicked, this,
        [this] { openHelp(QStringLiteral("Help1.pdf")); });
    connect(placeholdersHelpButton, &QPushButton::clicked, this,
        [this] { openHelp(QStringLiteral("Help2.pdf")); });
    connect(chooseButton, &QPushButton::clicked, this, &TemplatesWindow::chooseTemplate);
    // Double-clicking a row chooses it exactly as the choose button does.
    connect(templatesList, &QListWidget::itemDoubleClicked, this, &TemplatesWindow::chooseTemplate);
    connect(backButton, &QPushButton::clicked, this, &TemplatesWindow::goBack);

    // The window is sized before centring, so the centring uses its final size.
    resize(620, 420);
    ui::centreOnScreen(this);
}

TemplatesWindow::~TemplatesWindow() = default;

TemplatesWindow* TemplatesWindow::openFor(
    ui::WindowRegistry& windows, QWidget* opener, TemplateKind kind, Receive receive)
{
    // The right is checked before anything loads, so a refusal returns null and leaves any window
    // already open untouched.
    if (!users::checkRight(windows.session(), users::Right::ChooseTemplate, users::Refusal::Print))
        return nullptr;
    auto* window = windows.load<TemplatesWindow>();
    // The registry may give no window; then nothing is shown or answered.
    if (!window)
        return nullptr;
    // showKind runs on every opening, so a window still loaded with another kind is refilled for
    // this one.
    window->showKind(kind);
    // The choice made before is dropped as the window opens.
    if (receive)
        receive({});
    // Shown once owned, above its opener.
    window->m_opener.begin(opener, std::move(receive));
    window->show();
    return window;
}

void TemplatesWindow::showKind(TemplateKind kind)
{
    m_kindKey = templateKindKey(kind);
    titleLabel->setText(titleOf(kind));
    refill();
}

void TemplatesWindow::refill()
{
    // The list is cleared first, so a failed read leaves it empty rather than showing another
    // kind's rows.
    templatesList->clear();
    QList<StoredTemplate> stored;
    try {
        stored = m_store->list(m_kindKey);
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Ok);
        return;
    }
    for (const StoredTemplate& item : stored) {
        QListWidgetItem* row = ui::addStoredItem(templatesList, item.name);
        row->setData(kStampRole, item.stamp);
        row->setData(kExtensionRole, item.extension);
    }
    // The last row is selected; with three rows that is row 2.
    if (templatesList->count() > 0)
        templatesList->setCurrentRow(templatesList->count() - 1);
}

void TemplatesWindow::addTemplate()
{
    // The right is checked before the file dialog, so a refused user is never asked for a file.
    if (!users::checkRight(m_session, users::Right::AddTemplate, users::Refusal::Add))
        return;
    const QString file = ui::FileChooser::chooseOpenFile(
        this, ui::FileKind::Template, QStringLiteral("سنبراق"), templateFileFilter());
    // A cancelled dialog gives an empty path, and nothing is added.
    if (file.isEmpty())
        return;
    {
        // The block limits the busy cursor to the store work and the calendar change; refill runs
        // after it ends.
        ui::BusyCursor busy;
        try {
            m_store->add(m_kindKey, file);
        } catch (const common::Error& error) {
            ui::msg(error.message(), ui::MsgStyle::Ok);
            return;
        }
        // The stamp is Gregorian, and so is the calendar from here on.
        m_session.setCalendarKind(calendar::CalendarKind::Gregorian);
    }
    refill();
}

void TemplatesWindow::deleteTemplate()
{
    if (!users::checkRight(m_session, users::Right::DeleteTemplate, users::Refusal::Delete))
        return;
    // An empty list and a list with no current row each get their own message.
    if (templatesList->count() == 0) {
        ui::msg(QStringLiteral("لا يوجد نموذج ليتم حذفه"), ui::MsgStyle::Ok);
        return;
    }
    QListWidgetItem* current = templatesList->currentItem();
    if (!current) {
        ui::msg(QStringLiteral("حدد النموذج الذي ترغب بحذفه"), ui::MsgStyle::Ok);
        return;
    }
    // The template is found in the store by its stamp under the current kind key, not by the name
    // shown.
    const QString stamp = current->data(kStampRole).toString();
    try {
        // A template already gone from the store is reported without asking the question.
        if (!m_store->contains(m_kindKey, stamp)) {
            ui::msg(QStringLiteral("لم يتم العثور على النموذج"), ui::MsgStyle::Ok);
            return;
        }
        // The name passes through common::isolated, from the bidi header, before it is joined to
        // the right-to-left question. Any answer but Yes leaves without refilling.
        if (ui::msg(QStringLiteral("هل تريد حذف النموذج  :  ") + common::isolated(current->text()),
                ui::MsgStyle::YesNo)
            != ui::MsgAnswer::Yes)
            return;
        // Only the removal runs under the busy cursor; the question above was shown with the
        // normal one.
        ui::BusyCursor busy;
        m_store->remove(m_kindKey, stamp);
    } catch (const common::Error& error) {
        // Also a template another program deleted while the question was
        // shown: told, and the list below shows the templates as they stand.
        ui::msg(error.message(), ui::MsgStyle::Ok);
    }
    // Reached after a removal or after an error, so the list is rebuilt from the store in both
    // cases.
    refill();
}

void TemplatesWindow::previewTemplate()
{
    if (templatesList->count() == 0) {
        ui::msg(QStringLiteral("لا يوجد نموذج ليتم فتحه"), ui::MsgStyle::Ok);
        return;
    }
    QListWidgetItem* current = templatesList->currentItem();
    if (!current) {
        ui::msg(QStringLiteral("حدد النموذج الذي ترغب بفتحه"), ui::MsgStyle::Ok);
        return;
    }
    // The path is rebuilt from the name, extension and stamp kept on the row.
    const QString path = m_store->storedPath({ ui::storedText(current),
        current->data(kExtensionRole).toString(), current->data(kStampRole).toString() });
    // A stored copy deleted outside the program gets this message instead of an error from
    // loading.
    if (!platform::desktop::ordinaryFileExists(path)) {
        ui::msg(
            QStringLiteral("النموذج غير موجود .. ربما تم حذفه من قبل المستخدم"), ui::MsgStyle::Ok);
        return;
    }
    // The stored copy itself is never handed out: the user sees a new
    // document made from it and cannot change the store by saving. A copy
    // replaced by hand past the size a template may have is refused before
    // it is read.
    try {
        // The fill is given no values, so the preview shows the template's text unreplaced.
        const QByteArray shown = platform::docx::TemplateFill::load(path).fill(
            {}, {}, platform::docx::Output::Template);
        const platform::office::ShowResult result
            = platform::office::showDocumentBytes(shown, current->text());
        // A failure to show the document comes back in the result rather than as an exception, and
        // is reported the same way.
        if (!result.ok)
            ui::msg(result.message, ui::MsgStyle::Ok);
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Ok);
    }
}

void TemplatesWindow::openHelp(const QString& fileName)
{
    app::showHelpDocument(m_windows, fileName);
}

void TemplatesWindow::chooseTemplate()
{
    // Without a window waiting for the choice nothing happens.
    if (!m_opener.caller())
        return;
    // With no current row, chosen stays empty, which the receiver takes as no template.
    ChosenTemplate chosen;
    if (QListWidgetItem* current = templatesList->currentItem()) {
        chosen.name = ui::storedText(current);
        chosen.path = m_store->storedPath({ chosen.name, current->data(kExtensionRole).toString(),
            current->data(kStampRole).toString() });
    }
    // The choice is handed over first. The window then only hides and stays loaded for the next
    // opening.
    m_opener.answer(chosen);
    hide();
}

void TemplatesWindow::goBack()
{
    // No answer is sent, so the opener keeps the empty choice openFor already handed it.
    hide();
    m_opener.giveBack();
}

void TemplatesWindow::closeEvent(QCloseEvent* event)
{
    // Control is given back before the base handler, so the opener gets it whichever way the
    // window closes.
    m_opener.giveBack();
    QWidget::closeEvent(event);
    // The close box unloads the window; the next opening loads it again.
    // (When the registry unloads it, it has already let go of it.)
    if (m_windows.find<TemplatesWindow>() == this) {
        // The registry forgets the window before deleteLater, so it never hands out a window about
        // to be deleted.
        m_windows.forget(this);
        deleteLater();
    }
}

} // namespace letters
