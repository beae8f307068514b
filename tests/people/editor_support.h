#pragma once
// Helpers shared by the editor windows' tests: drive the controls as a user
// would and read back what the grid and the database hold.

#include "core/db/schema.h"
#include "core/db/session.h"
#include "core/users/rights.h"
#include "gui/people/grid_editor.h"
#include "gui/ui/message.h"
#include "gui/ui/screen_fit.h"
#include "support/find_part.h"
#include "support/program_folder.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace testing {

inline void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types text key by key; unlike QTest::keyClicks it also types Arabic letters.
inline void typeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

// The ways a text gets past a box's key filter: the test's column "paste".
inline void addPastTheKeyFilterRows()
{
    QTest::addColumn<bool>("paste");
    QTest::newRow("pasted with Shift+Insert") << true;
    QTest::newRow("set directly") << false;
}

// Puts `text` into an empty box past its key filter: pasted with Shift+Insert
// from the clipboard, or set as any other way (a middle click, a drop) would.
inline void putPastTheKeyFilter(QLineEdit* box, const QString& text, bool paste)
{
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        box->setText(text);
    }
}

// Replaces a box's text by typing, as a user who selects all and types over it.
inline void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeKeys(box, text);
}

inline QString cell(const people::GridEditor* w, int row, int column)
{
    const QAbstractItemModel* model = part<ui::DataGrid>(*w, "rowsGrid")->model();
    return model->index(row, column).data().toString();
}

inline int gridRows(const people::GridEditor* w)
{
    return part<ui::DataGrid>(*w, "rowsGrid")->model()->rowCount();
}

inline QString position(const people::GridEditor* w)
{
    return part<QLabel>(*w, "positionLabel")->text();
}

// The window and its frame fit a 1366×768 screen less a taskbar.
inline void checkFitsScreen(const QWidget* w)
{
    const QSize least
        = w->minimumSizeHint().expandedTo(w->minimumSize()).grownBy(ui::kFrameAllowance);
    QVERIFY2(least.width() <= 1366 && least.height() <= 728,
        qPrintable(QStringLiteral("%1×%2").arg(least.width()).arg(least.height())));
}

// The window, frame included, stands at the centre of the screen's free area.
inline void checkCentred(const QWidget* w)
{
    const QRect framed = ui::framedGeometry(w);
    const QPoint offset = framed.center() - ui::availableArea(w).center();
    QVERIFY2(offset.manhattanLength() <= 1,
        qPrintable(QStringLiteral("%1,%2 %3×%4 on %5×%6")
                       .arg(framed.x())
                       .arg(framed.y())
                       .arg(framed.width())
                       .arg(framed.height())
                       .arg(ui::availableArea(w).width())
                       .arg(ui::availableArea(w).height())));
}

// The browse view shows every row of the grid whole, and the first column at
// the right, as a right-to-left grid reads.
inline void checkRowsInSight(const people::GridEditor* w)
{
    QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
    const ui::DataGrid* grid = part<ui::DataGrid>(*w, "rowsGrid");
    const QRect viewport = grid->viewport()->rect();
    for (int row = 0; row < gridRows(w); ++row) {
        const QRect shown = grid->visualRect(grid->model()->index(row, 0));
        QVERIFY2(shown.top() >= viewport.top() && shown.bottom() <= viewport.bottom(),
            qPrintable(QStringLiteral("row %1").arg(row)));
    }
    if (grid->model()->columnCount() > 1)
        QVERIFY(grid->columnViewportPosition(0) > grid->columnViewportPosition(1));
}

// The entry view shows every box with its caption at its right. `fields`
// names the window's boxes in the order of its setup, the order of their
// captions ("entryLabels_0", …); the window has no caption beyond them, so
// a box added to the window without its field in `fields` fails the check.
inline void checkEntryBoxesLabelled(const people::GridEditor* w, const QStringList& fields)
{
    QVERIFY(part<QWidget>(*w, "entryView")->isVisible());
    QVERIFY2(!w->findChild<QLabel*>(QStringLiteral("entryLabels_%1").arg(fields.size())),
        "the window has more captions than the fields listed");
    for (int i = 0; i < fields.size(); ++i) {
        const QLineEdit* box = part<QLineEdit>(*w, fields.at(i));
        const QLabel* label = partAt<QLabel>(*w, "entryLabels", i);
        QVERIFY2(box->isVisible() && label->isVisible(), qPrintable(box->objectName()));
        QVERIFY2(!label->text().isEmpty(), qPrintable(box->objectName()));
        const int boxCentre = box->mapTo(w, box->rect().center()).x();
        const int labelCentre = label->mapTo(w, label->rect().center()).x();
        QVERIFY2(labelCentre > boxCentre, qPrintable(box->objectName()));
    }
}

// The rows of a query as text, columns joined by '|'.
inline QStringList rowsOf(db::Session& s, const QString& sql, const QVariantList& params = {})
{
    QStringList out;
    for (const auto& row : s.database().query(sql, params).rows) {
        QStringList values;
        for (const auto& v : row)
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Withholds one right from the logged-in administrator.
inline void refuseRight(db::Session& s, const QString& right)
{
    s.database().exec(QStringLiteral("UPDATE users SET %1 = 0").arg(right));
    s.reloadUser();
}

// Withholds `right` and clicks the button named `button`: only the plain
// refusal is shown and the window stays in its browse view.
inline void checkRightRefused(db::Session& s, people::GridEditor* w, const QString& right,
    const QString& button, const QString& refusal)
{
    refuseRight(s, right);
    ui::MessageHook hook;
    QPushButton* command = w->findChild<QPushButton*>(button);
    QVERIFY2(command, qPrintable(button));
    click(command);
    QCOMPARE(hook.texts(), QStringList { refusal });
    QCOMPARE(hook.shown().first().style, ui::MsgStyle::PlainOk);
    QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
}

// The table of the refused-right test of an editor window: its New, Edit and
// Delete commands, each with the right it checks and the refusal it shows.
inline void addEditorRightRows(users::Right add, users::Right edit, users::Right remove)
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("new") << users::rightField(add) << QStringLiteral("newButton")
                         << QStringLiteral("لا تملك صلاحية الإضافة");
    QTest::newRow("edit") << users::rightField(edit) << QStringLiteral("editButton")
                          << QStringLiteral("لا تملك صلاحية التعديل");
    QTest::newRow("delete") << users::rightField(remove) << QStringLiteral("deleteButton")
                            << QStringLiteral("لا تملك صلاحية الحذف");
}

// The table of the test of a row another program deleted meanwhile: the
// window's Save after Edit, or its Delete.
inline void addRowGoneRows(const QString& editGone, const QString& deleteGone)
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("message");
    const QString listShownAgain
        = QStringLiteral("\nلعل مستخدماً آخر حذفه، وستعرض القائمة كما هي الآن.");
    QTest::newRow("edit") << false << editGone + listShownAgain;
    QTest::newRow("delete") << true << deleteGone + listShownAgain;
}

// Another program deletes the window's current row (`deleteMeanwhile`) after
// the window read it: after Edit, while the user types `typed` into the box
// `box`, or before Delete. Save or Delete then shows `message` last, writes
// nothing to `table`, and the browse view shows the rows as they now stand:
// the deleted one gone and a row current.
inline void checkRowGoneMeanwhile(db::Session& s, people::GridEditor* w, const QString& table,
    bool deleting, const std::function<void()>& deleteMeanwhile, const QString& box,
    const QString& typed, const QString& message)
{
    const int rowsBefore = gridRows(w);
    ui::MessageHook hook;
    if (!deleting) {
        click(part<QPushButton>(*w, "editButton"));
        typeInto(part<QLineEdit>(*w, box), typed);
    }
    deleteMeanwhile();
    const QString everyRow = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(table);
    const QStringList stored = rowsOf(s, everyRow);
    click(part<QPushButton>(*w, deleting ? "deleteButton" : "saveButton"));
    // Delete asks first.
    QCOMPARE(hook.shown().size(), deleting ? 2 : 1);
    QCOMPARE(hook.last(), message);
    QCOMPARE(hook.shown().last().style, ui::MsgStyle::Ok);
    QCOMPARE(rowsOf(s, everyRow), stored);
    QVERIFY(part<QWidget>(*w, "browseView")->isVisible());
    QCOMPARE(gridRows(w), rowsBefore - 1);
    QVERIFY(w->rows().absolutePosition().has_value());
    QCOMPARE(position(w), QString::number(*w->rows().absolutePosition()));
}

// One program folder and logged-in session for a whole test executable
// (logging in verifies a password hash, which is slow on purpose); each test
// starts from empty editor tables and a user holding every right.
class EditorFixture
{
public:
    void start()
    {
        folder = std::make_unique<ProgramFolder>();
        session = folder->session();
    }

    void reset()
    {
        session->windows().unloadAll();
        for (const char* table : { "teacher", "student", "student_results", "first_data" })
            session->database().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        QStringList grants;
        for (const auto& right : db::schema::rightFields())
            grants << right + QStringLiteral(" = 1");
        session->database().exec(
            QStringLiteral("UPDATE users SET ") + grants.join(QStringLiteral(", ")));
        session->reloadUser();
    }

    void stop()
    {
        session.reset();
        folder.reset();
    }

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<testing::AppSession> session;
};

} // namespace testing
