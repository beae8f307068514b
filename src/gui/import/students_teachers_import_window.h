#pragma once

#include "ui/window_registry.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Session;
}
namespace platform::sheet {
class Workbook;
}

// Import of students and teachers from the school information system's
// export, and the emptying of either table.
class StudentsTeachersImportWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StudentsTeachersImportWindow(db::Session& session, ui::WindowRegistry& windows, QWidget* parent = nullptr);

    QLabel* Label1[30] = {};
    QLabel* Label2[1] = {}; // full path of the chosen document
    QPushButton* Command5[1] = {}; // document picker
    QLineEdit* Text1[4] = {}; // 0/1 students' sheet and first row, 2/3 teachers'
    QComboBox* Combo1[13] = {}; // column letters
    QPushButton* Command1 = nullptr; // import students
    QPushButton* Command2 = nullptr; // import teachers
    QPushButton* Command3 = nullptr; // delete all students
    QPushButton* Command4 = nullptr; // delete all teachers

    void Command5_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString column(int box) const;
    // Opens the chosen document, runs one import on it and shows `doneText`
    // with the number of rows added; a failure shows its reason instead.
    void importFromDocument(const std::function<int(const platform::sheet::Workbook&)>& import,
        const QString& doneText);
    // Empties one table once the user agrees to `question`.
    void emptyTable(const QString& deleteSql, const QString& question, const QString& doneText);
    db::Session& m_session;
    ui::WindowRegistry& m_windows;
};
