#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace db {
class Session;
}
namespace ui {
class WindowRegistry;
}

namespace letters {

class TemplateStore;

// The templates of one kind of letter: added from a file, deleted, previewed,
// and chosen into the letter window that opened this one. The opener's key
// (session.caller_kind) is the kind: "خطاب شكر", "إشعار تأخر",
// "مخاطبات أولياء الأمور" or "استدعاءات أولياء الأمور". The opener, a
// TemplateReceiver registered with that key, is disabled while this window is
// open and enabled again by a choice, by the back button and by closing.
class TemplatesWindow : public QWidget
{
    Q_OBJECT
public:
    TemplatesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~TemplatesWindow() override;

    // What a letter window's template button does: checks the right to
    // choose a template, opens this window afresh on `callerKey`, disables
    // the opener and empties its chosen template. Null on a refusal.
    static TemplatesWindow* openFor(QWidget* opener, const QString& callerKey, db::Session& session,
        ui::WindowRegistry& windows);

    // The four keys, in the order the window tests them.
    static const QStringList& openerKeys();

    QLabel* titleLabel = nullptr;
    QListWidget* templatesList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* designHelpButton = nullptr;
    QPushButton* placeholdersHelpButton = nullptr;
    QPushButton* chooseButton = nullptr;
    QPushButton* backButton = nullptr;

public slots:
    // Lists the templates of the kind, the newest one selected.
    void refill();
    void addTemplate();
    void deleteTemplate();
    void previewTemplate();
    void chooseTemplate();
    void goBack();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool isOpenerKey() const;
    void releaseOpener();
    void openHelp(const QString& fileName);

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    std::unique_ptr<TemplateStore> m_store;
    bool m_released = false;
};

} // namespace letters
