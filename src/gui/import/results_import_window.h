#pragma once

#include "ui/window_registry.h"

#include "import/results_import.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace db {
class Session;
}

// What the two period results windows share: the period box and its lock,
// the document picker, the deletion of the loaded period and the import
// command around the stage's own cell boxes.
class ResultsImportWindow : public QWidget
{
    Q_OBJECT
public:
    QLabel* Label1[26] = {};
    QComboBox* Combo4[1] = {}; // the period box
    QPushButton* Command2 = nullptr; // delete the previous period
    QPushButton* Command5[1] = {}; // document picker
    QLabel* Label2[1] = {}; // full path of the chosen document
    QGroupBox* Frame1 = nullptr; // result cells
    QGroupBox* Frame2 = nullptr; // student cells
    QPushButton* Command1 = nullptr; // import
    QVector<QComboBox*> Combo1; // subject cell of each slot
    QVector<QComboBox*> Combo2; // grade (level) cell of each slot
    QVector<QComboBox*> Combo3; // student cells
    // The window's own bar, used when the program has no progress window.

    void Command1_Click();
    void Command2_Click();
    void Command5_Click();

protected:
    ResultsImportWindow(db::Session& session, ui::WindowRegistry& windows,
        imports::ResultsLayout::Stage stage,
        const QString& caption, const QStringList& periods, const QString& instructions,
        QWidget* parent);

    // Lays the subject and grade boxes the subclass made (Combo1, Combo2) out
    // two slots to a row, each grade box under `gradeCaption`.
    QGridLayout* resultSlotsGrid(const QString& gradeCaption);
    // Builds the student-cell frame and the result frame from the boxes the
    // subclass made; call once at the end of its constructor.
    void finishLayout(QLayout* studentCells, QLayout* resultCells);
    // Where the notice's cells are, as the boxes say now.
    imports::ResultsLayout resultsLayout() const;

    // An editable address box with its list and its text at load.
    static QComboBox* addressBox(const QString& name, const QStringList& list, const QString& text);

    void closeEvent(QCloseEvent* event) override;

    db::Session& m_session;
    ui::WindowRegistry& m_windows;

private:
    void applyLoadedPeriod();

    imports::ResultsLayout::Stage m_stage;
};
