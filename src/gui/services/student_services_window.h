#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace db {
class Session;
}

namespace services {

// The student services: for ticked students of a class and section, health
// referrals, certificates of enrolment and requests for reduced air fares,
// each on its own tab, previewed one at a time or printed.
class StudentServicesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StudentServicesWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    enum Tab
    {
        ReferralTab,
        CertificateTab,
        TicketTab
    };

    QComboBox* classBox = nullptr;
    QComboBox* sectionBox = nullptr;
    QListWidget* studentList = nullptr; // names, each with a tick box; the id in Qt::UserRole
    QListWidget* idList = nullptr; // at each row, the id of the name beside it, for the eye
    QCheckBox* selectAllBox = nullptr;
    QLabel* tickedCountLabel = nullptr;
    QLabel* listedCountLabel = nullptr;

    QTabWidget* tabs = nullptr;

    // Health referral.
    QComboBox* bodyTypeBox = nullptr;
    QComboBox* bodyNameBox = nullptr;
    QLineEdit* referralDateBox = nullptr;
    QPushButton* referralDateButton = nullptr;
    QPushButton* referralPreviewButton = nullptr;
    QPushButton* referralPrintButton = nullptr;

    // Certificate of enrolment.
    QComboBox* addresseeBox = nullptr;
    QLineEdit* certificateDateBox = nullptr;
    QPushButton* certificateDateButton = nullptr;
    QPushButton* certificatePreviewButton = nullptr;
    QPushButton* certificatePrintButton = nullptr;

    // Reduced-fare request, for Saudi students only.
    QComboBox* fromCityBox = nullptr;
    QComboBox* toCityBox = nullptr;
    QLineEdit* ticketDateBox = nullptr;
    QPushButton* ticketDateButton = nullptr;
    QPushButton* ticketPreviewButton = nullptr;
    QPushButton* ticketPrintButton = nullptr;

    enum class Mode
    {
        Preview,
        Print
    };

public Q_SLOTS:
    void showClass();
    void showSection();
    void showTab(int tab);
    void tickAll(bool ticked);
    void printReferrals() { makeLetters(ReferralTab, Mode::Print); }
    void previewReferral() { makeLetters(ReferralTab, Mode::Preview); }
    void printCertificates() { makeLetters(CertificateTab, Mode::Print); }
    void previewCertificate() { makeLetters(CertificateTab, Mode::Preview); }
    void printTickets() { makeLetters(TicketTab, Mode::Print); }
    void previewTicket() { makeLetters(TicketTab, Mode::Preview); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildReferralPage();
    QWidget* buildCertificatePage();
    QWidget* buildTicketPage();
    QLineEdit* makeDateBox(const QString& name);
    QPushButton* makeDateButton(const QString& name, QLineEdit* box);
    void fillReferenceLists();
    void listStudents();
    void clearStudents();
    void countTicked();
    bool fieldsReady(Tab tab);
    void makeLetters(Tab tab, Mode mode);
    void rememberEntries(Tab tab);

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace services
