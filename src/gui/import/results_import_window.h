#pragma once

#include "gui/ui/window_registry.h"

#include "core/import/results_import.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

namespace db {
class Session;
}

namespace imports {

// What an address box holds when the user leaves its datum out of the import:
// the overall grade, or a subject slot.
inline const QString kSwitchedOff = QStringLiteral("NO");

// What the two period results windows share: the period box and its lock,
// the document picker, the deletion of the loaded period and the import
// command around the stage's own cell boxes.
class ResultsImportWindow : public QWidget
{
    Q_OBJECT
public Q_SLOTS:
    void importResults();
    void deletePeriodResults();
    void chooseDocument();

protected:
    ResultsImportWindow(db::Session& session, ui::WindowRegistry& windows, app::SchoolStage stage,
        const QString& caption, const QStringList& periods, const QString& instructions,
        QWidget* parent);

    // Lays the subject and grade boxes the subclass made out two slots to a
    // row, each grade box under `gradeCaption`.
    QGridLayout* resultSlotsGrid(const QString& gradeCaption);
    // Builds the student-cell frame and the result frame from the boxes the
    // subclass made; call once at the end of its constructor.
    void finishLayout(QLayout* studentCells, QLayout* resultCells);
    // Where the notice's cells are, as the boxes say now: a slot is read
    // unless one of its boxes is empty or switched off, the overall grade
    // unless its box is switched off.
    imports::ResultsLayout resultsLayout() const;

    // An editable address box with its list and its text at load.
    static QComboBox* addressBox(const QString& name, const QStringList& list, const QString& text);

    void closeEvent(QCloseEvent* event) override;

    // Made by the subclass, each named for its row and index
    // ("subjectCellBoxes_2").
    // One subject of the notice per slot: the cell of its name and the cell
    // of its grade (or level).
    QVector<QComboBox*> subjectCellBoxes;
    QVector<QComboBox*> gradeCellBoxes;
    // The cells of the student, indexed by imports::ResultsLayout's
    // PrimaryStudentCell or RankedStudentCell as the stage has it.
    QVector<QComboBox*> studentCellBoxes;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;

private:
    QComboBox* periodBox = nullptr;
    QPushButton* deleteButton = nullptr; // deletes the loaded period's results
    QPushButton* chooseDocumentButton = nullptr;
    QLabel* documentPathLabel = nullptr; // full path of the chosen document
    QGroupBox* studentCellsFrame = nullptr;
    QGroupBox* resultCellsFrame = nullptr;
    QPushButton* importButton = nullptr;

    void applyLoadedPeriod();

    // The notice the window reads: the intermediate and the secondary schools
    // share one window, which stands as the intermediate stage.
    app::SchoolStage m_stage;
    // The four steps the window walks the user through, and their notes.
    QLabel* m_periodStepLabel = nullptr;
    QLabel* m_documentStepLabel = nullptr;
    QLabel* m_instructionsLabel = nullptr;
    QLabel* m_cellsStepLabel = nullptr;
    QLabel* m_keepCellsLabel = nullptr;
    QLabel* m_importStepLabel = nullptr;
    QLabel* m_studentsFirstLabel = nullptr;
    QLabel* m_unregisteredLabel = nullptr;
};

} // namespace imports
