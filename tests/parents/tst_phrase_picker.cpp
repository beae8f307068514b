/*
 * Drives the phrase picker through its opener windows as a user would, clicking buttons and list
 * rows, and checks what it lists, what it writes back and how it hands control back. Each test
 * starts from a fresh program folder whose phrase table holds three non-empty entries of one kind,
 * an empty one and one of another kind, with a letters window already shown. openFrom clicks an
 * opener's phrases button and fetches the picker from the session's window list, and select
 * toggles rows by clicking them. The tests then press OK, Back or the close box and read the
 * opener's notes box and enabled state.
 */
#include "gui/parents/parent_letters_window.h"
#include "gui/parents/phrase_picker.h"
#include "gui/ui/message.h"
#include "support/find_part.h"
#include "support/program_folder.h"
#include "support/render_dir.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using testing::part;

using parents::LettersToParentsWindow;
using parents::ParentLettersWindow;
using parents::PhrasePicker;
using parents::SummonsesWindow;

namespace {

// The exact warning the tests expect, in an Ok-style box, when OK is clicked with no phrase
// selected.
const QString kNothingChosen
    = QStringLiteral("لم تقم بتحديد أي ملاحظة !! يرجى اختيار ملاحظة لإضافتها للطالب");

} // namespace

class TestPhrasePicker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheStoredPhrases();
    void appendsTheChosenPhrases_data();
    void appendsTheChosenPhrases();
    void nothingChosenStaysOpen_data();
    void nothingChosenStaysOpen();
    void backAndCloseGiveTheWindowBack();
    void writesIntoTheWindowThatOpenedIt();
    void openerClosedMeanwhile();
    void render();

private:
    // Returns whatever the session finds after the click, so a picker that failed to open gives
    // null, which listsTheStoredPhrases checks before using it.
    PhrasePicker* openFrom(ParentLettersWindow* window);
    void select(PhrasePicker* picker, const QList<int>& rows);

    // Recreated by init for each test, so rows a test inserts or deletes never reach the next one.
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    LettersToParentsWindow* m_letters = nullptr;
};

void TestPhrasePicker::init()
{
    m_folder = std::make_unique<testing::ProgramFolder>();
    // Stored out of order, with an empty entry and entries of another list.
    for (const char* phrase : { "كثير الغياب", "", "تأخر صباحي متكرر", "لا يحضر الكتب المدرسية" })
        m_folder->exec("INSERT INTO first_data (kind_data, info) VALUES ('المخالفات', ?)",
            { QString::fromUtf8(phrase) });
    // A row of another kind: the three-item list expected later proves the picker filters by kind.
    m_folder->exec("INSERT INTO first_data (kind_data, info) VALUES ('السفر', 'جدة')");
    m_session = m_folder->session();
    // Each test starts with this opener on screen and enabled.
    m_letters = m_session->windows().show<LettersToParentsWindow>();
}

void TestPhrasePicker::cleanup()
{
    // The session goes first, reversing init, since it was opened from the folder.
    m_session.reset();
    m_folder.reset();
}

PhrasePicker* TestPhrasePicker::openFrom(ParentLettersWindow* window)
{
    QTest::mouseClick(part<QPushButton>(*window, "phrasesButton"), Qt::LeftButton);
    return m_session->windows().find<PhrasePicker>();
}

// Clicks each listed row at the centre of its visible rectangle, in the order given; a row listed
// an odd number of times ends selected and an even number unselected, e.g. {0, 2, 2, 0} leaves
// nothing selected.
void TestPhrasePicker::select(PhrasePicker* picker, const QList<int>& rows)
{
    // Each click selects or deselects one phrase.
    for (int row : rows) {
        const QRect place
            = testing::part<QListWidget>(*picker, "phrasesList")
                  ->visualItemRect(testing::part<QListWidget>(*picker, "phrasesList")->item(row));
        QTest::mouseClick(testing::part<QListWidget>(*picker, "phrasesList")->viewport(),
            Qt::LeftButton, Qt::NoModifier, place.center());
    }
}

void TestPhrasePicker::listsTheStoredPhrases()
{
    PhrasePicker* picker = openFrom(m_letters);
    QVERIFY(picker && picker->isVisible());
    QCOMPARE(picker->windowTitle(), QString("إضافة ملاحظة على الطالب"));
    QStringList phrases;
    for (int i = 0; i < testing::part<QListWidget>(*picker, "phrasesList")->count(); ++i)
        phrases << testing::part<QListWidget>(*picker, "phrasesList")->item(i)->text();
    // The empty entry and the other kind's row are absent, and the rest come sorted rather than in
    // insertion order.
    QCOMPARE(
        phrases, (QStringList { "تأخر صباحي متكرر", "كثير الغياب", "لا يحضر الكتب المدرسية" }));
    // Row 0 is current yet nothing is selected, so OK pressed straight away counts as nothing
    // chosen.
    QCOMPARE(testing::part<QListWidget>(*picker, "phrasesList")->currentRow(), 0);
    QVERIFY(testing::part<QListWidget>(*picker, "phrasesList")->selectedItems().isEmpty());
    QCOMPARE(picker->opener(), m_letters);
    // The opener stays disabled while its picker is open.
    QVERIFY(!m_letters->isEnabled());
    // Each opening lists afresh, without the selections of the last.
    select(picker, { 1 });
    picker->goBack();
    // Inserted while the picker is hidden, so the count of 4 below shows that each opening reads
    // the table again.
    m_folder->exec("INSERT INTO first_data (kind_data, info) VALUES ('المخالفات', 'أخرى')");
    picker = openFrom(m_letters);
    QCOMPARE(testing::part<QListWidget>(*picker, "phrasesList")->count(), 4);
    // The new phrase sorts ahead of the three stored ones.
    QCOMPARE(testing::part<QListWidget>(*picker, "phrasesList")->item(0)->text(), QString("أخرى"));
    QVERIFY(testing::part<QListWidget>(*picker, "phrasesList")->selectedItems().isEmpty());
}

void TestPhrasePicker::appendsTheChosenPhrases_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QList<int>>("clicked");
    QTest::addColumn<QString>("expected");
    // The appended text follows list order, not click order: clicks {2, 0} append row 0 then row
    // 2, each on its own line, with no leading newline when the notes were empty.
    QTest::newRow("empty notes, two phrases clicked bottom first")
        << "" << QList<int> { 2, 0 } << "تأخر صباحي متكرر\nلا يحضر الكتب المدرسية";
    QTest::newRow("notes kept, one phrase") << "يحتاج إلى متابعة\nفي البيت" << QList<int> { 1 }
                                            << "يحتاج إلى متابعة\nفي البيت\nكثير الغياب";
    // Row 1 is clicked three times and so ends selected, leaving rows 0, 1 and 2 appended below
    // the existing line.
    QTest::newRow("three phrases, one clicked twice")
        << "سطر" << QList<int> { 0, 1, 1, 2, 1 }
        << "سطر\nتأخر صباحي متكرر\nكثير الغياب\nلا يحضر الكتب المدرسية";
}

void TestPhrasePicker::appendsTheChosenPhrases()
{
    QFETCH(QString, notes);
    QFETCH(QList<int>, clicked);
    QFETCH(QString, expected);
    part<QPlainTextEdit>(*m_letters, "notesBox")->setPlainText(notes);
    PhrasePicker* picker = openFrom(m_letters);
    select(picker, clicked);
    ui::MessageHook hook;
    QTest::mouseClick(testing::part<QPushButton>(*picker, "okButton"), Qt::LeftButton);
    // A valid choice shows no message at all.
    QVERIFY(hook.shown().isEmpty());
    QCOMPARE(part<QPlainTextEdit>(*m_letters, "notesBox")->toPlainText(), expected);
    QVERIFY(!picker->isVisible());
    // OK hides the picker and gives the opener back enabled.
    QVERIFY(m_letters->isEnabled());
}

void TestPhrasePicker::nothingChosenStaysOpen_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QList<int>>("clicked");
    QTest::newRow("nothing clicked") << false << QList<int>();
    // Rows 0 and 2 are each clicked twice, so nothing is left selected.
    QTest::newRow("selected then deselected") << false << QList<int> { 0, 2, 2, 0 };
    QTest::newRow("no phrases stored") << true << QList<int>();
}

void TestPhrasePicker::nothingChosenStaysOpen()
{
    QFETCH(bool, emptyList);
    QFETCH(QList<int>, clicked);
    if (emptyList)
        m_folder->exec("DELETE FROM first_data WHERE kind_data = 'المخالفات' AND info <> ''");
    part<QPlainTextEdit>(*m_letters, "notesBox")->setPlainText("كما هي");
    PhrasePicker* picker = openFrom(m_letters);
    QCOMPARE(testing::part<QListWidget>(*picker, "phrasesList")->count(), emptyList ? 0 : 3);
    QVERIFY(picker->isVisible());
    select(picker, clicked);
    ui::MessageHook hook;
    QTest::mouseClick(testing::part<QPushButton>(*picker, "okButton"), Qt::LeftButton);
    QCOMPARE(hook.texts(), QStringList { kNothingChosen });
    QCOMPARE(hook.shown().first().style, ui::MsgStyle::Ok);
    QVERIFY(picker->isVisible());
    // After the warning the picker stays open, the opener stays disabled and the notes are
    // untouched.
    QVERIFY(!m_letters->isEnabled());
    QCOMPARE(part<QPlainTextEdit>(*m_letters, "notesBox")->toPlainText(), QString("كما هي"));
}

void TestPhrasePicker::backAndCloseGiveTheWindowBack()
{
    part<QPlainTextEdit>(*m_letters, "notesBox")->setPlainText("كما هي");
    PhrasePicker* picker = openFrom(m_letters);
    select(picker, { 0 });
    QTest::mouseClick(testing::part<QPushButton>(*picker, "backButton"), Qt::LeftButton);
    QVERIFY(!picker->isVisible());
    QVERIFY(m_letters->isEnabled());
    QCOMPARE(m_session->windows().find<PhrasePicker>(), picker); // only hidden

    picker = openFrom(m_letters);
    select(picker, { 0 });
    QVERIFY(!m_letters->isEnabled());
    // The close box, unlike Back, unloads the picker; either way the selection is dropped and the
    // notes stay unchanged.
    picker->close();
    QVERIFY(m_letters->isEnabled());
    QVERIFY(!m_session->windows().find<PhrasePicker>()); // unloaded
    QCOMPARE(part<QPlainTextEdit>(*m_letters, "notesBox")->toPlainText(), QString("كما هي"));
}

void TestPhrasePicker::writesIntoTheWindowThatOpenedIt()
{
    auto* summonses = m_session->windows().show<SummonsesWindow>();
    PhrasePicker* picker = openFrom(summonses);
    QCOMPARE(picker->opener(), summonses);
    // Only the window that opened the picker is disabled; the other letters window stays usable.
    QVERIFY(m_letters->isEnabled());
    QVERIFY(!summonses->isEnabled());
    select(picker, { 1 });
    QTest::mouseClick(testing::part<QPushButton>(*picker, "okButton"), Qt::LeftButton);
    QCOMPARE(part<QPlainTextEdit>(*summonses, "notesBox")->toPlainText(), QString("كثير الغياب"));
    QVERIFY(part<QPlainTextEdit>(*m_letters, "notesBox")->toPlainText().isEmpty());
    QVERIFY(summonses->isEnabled());
}

void TestPhrasePicker::openerClosedMeanwhile()
{
    PhrasePicker* picker = openFrom(m_letters);
    select(picker, { 0 });
    // The opener is unloaded while its picker is still open with a row selected.
    m_session->windows().unload<LettersToParentsWindow>();
    QVERIFY(!m_session->windows().find<LettersToParentsWindow>());
    ui::MessageHook hook;
    // With no opener, OK writes nowhere, shows no message and just hides the picker.
    QTest::mouseClick(testing::part<QPushButton>(*picker, "okButton"), Qt::LeftButton);
    QVERIFY(hook.shown().isEmpty());
    QVERIFY(!picker->isVisible());
    // The window opened afresh starts without notes.
    auto* reopened = m_session->windows().show<LettersToParentsWindow>();
    QVERIFY(part<QPlainTextEdit>(*reopened, "notesBox")->toPlainText().isEmpty());
    QVERIFY(reopened->isEnabled());

    // Back and the close box with the opener gone do nothing harmful either.
    picker = openFrom(reopened);
    m_session->windows().unload<LettersToParentsWindow>();
    // Back with its opener unloaded must hide quietly; a new opener is then shown so that the
    // close box can be tried the same way.
    QTest::mouseClick(testing::part<QPushButton>(*picker, "backButton"), Qt::LeftButton);
    picker = openFrom(m_session->windows().show<LettersToParentsWindow>());
    m_session->windows().unload<LettersToParentsWindow>();
    picker->close();
    QVERIFY(!m_session->windows().find<PhrasePicker>());
}

void TestPhrasePicker::render()
{
    PhrasePicker* picker = openFrom(m_letters);
    select(picker, { 0, 2 });
    // The bounds of a 1366×768 screen less a taskbar.
    QVERIFY(picker->width() <= 1366 && picker->height() <= 728);
    QVERIFY(testing::saveRender(picker, "phrase_picker"));
}

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestPhrasePicker)
#include "tst_phrase_picker.moc"
