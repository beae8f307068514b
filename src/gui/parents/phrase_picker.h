#pragma once

#include "gui/ui/helper_caller.h"

#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace db {
class Session;
}
namespace ui {
class WindowRegistry;
}

namespace parents {

// The ready phrases (the reference list of violations and notes on students),
// offered to the letter window that opened the picker: OK hands the phrases
// chosen, in the order of the list, to that window, which appends them to its
// notes. A letter window unloaded meanwhile gets nothing.
class PhrasePicker : public QWidget
{
    Q_OBJECT
public:
    using Receive = ui::HelperCaller<QStringList>::Receive;

    PhrasePicker(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // What a letter window's phrases button does: fills the picker with the
    // phrases, shows it under its caption and disables `opener` until the
    // picker closes; the phrases chosen go to `receive`.
    static PhrasePicker* openFor(ui::WindowRegistry& windows, QWidget* opener, Receive receive);

    // The window the picker works for, while it waits.
    QWidget* opener() const { return m_opener.caller(); }

    // Replaces the list by the non-empty phrases stored, in the order of
    // their text; the first one becomes the current phrase, unselected.
    void fillPhrases();

public slots:
    // Hands the selected phrases to the opener and gives it back; with
    // nothing selected, says so and stays open.
    void appendSelected();
    void goBack();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidget* phrasesList = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* backButton = nullptr;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    ui::HelperCaller<QStringList> m_opener { this };
};

} // namespace parents
