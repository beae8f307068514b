#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace db {
class Session;
}
namespace letters {
class LetterPanel;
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

    enum class Mode
    {
        Preview,
        Print
    };

public Q_SLOTS:
    void showClass();
    void showSection();
    void showTab(int tab);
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
    bool fieldsReady(Tab tab);
    void makeLetters(Tab tab, Mode mode);
    void rememberEntries(Tab tab);

    db::Session& m_session;
    ui::WindowRegistry& m_windows;

    QComboBox* m_classBox = nullptr;
    QComboBox* m_sectionBox = nullptr;
    // The students with their ticks, each with its id beside it for the eye.
    letters::LetterPanel* m_panel = nullptr;

    QTabWidget* m_tabs = nullptr;

    // Health referral.
    QComboBox* m_bodyTypeBox = nullptr;
    QComboBox* m_bodyNameBox = nullptr;
    QLineEdit* m_referralDateBox = nullptr;
    QPushButton* m_referralDateButton = nullptr;
    QPushButton* m_referralPreviewButton = nullptr;
    QPushButton* m_referralPrintButton = nullptr;

    // Certificate of enrolment.
    QComboBox* m_addresseeBox = nullptr;
    QLineEdit* m_certificateDateBox = nullptr;
    QPushButton* m_certificateDateButton = nullptr;
    QPushButton* m_certificatePreviewButton = nullptr;
    QPushButton* m_certificatePrintButton = nullptr;

    // Reduced-fare request, for Saudi students only.
    QComboBox* m_fromCityBox = nullptr;
    QComboBox* m_toCityBox = nullptr;
    QLineEdit* m_ticketDateBox = nullptr;
    QPushButton* m_ticketDateButton = nullptr;
    QPushButton* m_ticketPreviewButton = nullptr;
    QPushButton* m_ticketPrintButton = nullptr;
};

} // namespace services
