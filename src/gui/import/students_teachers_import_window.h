#pragma once

#include "core/common/progress.h"
#include "gui/ui/window_registry.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Database;
class Session;
}
namespace platform::sheet {
class Workbook;
}

namespace imports {

// Import of students and teachers from the school information system's
// export, and the emptying of either table.
class StudentsTeachersImportWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StudentsTeachersImportWindow(
        db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    // The column letter boxes, one per datum read.
    enum Column
    {
        StudentIdColumn,
        StudentFirstNameColumn,
        StudentFatherNameColumn,
        StudentGrandfatherNameColumn,
        StudentFamilyNameColumn,
        StudentNationalityColumn,
        StudentClassColumn,
        StudentSectionColumn,
        TeacherIdColumn,
        TeacherFirstNameColumn,
        TeacherFatherNameColumn,
        TeacherGrandfatherNameColumn,
        TeacherFamilyNameColumn,
        ColumnCount
    };

public Q_SLOTS:
    void chooseDocument();
    void importStudents();
    void importTeachers();
    void deleteStudents();
    void deleteTeachers();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* chooseDocumentButton = nullptr;
    QLabel* documentPathLabel = nullptr; // full path of the chosen document
    // Sheet numbers and first rows, from 1, as the user types them.
    QLineEdit* studentsSheetBox = nullptr;
    QLineEdit* studentsFirstRowBox = nullptr;
    QLineEdit* teachersSheetBox = nullptr;
    QLineEdit* teachersFirstRowBox = nullptr;
    QComboBox* columnBoxes[ColumnCount] = {}; // named "columnBox_<column>"
    QPushButton* importStudentsButton = nullptr;
    QPushButton* importTeachersButton = nullptr;
    QPushButton* deleteStudentsButton = nullptr;
    QPushButton* deleteTeachersButton = nullptr;

    QString column(Column box) const;
    // Opens the chosen document, runs one import on it and shows `doneText`
    // with the number of rows added; a failure shows its reason instead.
    void importFromDocument(const QString& caption,
        const std::function<int(const platform::sheet::Workbook&, const common::Progress&)>& import,
        const QString& doneText);
    // Empties one table with `deleteAll` once the user agrees to `question`.
    void emptyTable(const std::function<void(db::Database&)>& deleteAll, const QString& question,
        const QString& doneText);
    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};

} // namespace imports
