#include "gui/services/student_services_window.h"

#include "core/common/error.h"
#include "core/common/skip_on_failure.h"
#include "core/db/session.h"
#include "core/letters/letter_run.h"
#include "core/people/reference_lists.h"
#include "core/people/students.h"
#include "core/services/student_letters.h"
#include "gui/app/application.h"
#include "gui/calendar/date_picker.h"
#include "gui/db/student_boxes.h"
#include "gui/letters/letter_commands.h"
#include "gui/ui/keyboard.h"
#include "gui/ui/message.h"
#include "gui/ui/pick_only.h"
#include "gui/users/check_right.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace services {

using platform::docx::Replacement;

namespace {

const QString kBadDate = QStringLiteral("التاريخ المحدد غير صحيح، اختر التاريخ من التقويم");
const QString kStudentGone = QStringLiteral("لم تعد بيانات الطالب موجودة في قاعدة البيانات");

// What differs between the three letters besides their fields.
struct LetterKind
{
    users::Right right;
    QString templateFile;
    QString progressCaption;
    bool logo;
};

const LetterKind& letterKind(StudentServicesWindow::Tab tab)
{
    static const LetterKind kinds[] = {
        { users::Right::PrintHealthReferral, services::kReferralTemplate,
            QStringLiteral("جاري طباعة التحويلات ..."), true },
        { users::Right::PrintEnrolmentCertificate, services::kCertificateTemplate,
            QStringLiteral("جاري طباعة التعريفات ..."), true },
        { users::Right::PrintReducedFare, services::kTicketTemplate,
            QStringLiteral("جاري طباعة التخفيضات ..."), false },
    };
    return kinds[tab];
}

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
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(titleLabel(title));
    layout->addSpacing(12);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->setVerticalSpacing(12);
    layout->addLayout(fields);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(preview);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    return page;
}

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
    setLayoutDirection(Qt::RightToLeft);

    classBox = pickOnlyList(QStringLiteral("classBox"));
    sectionBox = pickOnlyList(QStringLiteral("sectionBox"));
    connect(classBox, &QComboBox::activated, this, &StudentServicesWindow::showClass);
    connect(sectionBox, &QComboBox::activated, this, &StudentServicesWindow::showSection);

    studentList = new QListWidget;
    studentList->setObjectName(QStringLiteral("studentList"));
    studentList->setUniformItemSizes(true);
    idList = new QListWidget;
    idList->setObjectName(QStringLiteral("idList"));
    idList->setUniformItemSizes(true);
    idList->setFocusPolicy(Qt::NoFocus);
    idList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The ids scroll with the names, row for row.
    connect(studentList->verticalScrollBar(), &QScrollBar::valueChanged,
        idList->verticalScrollBar(), &QScrollBar::setValue);
    connect(studentList, &QListWidget::currentRowChanged, idList,
        [this](int row) { idList->setCurrentRow(row); });
    connect(studentList, &QListWidget::itemChanged, this, &StudentServicesWindow::countTicked);

    selectAllBox = new QCheckBox(QStringLiteral("تحديد الكل"));
    selectAllBox->setObjectName(QStringLiteral("selectAllBox"));
    connect(selectAllBox, &QCheckBox::toggled, this, &StudentServicesWindow::tickAll);
    tickedCountLabel = new QLabel(QStringLiteral("0"));
    tickedCountLabel->setObjectName(QStringLiteral("tickedCountLabel"));
    listedCountLabel = new QLabel(QStringLiteral("0"));
    listedCountLabel->setObjectName(QStringLiteral("listedCountLabel"));

    auto* choice = new QFormLayout;
    choice->addRow(QStringLiteral("الصف"), classBox);
    choice->addRow(QStringLiteral("الفصل"), sectionBox);
    // The ids take the width of their digits; the names, which run to four
    // parts and about 60 letters, take the rest.
    idList->setFixedWidth(idList->fontMetrics().horizontalAdvance(QStringLiteral("000000000000"))
        + 2 * idList->frameWidth() + 12);
    auto* lists = new QHBoxLayout;
    lists->setSpacing(0);
    lists->addWidget(studentList, 1);
    lists->addWidget(idList);
    auto* counts = new QHBoxLayout;
    counts->addWidget(selectAllBox);
    counts->addStretch(1);
    counts->addWidget(tickedCountLabel);
    counts->addWidget(new QLabel(QStringLiteral("من")));
    counts->addWidget(listedCountLabel);
    auto* studentsPanel = new QVBoxLayout;
    studentsPanel->addLayout(choice);
    studentsPanel->addLayout(lists, 1);
    studentsPanel->addLayout(counts);

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(buildReferralPage(), QStringLiteral("تحويل للوحدة الصحية"));
    tabs->addTab(buildCertificatePage(), QStringLiteral("شهادة تعريف"));
    tabs->addTab(buildTicketPage(), QStringLiteral("تذكرة طيران مخفضة للطلاب السعوديين"));
    tabs->setCurrentIndex(ReferralTab);
    connect(tabs, &QTabWidget::currentChanged, this, &StudentServicesWindow::showTab);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(studentsPanel, 1);
    layout->addWidget(tabs, 1);

    if (db::listClasses(classBox, m_session.database()))
        showClass();

    const QString today = m_session.hijriToday();
    referralDateBox->setText(today);
    certificateDateBox->setText(today);
    ticketDateBox->setText(today);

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
    box->installEventFilter(this);
    return box;
}

QPushButton* StudentServicesWindow::makeDateButton(const QString& name, QLineEdit* box)
{
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    button->setFixedWidth(40);
    connect(button, &QPushButton::clicked, this, [this, box] {
        calendar::DatePicker::openFor(m_windows, this, calendar::DatePicker::intoBox(box));
    });
    return button;
}

QWidget* StudentServicesWindow::buildReferralPage()
{
    bodyTypeBox = pickOnlyList(QStringLiteral("bodyTypeBox"));
    bodyTypeBox->addItems(
        { QStringLiteral("وحدة صحية"), QStringLiteral("مستشفى"), QStringLiteral("مركز صحي") });
    bodyTypeBox->setCurrentIndex(-1);
    bodyNameBox = editableList(QStringLiteral("bodyNameBox"));
    referralDateBox = makeDateBox(QStringLiteral("referralDateBox"));
    referralDateButton = makeDateButton(QStringLiteral("referralDateButton"), referralDateBox);
    referralPreviewButton
        = commandButton(QStringLiteral("referralPreviewButton"), QStringLiteral("معاينة"));
    referralPrintButton
        = commandButton(QStringLiteral("referralPrintButton"), QStringLiteral("موافق"));
    connect(referralPreviewButton, &QPushButton::clicked, this,
        &StudentServicesWindow::previewReferral);
    connect(
        referralPrintButton, &QPushButton::clicked, this, &StudentServicesWindow::printReferrals);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("نوع جهة التحويل"), bodyTypeBox);
    fields->addRow(QStringLiteral("اسم جهة التحويل"), bodyNameBox);
    fields->addRow(QStringLiteral("تاريخ التحويل"), dateRow(referralDateBox, referralDateButton));
    return tabPage(
        QStringLiteral("تحويل للوحدة الصحية"), fields, referralPreviewButton, referralPrintButton);
}

QWidget* StudentServicesWindow::buildCertificatePage()
{
    addresseeBox = editableList(QStringLiteral("addresseeBox"));
    certificateDateBox = makeDateBox(QStringLiteral("certificateDateBox"));
    certificateDateButton
        = makeDateButton(QStringLiteral("certificateDateButton"), certificateDateBox);
    certificatePreviewButton
        = commandButton(QStringLiteral("certificatePreviewButton"), QStringLiteral("معاينة"));
    certificatePrintButton
        = commandButton(QStringLiteral("certificatePrintButton"), QStringLiteral("موافق"));
    connect(certificatePreviewButton, &QPushButton::clicked, this,
        &StudentServicesWindow::previewCertificate);
    connect(certificatePrintButton, &QPushButton::clicked, this,
        &StudentServicesWindow::printCertificates);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("الجهة المقدم لها التعريف"), addresseeBox);
    fields->addRow(
        QStringLiteral("تاريخ الشهادة"), dateRow(certificateDateBox, certificateDateButton));
    return tabPage(QStringLiteral("شهادة تعريف طالب منتظم"), fields, certificatePreviewButton,
        certificatePrintButton);
}

QWidget* StudentServicesWindow::buildTicketPage()
{
    fromCityBox = editableList(QStringLiteral("fromCityBox"));
    toCityBox = editableList(QStringLiteral("toCityBox"));
    ticketDateBox = makeDateBox(QStringLiteral("ticketDateBox"));
    ticketDateButton = makeDateButton(QStringLiteral("ticketDateButton"), ticketDateBox);
    ticketPreviewButton
        = commandButton(QStringLiteral("ticketPreviewButton"), QStringLiteral("معاينة"));
    ticketPrintButton = commandButton(QStringLiteral("ticketPrintButton"), QStringLiteral("موافق"));
    connect(
        ticketPreviewButton, &QPushButton::clicked, this, &StudentServicesWindow::previewTicket);
    connect(ticketPrintButton, &QPushButton::clicked, this, &StudentServicesWindow::printTickets);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("من مدينة"), fromCityBox);
    fields->addRow(QStringLiteral("إلى مدينة"), toCityBox);
    fields->addRow(QStringLiteral("التاريخ"), dateRow(ticketDateBox, ticketDateButton));
    return tabPage(
        QStringLiteral("تذكرة طيران مخفضة"), fields, ticketPreviewButton, ticketPrintButton);
}

void StudentServicesWindow::fillReferenceLists()
{
    const auto fill = [this](const QString& kind, const QList<QComboBox*>& boxes) {
        // A kind the database cannot list leaves its boxes empty; the others
        // are still filled.
        common::skipOnFailure([&] {
            const QStringList entries = people::referenceEntries(
                m_session.database(), kind, people::EntryOrder::AsEntered);
            for (QComboBox* box : boxes)
                box->addItems(entries);
        });
        for (QComboBox* box : boxes)
            box->setCurrentIndex(-1);
    };
    fill(services::kReferralBodies, { bodyNameBox });
    fill(services::kEnrolmentAddressees, { addresseeBox });
    fill(services::kTravelPlaces, { fromCityBox, toCityBox });
}

void StudentServicesWindow::showClass()
{
    selectAllBox->setChecked(false);
    tickedCountLabel->setText(QStringLiteral("0"));
    // With no section no student is listed.
    if (db::listSections(sectionBox, m_session.database(), classBox->currentText()))
        showSection();
}

void StudentServicesWindow::showSection()
{
    selectAllBox->setChecked(false);
    tickedCountLabel->setText(QStringLiteral("0"));
    listStudents();
}

void StudentServicesWindow::showTab(int tab)
{
    Q_UNUSED(tab);
    selectAllBox->setChecked(false);
    tickedCountLabel->setText(QStringLiteral("0"));
    listStudents();
}

void StudentServicesWindow::clearStudents()
{
    studentList->clear();
    idList->clear();
}

void StudentServicesWindow::listStudents()
{
    clearStudents();
    const int rowHeight = fontMetrics().height() + 8;
    const std::optional<QString> nationality = tabs->currentIndex() == TicketTab
        ? std::optional<QString>(services::kSaudiNationality)
        : std::nullopt;
    // A query the database refuses lists nobody; the window stays usable.
    common::skipOnFailure([&] {
        const QList<people::ListedStudent> students = people::sectionStudents(
            m_session.database(), classBox->currentText(), sectionBox->currentText(), nationality);
        const QSignalBlocker blocker(studentList);
        for (const people::ListedStudent& student : students) {
            // The letter finds the student's row again by the id kept in the item.
            letters::addTickItem(studentList, student.name, student.id)
                ->setSizeHint(QSize(0, rowHeight));
            auto* idItem = new QListWidgetItem(student.id);
            idItem->setSizeHint(QSize(0, rowHeight));
            idList->addItem(idItem);
        }
    });
    listedCountLabel->setText(QString::number(studentList->count()));
}

void StudentServicesWindow::tickAll(bool ticked)
{
    letters::tickAll(studentList, ticked);
    countTicked();
}

void StudentServicesWindow::countTicked()
{
    tickedCountLabel->setText(QString::number(letters::tickedStudents(studentList).size()));
}

bool StudentServicesWindow::fieldsReady(Tab tab)
{
    // Only an empty text is refused: blanks pass and are used as typed.
    const auto refuse = [](QComboBox* box, const QString& message) {
        if (!box->currentText().isEmpty())
            return false;
        ui::msg(message, ui::MsgStyle::Info);
        box->setFocus();
        return true;
    };
    switch (tab) {
    case ReferralTab:
        return !refuse(bodyTypeBox, QStringLiteral("حدد نوع جهة التحويل"))
            && !refuse(bodyNameBox, QStringLiteral("حدد اسم جهة التحويل"));
    case CertificateTab:
        return !refuse(addresseeBox, QStringLiteral("حدد الجهة المقدم لها التعريف"));
    case TicketTab:
        return !refuse(fromCityBox, QStringLiteral("حدد الجهة السفر"))
            && !refuse(toCityBox, QStringLiteral("حدد الجهة السفر"));
    }
    return false;
}

void StudentServicesWindow::makeLetters(Tab tab, Mode mode)
{
    const LetterKind& kind = letterKind(tab);
    if (!users::checkRight(m_session, kind.right, users::Refusal::PrintData))
        return;
    const letters::LetterCommand command
        = mode == Mode::Print ? letters::LetterCommand::Print : letters::LetterCommand::Preview;
    const QList<letters::TickedStudent> ticked = letters::tickedStudents(studentList);
    if (!letters::enoughTicked(command, ticked.size()) || !fieldsReady(tab))
        return;

    QLineEdit* dateBox = tab == ReferralTab ? referralDateBox
        : tab == CertificateTab             ? certificateDateBox
                                            : ticketDateBox;
    const std::optional<QString> date = letters::lettersDate(dateBox->text());
    if (!date) {
        ui::msg(kBadDate, ui::MsgStyle::Info);
        return;
    }

    const services::ServiceSchool school = services::serviceSchool(m_session);
    const QString bodyType = bodyTypeBox->currentText();
    const QString bodyName = bodyNameBox->currentText();
    const QString addressee = addresseeBox->currentText();
    const QString fromCity = fromCityBox->currentText();
    const QString toCity = toCityBox->currentText();
    // The ticked student's row, read again now; nothing when it is gone.
    const letters::LetterContent content
        = [&, tab](const letters::TickedStudent& student) -> std::optional<QList<Replacement>> {
        const auto values = services::findServiceStudent(m_session, student.key);
        if (!values)
            return std::nullopt;
        switch (tab) {
        case ReferralTab:
            return services::referralReplacements(school, *values, *date, bodyType, bodyName);
        case CertificateTab:
            return services::certificateReplacements(school, *values, *date, addressee);
        case TicketTab:
            break;
        }
        return services::ticketReplacements(school, *values, *date, fromCity, toCity);
    };
    // The fixed template missing or damaged: said plainly, nothing printed.
    const letters::LetterJobSetup setup { m_session.path(kind.templateFile),
        kind.logo ? letters::schoolLogo(m_session) : platform::docx::FillPicture {}, content,
        kStudentGone, services::templateMissingMessage(kind.templateFile),
        services::templateDamagedMessage(kind.templateFile) };

    if (mode == Mode::Preview) {
        if (letters::previewLetter(setup, ticked.first()))
            rememberEntries(tab);
        return;
    }
    const std::optional<letters::PrintOutcome> outcome = letters::printLetters(
        m_windows, this, kind.progressCaption, setup, ticked, studentList->count());
    // The typed entries are kept once every letter went to the printer.
    if (outcome && outcome->ok())
        rememberEntries(tab);
}

void StudentServicesWindow::rememberEntries(Tab tab)
{
    try {
        switch (tab) {
        case ReferralTab:
            services::rememberReferenceEntry(
                m_session, services::kReferralBodies, bodyNameBox->currentText());
            break;
        case CertificateTab:
            services::rememberReferenceEntry(
                m_session, services::kEnrolmentAddressees, addresseeBox->currentText());
            break;
        case TicketTab:
            services::rememberReferenceEntry(
                m_session, services::kTravelPlaces, fromCityBox->currentText());
            services::rememberReferenceEntry(
                m_session, services::kTravelPlaces, toCityBox->currentText());
            break;
        }
    } catch (const common::Error& error) {
        ui::msg(error.message(), ui::MsgStyle::Info);
    }
}

bool StudentServicesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit* box : { referralDateBox, certificateDateBox, ticketDateBox }) {
            if (watched != box)
                continue;
            ui::switchKeyboardLayout(QStringLiteral("a"));
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StudentServicesWindow::closeEvent(QCloseEvent* event)
{
    app::showMainWindow(m_windows);
    QWidget::closeEvent(event);
}

} // namespace services
