// The help documents that list the placeholders of the letter templates name
// exactly those the letters fill. The lists are read from the documents as
// they are written (resources/help) and compared with the placeholders that
// the letters' own fill code hands their templates.

#include "core/analysis/result_table.h"
#include "core/app/school_settings.h"
#include "core/app/school_stage.h"
#include "core/letters/parent_letter.h"
#include "core/letters/service_letters.h"
#include "core/letters/student_letters.h"
#include "core/people/students.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

using platform::docx::Replacement;

// Every letter the program fills; the notices and the thanks for each stage
// of the analysis that listed the students.
enum class Letter
{
    NoticePrimary,
    NoticeIntermediate,
    NoticeSecondary,
    ThanksPrimary,
    ThanksIntermediate,
    ThanksSecondary,
    ParentLetter,
    Summons,
    Certificate,
    Referral,
    Ticket,
};
using Letters = QList<Letter>;

const Letters kAllLetters = { Letter::NoticePrimary, Letter::NoticeIntermediate,
    Letter::NoticeSecondary, Letter::ThanksPrimary, Letter::ThanksIntermediate,
    Letter::ThanksSecondary, Letter::ParentLetter, Letter::Summons, Letter::Certificate,
    Letter::Referral, Letter::Ticket };

QSet<QString> placeholdersOf(const QList<Replacement>& replacements)
{
    QSet<QString> placeholders;
    for (const Replacement& replacement : replacements)
        placeholders.insert(replacement.placeholder);
    return placeholders;
}

// The placeholders the fill code gives the template of `letter`. What a
// letter replaces does not hang on the values, so empty ones serve.
QSet<QString> filledBy(Letter letter)
{
    const app::SchoolSettings school;
    const people::StudentRecord student;
    analysis::ResultTable handedOver;
    handedOver.rows << QList<analysis::Value>();
    const auto studentLetter = [&](letters::StudentLetterKind kind, app::SchoolStage stage) {
        return placeholdersOf(
            letters::studentLetter(kind, stage, handedOver, 0, {}, school).value());
    };
    using Kind = letters::StudentLetterKind;
    using Stage = app::SchoolStage;
    switch (letter) {
    case Letter::NoticePrimary:
        return studentLetter(Kind::Notice, Stage::Primary);
    case Letter::NoticeIntermediate:
        return studentLetter(Kind::Notice, Stage::Intermediate);
    case Letter::NoticeSecondary:
        return studentLetter(Kind::Notice, Stage::Secondary);
    case Letter::ThanksPrimary:
        return studentLetter(Kind::Thanks, Stage::Primary);
    case Letter::ThanksIntermediate:
        return studentLetter(Kind::Thanks, Stage::Intermediate);
    case Letter::ThanksSecondary:
        return studentLetter(Kind::Thanks, Stage::Secondary);
    case Letter::ParentLetter:
        return placeholdersOf(letters::parentLetterReplacements(
            letters::ParentLetterKind::Letter, student, {}, school));
    case Letter::Summons:
        return placeholdersOf(letters::parentLetterReplacements(
            letters::ParentLetterKind::Summons, student, {}, school));
    case Letter::Certificate:
        return placeholdersOf(letters::certificateReplacements(school, student, {}, {}));
    case Letter::Referral:
        return placeholdersOf(letters::referralReplacements(school, student, {}, {}, {}));
    case Letter::Ticket:
        return placeholdersOf(letters::ticketReplacements(school, student, {}, {}, {}));
    }
    return {};
}

QSet<QString> filledByAny(const Letters& letters)
{
    QSet<QString> placeholders;
    for (const Letter letter : letters)
        placeholders.unite(filledBy(letter));
    return placeholders;
}

QSet<QString> filledByEvery(const Letters& letters)
{
    QSet<QString> placeholders = filledBy(letters.first());
    for (const Letter letter : letters)
        placeholders.intersect(filledBy(letter));
    return placeholders;
}

QString helpDocument(const QString& file)
{
    QFile html(QStringLiteral(SOURCE_ROOT "/resources/help/") + file);
    if (!html.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(html.readAll());
}

QString plainText(QString html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return html.remove(tag).simplified();
}

// What each <code> element of a piece of a help document holds: the codes it
// names, the direction marks around the Latin ones left out.
QStringList codesIn(const QString& html)
{
    static const QRegularExpression code(QStringLiteral("<code>(.*?)</code>"));
    QStringList codes;
    for (auto it = code.globalMatch(html); it.hasNext();) {
        QString text = it.next().captured(1);
        text.remove(QStringLiteral("&lrm;")).remove(QChar(0x200E));
        codes << text;
    }
    return codes;
}

QSet<QString> codeSet(const QString& html)
{
    const QStringList codes = codesIn(html);
    return { codes.cbegin(), codes.cend() };
}

// A document's sections, each from its <h2> heading to the next heading.
struct Section
{
    QString heading; // as the reader sees it
    QString html;
};

QList<Section> sectionsOf(const QString& document)
{
    static const QRegularExpression heading(QStringLiteral("<h2>(.*?)</h2>"));
    QList<QRegularExpressionMatch> headings;
    for (auto it = heading.globalMatch(document); it.hasNext();)
        headings << it.next();
    QList<Section> sections;
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const qsizetype begin = headings[i].capturedEnd();
        const qsizetype end
            = i + 1 < headings.size() ? headings[i + 1].capturedStart() : document.size();
        sections.append({ plainText(headings[i].captured(1)), document.mid(begin, end - begin) });
    }
    return sections;
}

// The one section whose heading begins with `start`; nothing when no
// section's does or several do.
std::optional<Section> sectionBeginning(const QList<Section>& sections, const QString& start)
{
    std::optional<Section> found;
    for (const Section& section : sections) {
        if (!section.heading.startsWith(start))
            continue;
        if (found)
            return std::nullopt;
        found = section;
    }
    return found;
}

// The one table row of `html` whose first cell begins with `start`.
std::optional<QString> rowBeginning(const QString& html, const QString& start)
{
    static const QRegularExpression row(
        QStringLiteral("<tr>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression firstCell(
        QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    std::optional<QString> found;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QString cells = it.next().captured(1);
        if (!plainText(firstCell.match(cells).captured(1)).startsWith(start))
            continue;
        if (found)
            return std::nullopt;
        found = cells;
    }
    return found;
}

QString sorted(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list.join(QStringLiteral(" "));
}

// What a list of codes gets wrong against what the letters fill.
QString difference(const QSet<QString>& listed, const QSet<QString>& filled)
{
    return QStringLiteral("filled but not listed: [%1]; listed but not filled: [%2]")
        .arg(sorted(QSet<QString>(filled).subtract(listed)),
            sorted(QSet<QString>(listed).subtract(filled)));
}

// The list of the templates window ("قائمة الرموز", Help2): which of its
// sections, or which row of its last section, give the whole list of a
// letter. The school's codes are listed once for the four kinds of template
// the school makes, and the summonses add theirs to the parents' letters.
struct CodesOfLetters
{
    const char* name;
    QStringList sections; // the beginnings of their headings
    QString row; // the beginning of the row of the last section; empty: the whole sections
    Letters letters;
};

const QString kSchoolCodes = QStringLiteral("رموز بيانات المدرسة");
const QString kParentLetters = QStringLiteral("مخاطبات أولياء الأمور");
const QString kServices = QStringLiteral("خدمات الطلاب");

const QList<CodesOfLetters> kCodesOfLetters = {
    { "notices of academic delay", { kSchoolCodes, QStringLiteral("إشعار تأخر دراسي") }, {},
        { Letter::NoticePrimary, Letter::NoticeIntermediate, Letter::NoticeSecondary } },
    { "letters of thanks", { kSchoolCodes, QStringLiteral("خطابات وشهادات الشكر") }, {},
        { Letter::ThanksPrimary, Letter::ThanksIntermediate, Letter::ThanksSecondary } },
    { "letters to parents", { kSchoolCodes, kParentLetters }, {}, { Letter::ParentLetter } },
    { "summonses of parents",
        { kSchoolCodes, kParentLetters, QStringLiteral("استدعاءات أولياء الأمور") }, {},
        { Letter::Summons } },
    { "certificate of enrolment", { kServices }, QStringLiteral("شهادة التعريف"),
        { Letter::Certificate } },
    { "health referral", { kServices }, QStringLiteral("التحويل الصحي"), { Letter::Referral } },
    { "reduced-fare request", { kServices }, QStringLiteral("طلب تذكرة طيران مخفضة"),
        { Letter::Ticket } },
};

} // namespace

Q_DECLARE_METATYPE(Letters)

class TestPlaceholderLists : public QObject
{
    Q_OBJECT

private slots:
    void everyCodeNamedIsFilledByALetter_data();
    void everyCodeNamedIsFilledByALetter();
    void templatesWindowListsWhatEachLetterFills_data();
    void templatesWindowListsWhatEachLetterFills();
    void templatesWindowListHasNoSectionUnchecked();
    void generalListHoldsWhatEveryLetterFills();
};

void TestPlaceholderLists::everyCodeNamedIsFilledByALetter_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("form design") << "Help1.html";
    QTest::newRow("codes of the templates window") << "Help2.html";
    QTest::newRow("general codes") << "Help3.html";
}

// A code a help document names is one that some letter replaces, written as
// a template holds it.
void TestPlaceholderLists::everyCodeNamedIsFilledByALetter()
{
    QFETCH(QString, file);
    const QString document = helpDocument(file);
    QVERIFY2(!document.isEmpty(), qPrintable(file));
    const QSet<QString> filled = filledByAny(kAllLetters);
    const QStringList codes = codesIn(document);
    QVERIFY(!codes.isEmpty());
    for (const QString& code : codes)
        QVERIFY2(filled.contains(code), qPrintable(code + " is filled by no letter"));
}

void TestPlaceholderLists::templatesWindowListsWhatEachLetterFills_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QString>("row");
    QTest::addColumn<Letters>("letters");
    for (const CodesOfLetters& codes : kCodesOfLetters)
        QTest::newRow(codes.name) << codes.sections << codes.row << codes.letters;
}

void TestPlaceholderLists::templatesWindowListsWhatEachLetterFills()
{
    QFETCH(QStringList, sections);
    QFETCH(QString, row);
    QFETCH(Letters, letters);
    const QList<Section> all = sectionsOf(helpDocument(QStringLiteral("Help2.html")));
    QSet<QString> listed;
    for (const QString& start : sections) {
        const std::optional<Section> section = sectionBeginning(all, start);
        QVERIFY2(section, qPrintable("no one section headed " + start));
        if (row.isEmpty() || start != sections.last()) {
            listed.unite(codeSet(section->html));
            continue;
        }
        const std::optional<QString> cells = rowBeginning(section->html, row);
        QVERIFY2(cells, qPrintable("no one row for " + row));
        listed.unite(codeSet(*cells));
    }
    const QSet<QString> filled = filledByAny(letters);
    QVERIFY2(listed == filled, qPrintable(difference(listed, filled)));
}

// A section the checks above do not read could name codes of the wrong
// letter unseen.
void TestPlaceholderLists::templatesWindowListHasNoSectionUnchecked()
{
    const QList<Section> sections = sectionsOf(helpDocument(QStringLiteral("Help2.html")));
    QVERIFY(!sections.isEmpty());
    for (const Section& section : sections) {
        const bool checked = std::any_of(
            kCodesOfLetters.cbegin(), kCodesOfLetters.cend(), [&](const CodesOfLetters& codes) {
                return std::any_of(codes.sections.cbegin(), codes.sections.cend(),
                    [&](const QString& start) { return section.heading.startsWith(start); });
            });
        QVERIFY2(checked, qPrintable("section not checked: " + section.heading));
    }
}

// The main window's list of general codes ("قائمة الرموز العامة", Help3)
// holds the codes that every letter made from a stored template fills (the
// notices, the thanks, the parents' letters and summonses), and no other.
void TestPlaceholderLists::generalListHoldsWhatEveryLetterFills()
{
    const QList<Section> sections = sectionsOf(helpDocument(QStringLiteral("Help3.html")));
    const std::optional<Section> general
        = sectionBeginning(sections, QStringLiteral("الرموز العامة"));
    QVERIFY(general);
    const QSet<QString> listed = codeSet(general->html);
    const QSet<QString> filled = filledByEvery({ Letter::NoticePrimary, Letter::NoticeIntermediate,
        Letter::NoticeSecondary, Letter::ThanksPrimary, Letter::ThanksIntermediate,
        Letter::ThanksSecondary, Letter::ParentLetter, Letter::Summons });
    QVERIFY(!filled.isEmpty());
    QVERIFY2(listed == filled, qPrintable(difference(listed, filled)));
}

QTEST_GUILESS_MAIN(TestPlaceholderLists)
#include "tst_placeholder_lists.moc"
