#pragma once

#include "core/letters/letter_run.h"
#include "core/letters/student_letters.h"
#include "core/letters/template_kind.h"
#include "gui/ui/window_registry.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace db {
class Session;
}

namespace letters {

class LetterPanel;
class TemplateChoice;

// The letters for the students an analysis window listed: the user ticks
// students, may set the letters' date, chooses a template of the window's
// kind, and previews the letter of one ticked student or prints the letters
// of all of them. The notices of academic delay and the letters of thanks are
// this window in two configurations (NoticesWindow, ThanksLettersWindow).
//
// The analysis window hands its result over (handOver) and stays disabled while
// this window is open, so what the letters say is what it shows; closing this
// window, however it happens, enables it again.
class StudentLettersWindow : public QWidget
{
    Q_OBJECT
public:
    struct Configuration
    {
        StudentLetterKind kind;
        QString caption;
        TemplateKind templateKind; // the templates the templates window lists
        QString progressCaption;
    };
    static const Configuration& configuration(StudentLetterKind kind);

    ~StudentLettersWindow() override;

    // What an analysis window's hand-off does once its right and its result
    // are checked: opens W afresh listing the result's students, disables
    // `analysisWindow` until W closes and keeps `stage` for its letters.
    // Handed no stage, the window lists the students but makes no letter and
    // leaves the analysis window as it finds it on closing.
    template <typename W>
    static W* handOver(ui::WindowRegistry& windows, QWidget* analysisWindow,
        std::optional<app::SchoolStage> stage, const analysis::ResultTable& students)
    {
        W* window = windows.load<W>();
        if (window)
            receiveStudents(window, analysisWindow, stage, students);
        return window;
    }

    StudentLetterKind kind() const { return m_config.kind; }
    // The stage of the analysis window that handed the students over.
    std::optional<app::SchoolStage> analysisStage() const { return m_analysisStage; }
    QString templatePath() const;

    // The template chosen in the templates window; an empty path means none.
    void receiveTemplate(const QString& name, const QString& path);

public slots:
    void pickDate();
    void previewLetter();
    void printLetters();

protected:
    StudentLettersWindow(
        StudentLetterKind kind, db::Session& session, ui::WindowRegistry& windows, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;
    // Lets the registry go of this window when it closes itself; false when
    // the registry already did.
    virtual bool forgetSelf() = 0;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;

private:
    // Lists the result's students in the freshly loaded `window` and shows it.
    static void receiveStudents(StudentLettersWindow* window, QWidget* analysisWindow,
        std::optional<app::SchoolStage> stage, const analysis::ResultTable& students);
    // The date printed on the letters, or nothing after a message.
    std::optional<QString> letterDate() const;
    // How the letters of this run are filled: from the handed result's rows.
    LetterRunSetup jobSetup(app::SchoolStage stage, const QString& date) const;
    void releaseAnalysisWindow();

    const Configuration& m_config;
    LetterPanel* m_panel = nullptr;
    TemplateChoice* m_template = nullptr;
    QLineEdit* m_letterDateBox = nullptr;
    QPushButton* m_dateButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_printButton = nullptr;
    analysis::ResultTable m_students;
    QPointer<QWidget> m_analysisWindow;
    std::optional<app::SchoolStage> m_analysisStage;
};

// "إشعار تأخر دراسي": notices of academic delay for the weak students.
class NoticesWindow final : public StudentLettersWindow
{
    Q_OBJECT
public:
    NoticesWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

protected:
    bool forgetSelf() override;
};

// "خطابات و شهادات شكر": letters and certificates of thanks for ranked or
// outstanding students.
class ThanksLettersWindow final : public StudentLettersWindow
{
    Q_OBJECT
public:
    ThanksLettersWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

protected:
    bool forgetSelf() override;
};

} // namespace letters
