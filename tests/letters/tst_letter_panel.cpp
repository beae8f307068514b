// The part the letter windows share: the students listed with their ticks,
// "تحديد الكل" and the counts under them, the ticked students handed to the
// letters in list order with the key that finds each again, and the number
// of ticks a preview and a print ask for.

#include "core/people/students.h"
#include "gui/letters/letter_panel.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/program_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using letters::LetterCommand;
using letters::LetterPanel;
using testing::part;

namespace {

// Four students, two of them both named سعد with different ids (1001 and 1003), so a test can tell
// rows apart only by their key.
const QList<people::ListedStudent> kStudents = { { QStringLiteral("سعد"), QStringLiteral("1001") },
    { QStringLiteral("فهد"), QStringLiteral("1002") },
    { QStringLiteral("سعد"), QStringLiteral("1003") },
    { QStringLiteral("نورة"), QStringLiteral("1004") } };

} // namespace

// Each test gets a fresh program folder, session and host window. The panel is built on that
// window, and its widgets are found again among the window's children by object name.
class TestLetterPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tickedStudentsComeInListOrderWithTheirKeys_data();
    void tickedStudentsComeInListOrderWithTheirKeys();
    void tickAllAndUntickAll();
    void aNewListStartsUnticked();
    void commandsAskForTheirTicks_data();
    void commandsAskForTheirTicks();

private:
    // Passing true gives StudentIds::Shown, which adds the "idList" column beside the names.
    // Passing false leaves that column out, as tickedStudentsComeInListOrderWithTheirKeys checks.
    LetterPanel* makePanel(bool withKeys);
    void tick(const QList<int>& rows);

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    std::unique_ptr<QWidget> m_window;
    LetterPanel* m_panel = nullptr;
};

void TestLetterPanel::init()
{
    m_folder = std::make_unique<testing::ProgramFolder>();
    m_session = m_folder->session();
    m_window = std::make_unique<QWidget>();
}

void TestLetterPanel::cleanup()
{
    // Resets run in the reverse order of init, so the window and the panel on it go before the
    // session whose windows the panel was given, and the session goes before the folder it came
    // from.
    m_window.reset();
    m_session.reset();
    m_folder.reset();
}

LetterPanel* TestLetterPanel::makePanel(bool withKeys)
{
    m_panel = new LetterPanel(m_session->windows(), m_window.get(),
        withKeys ? letters::StudentIds::Shown : letters::StudentIds::Hidden);
    return m_panel;
}

// Ticks by setting each item's check state directly rather than by mouse. The counts still update,
// which shows the panel follows item changes and not only clicks. Every row must exist in the list
// now shown.
void TestLetterPanel::tick(const QList<int>& rows)
{
    auto* list = part<QListWidget>(*m_window, "studentList");
    for (int row : rows)
        list->item(row)->setCheckState(Qt::Checked);
}

void TestLetterPanel::tickedStudentsComeInListOrderWithTheirKeys_data()
{
    QTest::addColumn<bool>("withKeys");
    QTest::addColumn<QList<int>>("ticked"); // in the order they are ticked
    QTest::addColumn<QStringList>("handed"); // "row name key", in list order
    QTest::newRow("none") << false << QList<int>() << QStringList();
    // Row 2 is ticked before row 0, yet they are handed back as row 0 then row 2. This shows the
    // order is the list's, and the keys 1001 and 1003 tell the two سعد apart.
    QTest::newRow("two of one name, ticked last first")
        << false << QList<int> { 2, 0 } << QStringList { "0 سعد 1001", "2 سعد 1003" };
    QTest::newRow("with the keys shown")
        << true << QList<int> { 3, 1 } << QStringList { "1 فهد 1002", "3 نورة 1004" };
}

void TestLetterPanel::tickedStudentsComeInListOrderWithTheirKeys()
{
    QFETCH(bool, withKeys);
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, handed);
    makePanel(withKeys)->showStudents(kStudents);
    tick(ticked);
    QStringList said;
    for (const letters::TickedStudent& student : m_panel->ticked())
        said << QStringLiteral("%1 %2 %3").arg(student.listRow).arg(student.name, student.key);
    QCOMPARE(said, handed);
    QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QString::number(handed.size()));
    QCOMPARE(part<QLabel>(*m_window, "listedCountLabel")->text(), QStringLiteral("4"));
    QCOMPARE(m_panel->listed(), 4);
    // The keys stand beside the names, row for row, only when asked for.
    auto* keys = m_window->findChild<QListWidget*>(QStringLiteral("idList"));
    // "idList" exists only when the keys were asked for, and it then holds one id per listed row.
    QCOMPARE(bool(keys), withKeys);
    if (keys) {
        QCOMPARE(keys->count(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(keys->item(row)->text(), kStudents.at(row).id);
    }
}

void TestLetterPanel::tickAllAndUntickAll()
{
    makePanel(false)->showStudents(kStudents);
    auto* tickAll = part<QCheckBox>(*m_window, "tickAllBox");
    auto* ticked = part<QLabel>(*m_window, "tickedCountLabel");
    // A real click on the box, not setChecked, so the path a user takes ticks all four rows.
    QTest::mouseClick(tickAll, Qt::LeftButton, {}, QPoint(2, tickAll->height() / 2));
    QVERIFY(tickAll->isChecked());
    QCOMPARE(m_panel->ticked().size(), 4);
    QCOMPARE(ticked->text(), QStringLiteral("4"));
    // One unticked by hand: counted at once.
    part<QListWidget>(*m_window, "studentList")->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(ticked->text(), QStringLiteral("3"));
    // untickAll also clears "tickAllBox", and the ticked count falls back to 0.
    m_panel->untickAll();
    QVERIFY(!tickAll->isChecked());
    QVERIFY(m_panel->ticked().isEmpty());
    QCOMPARE(ticked->text(), QStringLiteral("0"));
}

void TestLetterPanel::aNewListStartsUnticked()
{
    makePanel(true)->showStudents(kStudents);
    tick({ 0, 3 });
    // The new list holds kStudents rows 1 and 2 (فهد, then the second سعد). The ticks on the old
    // rows 0 and 3 must not carry over, and both lists shrink to two rows.
    m_panel->showStudents(kStudents.mid(1, 2));
    QVERIFY(m_panel->ticked().isEmpty());
    QCOMPARE(part<QLabel>(*m_window, "tickedCountLabel")->text(), QStringLiteral("0"));
    QCOMPARE(part<QLabel>(*m_window, "listedCountLabel")->text(), QStringLiteral("2"));
    QCOMPARE(part<QListWidget>(*m_window, "studentList")->item(0)->text(), QStringLiteral("فهد"));
    QCOMPARE(part<QListWidget>(*m_window, "idList")->count(), 2);
}

void TestLetterPanel::commandsAskForTheirTicks_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<int>>("ticked");
    // The expected warning text; an empty entry means enough were ticked and nothing is said. A
    // preview needs exactly one tick, and a print needs at least one.
    QTest::addColumn<QString>("said"); // empty: enough ticked
    const int preview = int(LetterCommand::Preview);
    const int print = int(LetterCommand::Print);
    QTest::newRow("preview of none") << preview << QList<int>() << "حدد طالب واحد فقط";
    QTest::newRow("preview of one") << preview << QList<int> { 2 } << "";
    QTest::newRow("preview of two") << preview << QList<int> { 0, 1 } << "حدد طالب واحد فقط";
    QTest::newRow("print of none") << print << QList<int>() << "حدد طالب واحد على الأقل";
    QTest::newRow("print of one") << print << QList<int> { 3 } << "";
    QTest::newRow("print of all") << print << QList<int> { 0, 1, 2, 3 } << "";
}

void TestLetterPanel::commandsAskForTheirTicks()
{
    QFETCH(int, command);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, said);
    makePanel(false)->showStudents(kStudents);
    tick(ticked);
    // The hook collects the panel's message texts instead of showing them. enoughTicked must say
    // exactly one message when it refuses and none when it agrees.
    ui::MessageHook hook;
    QCOMPARE(m_panel->enoughTicked(LetterCommand(command)), said.isEmpty());
    QCOMPARE(hook.texts(), said.isEmpty() ? QStringList() : QStringList { said });
}

// QTEST_MAIN makes a full application object, as the widgets here need, unlike the GUI-less main
// of the job test.
QTEST_MAIN(TestLetterPanel)
#include "tst_letter_panel.moc"
