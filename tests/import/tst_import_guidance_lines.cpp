// The results import windows' guidance wraps at word breaks only where a
// reader expects them: a bracketed group such as "( 1 )" or "( اختر الكل )"
// never breaks across lines, and a long group keeps its brackets beside its
// words, at any width the text may be given and as laid out in the window.

#include "gui/app/application.h"
#include "gui/import/intermediate_results_import_window.h"
#include "gui/import/primary_results_import_window.h"
#include "gui/ui/bracket_groups.h"
#include "gui/ui/message.h"
#include "gui/ui/window_registry.h"
#include "support/laptop_screen.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <functional>

namespace {

struct Group
{
    qsizetype open; // the "("
    qsizetype close; // the ")"
};

QList<Group> innermostGroups(const QString& text)
{
    static const QRegularExpression group(QStringLiteral("\\([^()]*\\)"));
    QList<Group> groups;
    for (const QRegularExpressionMatch& match : group.globalMatch(text))
        groups << Group { match.capturedStart(), match.capturedEnd() - 1 };
    return groups;
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

// Where a line may start inside the group although it must not: anywhere
// within a short group; between a bracket and the words it holds in a long
// one. -1 when nowhere. Qt's layout breaks a line at any space but a no-break
// one, whatever the line-breaking rules allow there, so a space counts as a
// place to break as well as a boundary of the rules.
qsizetype breakInside(const QString& text, const Group& group)
{
    qsizetype first = group.open + 1;
    while (first < group.close && isSpace(text.at(first)))
        ++first;
    qsizetype last = group.close;
    while (last > first && isSpace(text.at(last - 1)))
        --last;
    const bool isShort = group.close - group.open - 1 <= 30;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = group.open + 1; at <= group.close; ++at) {
        finder.setPosition(at);
        const QChar before = text.at(at - 1);
        const bool breakableSpace = before.isSpace() && before.decompositionTag() != QChar::NoBreak;
        if (!finder.isAtBoundary() && !breakableSpace)
            continue;
        if (isShort || at <= first || at >= last)
            return at;
    }
    return -1;
}

// The lines `text` falls into at `width` in `font`, right to left, as a
// wrapping label lays it out: the index of the line each character is on.
QList<int> lineOfEachCharacter(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> lines(text.size(), -1);
    for (int n = 0;; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i)
            lines[i] = n;
    }
    layout.endLayout();
    return lines;
}

// The widths from 40 to 900 pixels at which the group falls on two lines.
int widthsThatBreak(const QString& text, const Group& group, const QFont& font)
{
    int count = 0;
    for (int width = 40; width <= 900; ++width) {
        const QList<int> lines = lineOfEachCharacter(text, font, width);
        count += lines.at(group.open) != lines.at(group.close) ? 1 : 0;
    }
    return count;
}

using Loader = std::function<QWidget*(ui::WindowRegistry&)>;

} // namespace

Q_DECLARE_METATYPE(Loader)

class TestImportGuidanceLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        app::setupApplication(*qApp);
        m_hook = std::make_unique<ui::MessageHook>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_session = m_folder->session();
    }

    void cleanupTestCase()
    {
        m_session.reset();
        m_hook.reset();
    }

    void groupsHoldTogether_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("group");
        QTest::newRow("number") << QStringLiteral("ثم حدد الفصل ( 1 )  ثم اسم الطالب")
                                << QStringLiteral("( 1 )");
        QTest::newRow("words") << QStringLiteral("ثم اسم الطالب ( اختر الكل ) ثم عرض")
                               << QStringLiteral("( اختر الكل )");
        QTest::newRow("nested") << QStringLiteral("(كرر العملية على الصف الأول الفصل ( 2 ) .... ثم "
                                                  "كرر  الصف الثاني و الثالث حتى الصف السادس)")
                                << QStringLiteral("( 2 )");
        QTest::newRow("long") << QStringLiteral("ثم ( كرر العملية على الصف الأول ثم كرر الصف "
                                                "الثاني و الثالث ) ثم")
                              << QStringLiteral("( كرر العملية على الصف الأول ثم كرر الصف "
                                                "الثاني و الثالث )");
    }

    void groupsHoldTogether()
    {
        QFETCH(QString, text);
        QFETCH(QString, group);
        // The text as it stood breaks inside the group.
        const qsizetype start = text.indexOf(group);
        QVERIFY(start >= 0);
        const Group before { start, start + group.size() - 1 };
        QVERIFY(breakInside(text, before) >= 0);
        const QFont font = QApplication::font();
        const bool isShort = group.size() - 2 <= 30;
        if (isShort)
            QVERIFY(widthsThatBreak(text, before, font) > 0);

        const QString kept = ui::withBracketGroupsUnbroken(text);
        QCOMPARE(kept.size(), text.size());
        QCOMPARE(QString(kept).replace(QChar(0x00A0), QLatin1Char(' ')), text);
        for (const Group& g : innermostGroups(kept))
            QVERIFY2(breakInside(kept, g) < 0, qPrintable(kept.mid(g.open, g.close - g.open + 1)));
        if (isShort)
            QCOMPARE(widthsThatBreak(kept, before, font), 0);
        // The long group may still break between its own words.
        if (QTest::currentDataTag() == QByteArray("long")) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Line, kept);
            int inner = 0;
            for (qsizetype at = start + 3; at < start + group.size() - 3; ++at) {
                finder.setPosition(at);
                inner += finder.isAtBoundary() ? 1 : 0;
            }
            QVERIFY(inner > 0);
        }
    }

    void windowGuidanceKeepsGroups_data()
    {
        QTest::addColumn<Loader>("load");
        QTest::newRow("primary") << Loader([](ui::WindowRegistry& w) -> QWidget* {
            return w.load<imports::PrimaryResultsImportWindow>();
        });
        QTest::newRow("intermediate") << Loader([](ui::WindowRegistry& w) -> QWidget* {
            return w.load<imports::IntermediateResultsImportWindow>();
        });
    }

    void windowGuidanceKeepsGroups()
    {
        QFETCH(Loader, load);
        QWidget* window = load(m_session->windows());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        int groupsSeen = 0;
        bool guidanceSeen = false;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->wordWrap())
                continue;
            const QString text = label->text();
            guidanceSeen = guidanceSeen || text.contains(QStringLiteral("حدد الفصل"));
            const QList<int> lines = lineOfEachCharacter(
                text, label->font(), label->contentsRect().width() - 2 * label->margin());
            for (const Group& g : innermostGroups(text)) {
                ++groupsSeen;
                const QString shown = text.mid(g.open, g.close - g.open + 1);
                QVERIFY2(breakInside(text, g) < 0, qPrintable(shown));
                if (g.close - g.open - 1 <= 30)
                    QVERIFY2(lines.at(g.open) == lines.at(g.close), qPrintable(shown));
            }
        }
        QVERIFY(guidanceSeen);
        QVERIFY(groupsSeen >= 4);
        m_session->windows().unload(typeid(*window));
    }

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::AppSession> m_session;
    std::unique_ptr<ui::MessageHook> m_hook;
};

TEST_MAIN_ON_LAPTOP_SCREEN(TestImportGuidanceLines)
#include "tst_import_guidance_lines.moc"
