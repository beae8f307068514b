#pragma once

#include "core/letters/template_kind.h"
#include "gui/ui/helper_caller.h"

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

// A template chosen for a letter window: its name and the full path of its
// stored copy. Both are empty when none is chosen.
struct ChosenTemplate
{
    QString name;
    QString path;
};

// The templates of one kind of letter: added from a file, deleted, previewed,
// and chosen for the letter window that opened this one, which lists and
// stores the templates of its own kind. The opener is disabled while this
// window is open and enabled again by a choice, by the back button and by
// closing; a choice is handed to it.
class TemplatesWindow : public QWidget
{
    Q_OBJECT
public:
    using Receive = ui::HelperCaller<ChosenTemplate>::Receive;

    TemplatesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);
    ~TemplatesWindow() override;

    // What a letter window's template button does: checks the right to
    // choose a template, opens this window afresh on the templates of
    // `kind`, disables `opener` and hands it an empty choice at once, so
    // that closing this window without a choice leaves it without a
    // template. A choice goes to `receive`. Null on a refusal.
    static TemplatesWindow* openFor(
        ui::WindowRegistry& windows, QWidget* opener, TemplateKind kind, Receive receive);

    // Lists and stores the templates of `kind` from now on, under its title.
    void showKind(TemplateKind kind);
    // The window it works for, while it waits.
    QWidget* opener() const { return m_opener.caller(); }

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
    QLabel* titleLabel = nullptr;
    QListWidget* templatesList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* designHelpButton = nullptr;
    QPushButton* placeholdersHelpButton = nullptr;
    QPushButton* chooseButton = nullptr;
    QPushButton* backButton = nullptr;

    void openHelp(const QString& fileName);

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    std::unique_ptr<TemplateStore> m_store;
    // The stored key of the kind listed; empty until a kind is given.
    QString m_kindKey;
    ui::HelperCaller<ChosenTemplate> m_opener { this };
};

} // namespace letters
