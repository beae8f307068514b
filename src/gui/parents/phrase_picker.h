#pragma once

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
// offered to the letter window that opened the picker: the phrases chosen are
// appended to that window's notes, each on a line of its own. The window to
// write into is looked up by session.caller_kind when the user presses OK, so
// a letter window closed meanwhile is never written into.
class PhrasePicker : public QWidget
{
    Q_OBJECT
public:
    PhrasePicker(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // What a letter window's phrases button does: fills the picker with the
    // phrases, shows it under its caption and disables the opener, which
    // stores `callerKey`.
    static PhrasePicker* openFor(QWidget* opener, const QString& callerKey, db::Session& session,
        ui::WindowRegistry& windows);

    // Replaces the list by the non-empty phrases stored, in the order of
    // their text; the first one becomes the current phrase, unselected.
    void fillPhrases();

    QListWidget* phrasesList = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* backButton = nullptr;

public slots:
    // Appends the selected phrases to the opener's notes and gives the
    // opener back; with nothing selected, says so and stays open.
    void appendSelected();
    void goBack();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace parents
