/*
 * A student services window: the user picks a class and section, ticks students in a letter panel,
 * fills the fields of one of three letter tabs, and previews or prints one letter per ticked
 * student from a Word template. Class, section and the letter panel are shared by all tabs.
 * Changing class, section or tab unticks everyone and lists the students again, and the ticket tab
 * lists only one nationality. Each letter is filled from the student's row, read again at run
 * time. After a preview that succeeds, or a print where every letter went out, the typed list
 * entries are stored for next time.
 */
#include "gui/services/student_services_window.h"

#include "core/calendar/letter_dates.h"
#include "core/common/error.h"
#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/letters/service_letters.h"
#include "core/people/reference_lists.h"
#include "core/people/students.h"
#include "gui/app/application.h"
#include "gui/calendar/date_picker.h"
#include "gui/db/student_boxes.h"
#include "gui/letters/letter_panel.h"
#include "gui/ui/entry_box.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/ui/stored_items.h"
#include "gui/users/check_right.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace services {

using platform::docx::Replacement;

namespace {

// Shown when calendar::lettersDate cannot read the date box's text; nothing is printed then.
const QString kBadDate = QStringLiteral("التاريخ المحدد غير صحيح، اختر التاريخ من التقويم");
// Handed to the letter run next to the content function, which yields nothing when findStudent no
// longer finds the ticked student's row.
const QString kStudentGone = QStringLiteral("لم تعد بيانات الطالب موجودة في قاعدة البيانات");

// What differs between the three letters besides their fields.
struct LetterKind
{
    // Checked before anything else is read, so a refused user sees no field or date messages.
    users::Right right;
    // A name given to letters::fixedTemplateFile, which chooses the file the run opens.
    QString templateFile;
    // Used only when printing; preview does not use it.
    QString progressCaption;
    // When false the run gets an empty FillPicture instead of the school logo.
    bool logo;
};

// The array is indexed directly by the tab value, so its entries must stay in the order the
// constructor adds the tabs: referral, certificate, ticket.
const LetterKind& letterKind(StudentServicesWindow::Tab tab)
{
    static const LetterKind kinds[] = {
        { users::Right::PrintHealthReferral, letters::kReferralTemplate,
            QStringLiteral("جاري طباعة التحويلات ..."), true },
        { users::Right::PrintEnrolmentCertificate, letters::kCertificateTemplate,
            QStringLiteral("جاري طباعة التعريفات ..."), true },
        { users::Right::PrintReducedFare, letters::kTicketTemplate,
            QStringLiteral("جاري طباعة التخفيضات ..."), false },
    };
    return kinds[tab];
}

// NoInsert keeps typed text out of the list, so the list holds only stored entries while the box
// still accepts free text.
QComboBox* editableList(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(260);
    return box;
}

QComboBox* pickOnlyList(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    ui::makePickOnly(box);
    box->setMinimumWidth(200);
    return box;
}

QPushButton* commandButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setMinimumSize(120, 36);
    return button;
}

// Page heading: 15 point bold, centred, in a fixed blue.
QLabel* titleLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(15);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    return label;
}

// A tab's page: its title, its fields, then preview and print at the foot.
QWidget* tabPage(
    const QString& title, QFormLayout* fields, QPushButton* preview, QPushButton* print)
{
    // The page and its layouts are created without an owner here; the tab widget takes the page
    // over when it is added.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(titleLabel(title));
    layout->addSpacing(12);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->setVerticalSpacing(12);
    layout->addLayout(fields);
    // This stretch pushes the button row to the foot of the page however few fields there are.
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    // The leading stretch packs preview and print together at the far end of the row. Under the
    // window's right-to-left direction that end is the left.
    buttons->addStretch(1);
    buttons->addWidget(preview);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    return page;
}

// The trailing stretch keeps the fixed-width box and its picker button side by side instead of
// spreading them apart.
QHBoxLayout* dateRow(QLineEdit* box, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(button);
    row->addStretch(1);
    return row;
}

} // namespace

StudentServicesWindow::StudentServicesWindow(
    db::Session& session, ui::WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_windows(windows)
{
    setWindowTitle(QStringLiteral("خدمات الطلاب"));
    // Right-to-left also mirrors the main row, so the students panel, which is added first, sits
    // on the right.
    setLayoutDirection(Qt::RightToLeft);

    m_classBox = pickOnlyList(QStringLiteral("classBox"));
    m_sectionBox = pickOnlyList(QStringLiteral("sectionBox"));
    // activated fires only on a user's pick, not on programmatic changes, so the constructor calls
    // showClass itself after filling the classes.
    connect(m_classBox, &QComboBox::activated, this, &StudentServicesWindow::showClass);
    connect(m_sectionBox, &QComboBox::activated, this, &StudentServicesWindow::showSection);

    m_panel = new letters::LetterPanel(windows, this, letters::StudentIds::Shown);

    auto* choice = new QFormLayout;
    choice->addRow(QStringLiteral("الصف"), m_classBox);
    choice->addRow(QStringLiteral("الفصل"), m_sectionBox);
    auto* studentsPanel = new QVBoxLayout;
    studentsPanel->addLayout(choice);
    studentsPanel->addWidget(m_panel, 1);

    // The pages are built here, before anything reads their boxes. The date and list fields are
    // set further down only because these calls have created them by then.
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(buildReferralPage(), QStringLiteral("تحويل للوحدة الصحية"));
    m_tabs->addTab(buildCertificatePage(), QStringLiteral("شهادة تعريف"));
    m_tabs->addTab(buildTicketPage(), QStringLiteral("تذكرة طيران مخفضة للطلاب السعوديين"));
    m_tabs->setCurrentIndex(ReferralTab);
    // Connected after setCurrentIndex. Changes made while the tabs are added or selected therefore
    // do not list students before the class box is filled.
    connect(m_tabs, &QTabWidget::currentChanged, this, &StudentServicesWindow::showTab);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(studentsPanel, 1);
    layout->addWidget(m_tabs, 1);

    // This comes after m_tabs exists, because listStudents reads the current tab.
    if (db::listClasses(m_classBox, m_session.database()))
        showClass();

    // All three tabs start on the same Hijri date for today; the user can change each one
    // separately through its picker.
    const QString today = m_session.hijriToday();
    m_referralDateBox->setText(today);
    m_certificateDateBox->setText(today);
    m_ticketDateBox->setText(today);

    fillReferenceLists();

    resize(1300, 600);
    ui::centreOnScreen(this);
}

QLineEdit* StudentServicesWindow::makeDateBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    // Only the date picker writes a date here.
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(130);
    ui::watchEntryBox(box);
    return box;
}

QPushButton* StudentServicesWindow::makeDateButton(const QString& name, QLineEdit* box)
{
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    button->setFixedWidth(40);
    // The lambda captures the box, so each button's picker writes into its own tab's date box.
    connect(button, &QPushButton::clicked, this, [this, box] {
        calendar::DatePicker::openFor(m_windows, this, calendar::DatePicker::intoBox(box));
    });
    return button;
}

QWidget* StudentServicesWindow::buildReferralPage()
{
    m_bodyTypeBox = pickOnlyList(QStringLiteral("bodyTypeBox"));
    m_bodyTypeBox->addItems(
        { QStringLiteral("وحدة صحية"), QStringLiteral("مستشفى"), QStringLiteral("مركز صحي") });
    // No body type is preselected. currentText stays empty until the user picks one, and
    // fieldsReady refuses that.
    m_bodyTypeBox->setCurrentIndex(-1);
    m_bodyNameBox = editableList(QStringLiteral("bodyNameBox"));
    m_referralDateBox = makeDateBox(QStringLiteral("referralDateBox"));
    m_referralDateButton = makeDateButton(QStringLiteral("referralDateButton"), m_referralDateBox);
    m_referralPreviewButton
        = commandButton(QStringLiteral("referralPreviewButton"), QStringLiteral("معاينة"));
    m_referralPrintButton
        = commandButton(QStringLiteral("referralPrintButton"), QStringLiteral("موافق"));
    connect(m_referralPreviewButton, &QPushButton::clicked, this,
        &StudentServicesWindow::previewReferral);
    connect(
        m_referralPrintButton, &QPushButton::clicked, this, &StudentServicesWindow::printReferrals);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("نوع جهة التحويل"), m_bodyTypeBox);
    fields->addRow(QStringLiteral("اسم جهة التحويل"), m_bodyNameBox);
    fields->addRow(
        QStringLiteral("تاريخ التحويل"), dateRow(m_referralDateBox, m_referralDateButton));
    return tabPage(QStringLiteral("تحويل للوحدة الصحية"), fields, m_referralPreviewButton,
        m_referralPrintButton);
}

QWidget* StudentServicesWindow::buildCertificatePage()
{
    m_addresseeBox = editableList(QStringLiteral("addresseeBox"));
    m_certificateDateBox = makeDateBox(QStringLiteral("certificateDateBox"));
    m_certificateDateButton
        = makeDateButton(QStringLiteral("certificateDateButton"), m_certificateDateBox);
    m_certificatePreviewButton
        = commandButton(QStringLiteral("certificatePreviewButton"), QStringLiteral("معاينة"));
    m_certificatePrintButton
        = commandButton(QStringLiteral("certificatePrintButton"), QStringLiteral("موافق"));
    connect(m_certificatePreviewButton, &QPushButton::clicked, this,
        &StudentServicesWindow::previewCertificate);
    connect(m_certificatePrintButton, &QPushButton::clicked, this,
        &StudentServicesWindow::printCertificates);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("الجهة المقدم لها التعريف"), m_addresseeBox);
    fields->addRow(
        QStringLiteral("تاريخ الشهادة"), dateRow(m_certificateDateBox, m_certificateDateButton));
    return tabPage(QStringLiteral("شهادة تعريف طالب منتظم"), fields, m_certificatePreviewButton,
        m_certificatePrintButton);
}

QWidget* StudentServicesWindow::buildTicketPage()
{
    m_fromCityBox = editableList(QStringLiteral("fromCityBox"));
    m_toCityBox = editableList(QStringLiteral("toCityBox"));
    m_ticketDateBox = makeDateBox(QStringLiteral("ticketDateBox"));
    m_ticketDateButton = makeDateButton(QStringLiteral("ticketDateButton"), m_ticketDateBox);
    m_ticketPreviewButton
        = commandButton(QStringLiteral("ticketPreviewButton"), QStringLiteral("معاينة"));
    m_ticketPrintButton
        = commandButton(QStringLiteral("ticketPrintButton"), QStringLiteral("موافق"));
    connect(
        m_ticketPreviewButton, &QPushButton::clicked, this, &StudentServicesWindow::previewTicket);
    connect(m_ticketPrintButton, &QPushButton::clicked, this, &StudentServicesWindow::printTickets);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("من مدينة"), m_fromCityBox);
    fields->addRow(QStringLiteral("إلى مدينة"), m_toCityBox);
    fields->addRow(QStringLiteral("التاريخ"), dateRow(m_ticketDateBox, m_ticketDateButton));
    return tabPage(
        QStringLiteral("تذكرة طيران مخفضة"), fields, m_ticketPreviewButton, m_ticketPrintButton);
}

void StudentServicesWindow::fillReferenceLists()
{
    // Fills one reference list into several boxes, so the two city boxes share a single query.
    const auto fill = [this](const QString& kind, const QList<QComboBox*>& boxes) {
        // A kind the database cannot list leaves its boxes empty; the others
        // are still filled.
        common::skipOnFailure([&] {
            const QStringList entries = people::referenceEntries(
                m_session.database(), kind, people::EntryOrder::AsEntered);
            for (QComboBox* box : boxes)
                ui::addStoredItems(box, entries);
        });
        // This runs after the fill and also after a failed fill, so every box starts blank and the
        // user must choose or type an entry.
        for (QComboBox* box : boxes)
            box->setCurrentIndex(-1);
    };
    fill(letters::kReferralBodies, { m_bodyNameBox });
    fill(letters::kEnrolmentAddressees, { m_addresseeBox });
    fill(letters::kTravelPlaces, { m_fromCityBox, m_toCityBox });
}

void StudentServicesWindow::showClass()
{
    // Ticks are dropped before the list changes, so no tick carries over to a student of another
    // class.
    m_panel->untickAll();
    // With no section no student is listed.
    if (db::listSections(m_sectionBox, m_session.database(), ui::storedText(m_classBox)))
        showSection();
}

void StudentServicesWindow::showSection()
{
    m_panel->untickAll();
    listStudents();
}

void StudentServicesWindow::showTab(int tab)
{
    // The new index is ignored, because listStudents reads the current tab itself.
    Q_UNUSED(tab);
    m_panel->untickAll();
    listStudents();
}

void StudentServicesWindow::listStudents()
{
    // On the ticket tab only students of letters::kSaudiNationality are listed. The other tabs
    // pass no filter, and every student of the section is listed.
    const std::optional<QString> nationality = m_tabs->currentIndex() == TicketTab
        ? std::optional<QString>(letters::kSaudiNationality)
        : std::nullopt;
    // A query the database refuses lists nobody; the window stays usable.
    QList<people::ListedStudent> students;
    // If the query throws, students stays empty and the panel is cleared rather than left showing
    // the old list.
    common::skipOnFailure([&] {
        students = people::sectionStudents(m_session.database(), ui::storedText(m_classBox),
            ui::storedText(m_sectionBox), nationality);
    });
    m_panel->showStudents(students);
}

bool StudentServicesWindow::fieldsReady(Tab tab)
{
    // Only an empty text is refused: blanks pass and are used as typed.
    const auto refuse = [](QComboBox* box, const QString& message) {
        if (!box->currentText().isEmpty())
            return false;
        ui::msg(message, ui::MsgStyle::Ok);
        box->setFocus();
        return true;
    };
    switch (tab) {
    case ReferralTab:
        return !refuse(m_bodyTypeBox, QStringLiteral("حدد نوع جهة التحويل"))
            && !refuse(m_bodyNameBox, QStringLiteral("حدد اسم جهة التحويل"));
    case CertificateTab:
        return !refuse(m_addresseeBox, QStringLiteral("حدد الجهة المقدم لها التعريف"));
    case TicketTab:
        return !refuse(m_fromCityBox, QStringLiteral("حدد الجهة السفر"))
            && !refuse(m_toCityBox, QStringLiteral("حدد الجهة السفر"));
    }
    // Reached only for a tab value other than the three, which is never ready.
    return false;
}

// Checks run in a fixed order, and any failure ends the call before a letter is made: the user's
// right, then enough ticked students for this command, then the tab's fields, then the date.
void StudentServicesWindow::makeLetters(Tab tab, Mode mode)
{
    const LetterKind& kind = letterKind(tab);
    if (!users::checkRight(m_session, kind.right, users::Refusal::PrintData))
        return;
    const letters::LetterCommand command
        = mode == Mode::Print ? letters::LetterCommand::Print : letters::LetterCommand::Preview;
    if (!m_panel->enoughTicked(command) || !fieldsReady(tab))
        return;

    QLineEdit* dateBox = tab == ReferralTab ? m_referralDateBox
        : tab == CertificateTab             ? m_certificateDateBox
                                            : m_ticketDateBox;
    const std::optional<QString> date = calendar::lettersDate(dateBox->text());
    if (!date) {
        ui::msg(kBadDate, ui::MsgStyle::Ok);
        return;
    }

    // Read once, so every letter of the run uses the same school settings.
    const app::SchoolSettings school = m_session.settings();
    // An entry picked from its list is printed and kept as stored.
    const QString bodyType = m_bodyTypeBox->currentText();
    const QString bodyName = ui::storedText(m_bodyNameBox);
    const QString addressee = ui::storedText(m_addresseeBox);
    const QString fromCity = ui::storedText(m_fromCityBox);
    const QString toCity = ui::storedText(m_toCityBox);
    // The ticked student's row, read again now; nothing when it is gone.
    const letters::LetterContent content
        = [&, tab](const letters::TickedStudent& student) -> std::optional<QList<Replacement>> {
        const auto values = people::findStudent(m_session.database(), student.key);
        if (!values)
            return std::nullopt;
        switch (tab) {
        case ReferralTab:
            return letters::referralReplacements(school, *values, *date, bodyType, bodyName);
        case CertificateTab:
            return letters::certificateReplacements(school, *values, *date, addressee);
        case TicketTab:
            // The ticket case leaves the switch and reaches the return after it. Any tab value
            // other than the first two also gets ticket replacements.
            break;
        }
        return letters::ticketReplacements(school, *values, *date, fromCity, toCity);
    };
    // The school's own version of the fixed template, or the program's own.
    // Either missing or damaged: said plainly, naming it, nothing printed.
    const QString templateFile = letters::fixedTemplateFile(m_session, kind.templateFile);
    // The setup holds, in order: the full template path, the logo or an empty picture, the content
    // function, the message for a vanished student, and the template-missing and template-damaged
    // messages.
    const letters::LetterRunSetup setup { m_session.path(templateFile),
        kind.logo ? letters::schoolLogo(m_session) : platform::docx::FillPicture {}, content,
        kStudentGone, letters::templateMissingMessage(templateFile),
        letters::templateDamagedMessage(templateFile) };

    if (mode == Mode::Preview) {
        // A preview that reports success also stores the entries, just like a complete print.
        if (m_panel->preview(setup))
            rememberEntries(tab);
        return;
    }
    // No outcome, or an outcome that is not ok, leaves the typed entries unstored.
    const std::optional<letters::PrintOutcome> outcome
        = m_panel->print(kind.progressCaption, setup);
    // The typed entries are kept once every letter went to the printer.
    if (outcome && outcome->ok())
        rememberEntries(tab);
}

void StudentServicesWindow::rememberEntries(Tab tab)
{
    // One try wraps the whole switch. If storing the ticket's from-city throws, the to-city is not
    // stored and the error's message is shown instead.
    try {
        switch (tab) {
        case ReferralTab:
            letters::rememberReferenceEntry(
                m_session, letters::kReferralBodies, ui::storedText(m_bodyNameBox));
            break;
        case CertificateTab:
            letters::rememberReferenceEntry(
                m_session, letters::kEnrolmentAddressees, ui::storedText(m_addresseeBox));
            break;
        case TicketTab:
            letters::rememberReferenceEntry(
                m_session, letters::kTravelPlaces, ui::storedText(m_fromCityBox));
            letters::rememberReferenceEntry(
                m_session, letters::kTravelPlaces, ui::storedText(m_toCityBox));
            break;
        }
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Ok);
    }
}

void StudentServicesWindow::closeEvent(QCloseEvent* event)
{
    // The main window is shown again before the close is handed to QWidget.
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace services
