#pragma once

#include "gui/ui/window_registry.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace db {
class Session;
}

namespace services {

struct FollowUpLayout;

// A four-step wizard that lays out an empty follow-up sheet for teachers (the
// number of sections, font size and paper; a name for each section; the cells
// of each; the class, section and subject) and builds it as a document.
class FollowUpSheetsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FollowUpSheetsWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    static constexpr int kMaxSections = 10;

    enum Step
    {
        LayoutStep,
        NamesStep,
        CellsStep,
        ClassStep
    };

    // Taken when steps 1 and 3 are accepted.
    int sectionCount() const { return m_sectionCount; }
    int totalCells() const { return m_totalCells; }

public Q_SLOTS:
    void acceptLayout();
    void acceptNames();
    void acceptCells();
    void goBack();
    void classPicked();
    void buildSheet();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QStackedWidget* steps = nullptr;

    // Step 1: number of sections, font size, paper.
    QLineEdit* sectionCountBox = nullptr;
    QComboBox* fontSizeBox = nullptr;
    QRadioButton* portraitButton = nullptr;
    QRadioButton* landscapeButton = nullptr;
    QPushButton* layoutNextButton = nullptr;
    QPushButton* layoutBackButton = nullptr; // there is no step before

    // Step 2: one name per section.
    QLabel* sectionNameLabels[kMaxSections] = {};
    QComboBox* sectionNameBoxes[kMaxSections] = {};
    QPushButton* namesNextButton = nullptr;
    QPushButton* namesBackButton = nullptr;

    // Step 3: the cells of each section, labelled with its name.
    QLabel* cellCountLabels[kMaxSections] = {};
    QLineEdit* cellCountBoxes[kMaxSections] = {};
    QPushButton* cellsNextButton = nullptr;
    QPushButton* cellsBackButton = nullptr;

    // Step 4: what the sheet is for, and the command that builds it.
    QComboBox* subjectBox = nullptr;
    QComboBox* classBox = nullptr;
    QComboBox* sectionBox = nullptr;
    QPushButton* buildButton = nullptr;
    QPushButton* classBackButton = nullptr;
    QPushButton* classNextButton = nullptr; // there is no step after

    QWidget* buildLayoutStep();
    QWidget* buildNamesStep();
    QWidget* buildCellsStep();
    QWidget* buildClassStep();
    void fillLists();
    services::FollowUpLayout sheetLayout() const;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;
    int m_sectionCount = 0;
    int m_totalCells = 0;
};

} // namespace services
