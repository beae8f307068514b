// Hostile and very large templates, made by the test: each is added to the
// store and a letter filled from it, in a child process whose peak memory is
// measured. A hostile one is refused with its message and changes nothing;
// a large but genuine one is stored and filled. None may cost more than
// 300 MB or 10 seconds. A large template printed for a whole class stays
// within the same memory.

#include "core/common/bidi.h"
#include "core/db/database.h"
#include "core/letters/letter_run.h"
#include "core/letters/template_store.h"
#include "core/platform/docx/template_fill.h"
#include "support/private_cups.h"
#include "support/program_folder.h"
#include "support/scanned_letterhead.h"
#include "support/word_template.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>

#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VARDELIO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARDELIO_ASAN 1
#endif
#endif

using platform::docx::FillError;
using platform::docx::Replacement;
using platform::docx::TemplateFill;

namespace {

const QString kNotices = QStringLiteral("إشعار تأخر");
const QString kName = QStringLiteral("محمد عبدالله");
// Every refusal of a template past a limit begins so, then names what is too
// large and the limit.
const QString kTooLarge = QStringLiteral("تعذر استعمال النموذج لأنه كبير جدًا: ");
const QString kDamaged = QStringLiteral("الملف المختار ليس نموذج وورد صالحًا أو أنه تالف");
#ifndef VARDELIO_ASAN
// The memory a fill may take at its peak (not held to under AddressSanitizer).
constexpr long kBudgetKb = 300 * 1024;
#endif
constexpr int kTimeLimitMs = 10000;

// One part of a zip file, as it is written: its data packed or not, and
// what its headers declare.
struct Part
{
    QByteArray name;
    QByteArray data;
    quint32 crc = 0;
    quint32 size = 0;
    quint16 method = 0;
};

Part stored(const QByteArray& name, const QByteArray& content)
{
    return { name, content,
        quint32(
            crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size()))),
        quint32(content.size()), 0 };
}

// A part made of `head`, `count` units and `tail`, packed as it is made so
// that no more than a block of it is ever in memory.
Part packed(const QByteArray& name, const QByteArray& head,
    const std::function<QByteArray(qint64)>& unitAt, qint64 count, const QByteArray& tail)
{
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    Part part { name, {}, quint32(crc32(0, nullptr, 0)), 0, 8 };
    auto feed = [&](const QByteArray& bytes, int flush) {
        part.crc = quint32(
            crc32(part.crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
        part.size += quint32(bytes.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        char out[65536];
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            part.data.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    QByteArray block = head;
    for (qint64 i = 0; i < count; ++i) {
        block += unitAt(i);
        if (block.size() >= (1 << 20)) {
            feed(block, Z_NO_FLUSH);
            block.clear();
        }
    }
    feed(block + tail, Z_FINISH);
    deflateEnd(&stream);
    return part;
}

// A part of about `bytes` bytes of one unit repeated: a zip bomb.
Part bomb(const QByteArray& name, const QByteArray& head, const QByteArray& unit, qint64 bytes,
    const QByteArray& tail)
{
    return packed(
        name, head, [&](qint64) { return unit; }, bytes / unit.size(), tail);
}

Part packed(const QByteArray& name, const QByteArray& content)
{
    return packed(name, content, [](qint64) { return QByteArray(); }, 0, {});
}

// A few letters that differ from one unit to the next, as the text of a
// genuine document does, so that it packs as such a document packs.
QByteArray variation(qint64 i)
{
    quint64 state = quint64(i) * 0x9E3779B97F4A7C15ull;
    QByteArray letters;
    for (int k = 0; k < 12; ++k) {
        state ^= state >> 29;
        state *= 0xBF58476D1CE4E5B9ull;
        letters += char('a' + int((state >> 40) % 26));
    }
    return letters;
}

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// A zip file of the parts. With `shareData`, every directory entry after
// the first points at the first part's data, as an overlapping bomb does.
QByteArray zip(const std::vector<Part>& parts, bool shareData = false)
{
    QByteArray out;
    QByteArray directory;
    quint32 firstOffset = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        quint32 offset = quint32(out.size());
        if (!shareData || i == 0) {
            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, 0);
            put16(out, part.method);
            put32(out, 0x00210000);
            put32(out, part.crc);
            put32(out, quint32(part.data.size()));
            put32(out, part.size);
            put16(out, quint16(part.name.size()));
            put16(out, 0);
            out += part.name + part.data;
            firstOffset = i == 0 ? offset : firstOffset;
        } else {
            offset = firstOffset;
        }
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, part.method);
        put32(directory, 0x00210000);
        put32(directory, part.crc);
        put32(directory, quint32((shareData ? parts[0] : part).data.size()));
        put32(directory, part.size);
        put16(directory, quint16(part.name.size()));
        put32(directory, 0);
        put32(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += part.name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, quint16(parts.size()));
    put16(out, quint16(parts.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

const QByteArray kWordMl = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
const QByteArray kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kNamespaces = testing::kWordNamespaces;
const QByteArray kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const QByteArray kDocumentHead = kDeclaration + "<w:document " + kNamespaces + "><w:body>";
const QByteArray kDocumentTail = "<w:sectPr/></w:body></w:document>";

QByteArray paragraph(const QByteArray& text, const QByteArray& runProperties = {})
{
    return R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/></w:pPr><w:r>)"
        + (runProperties.isEmpty() ? QByteArray() : "<w:rPr>" + runProperties + "</w:rPr>")
        + R"(<w:t xml:space="preserve">)" + text + "</w:t></w:r></w:p>";
}

// The parts every template has around its document: content types naming
// the document and `headers` headers, and the relations to them.
std::vector<Part> frame(int headers, bool withPicture = false)
{
    QByteArray types = kDeclaration
        + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
          R"(<Override PartName="/word/document.xml" ContentType=")"
        + kWordMl + R"(template.main+xml"/>)";
    QByteArray relations = kDeclaration
        + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (int i = 1; i <= headers; ++i) {
        const QByteArray n = QByteArray::number(i);
        types += R"(<Override PartName="/word/header)" + n + R"(.xml" ContentType=")" + kWordMl
            + R"(header+xml"/>)";
        relations += R"(<Relationship Id="rIdH)" + n + R"(" Type=")" + kRelNs
            + R"(/header" Target="header)" + n + R"(.xml"/>)";
    }
    if (withPicture)
        relations += R"(<Relationship Id="rIdLogo" Type=")" + kRelNs
            + R"(/image" Target="media/logo.png"/>)";
    types += "</Types>";
    relations += "</Relationships>";
    return { packed("[Content_Types].xml", types),
        packed("_rels/.rels",
            kDeclaration
                + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type=")"
                + kRelNs + R"(/officeDocument" Target="word/document.xml"/></Relationships>)"),
        packed("word/_rels/document.xml.rels", relations) };
}

QByteArray header(const QByteArray& inner)
{
    return kDeclaration + "<w:hdr " + kNamespaces + ">" + inner + "</w:hdr>";
}

QByteArray wordTemplateOf(const QByteArray& documentXml, bool pack = true)
{
    std::vector<Part> parts = frame(0);
    parts.push_back(
        pack ? packed("word/document.xml", documentXml) : stored("word/document.xml", documentXml));
    return zip(parts);
}

QByteArray wordTemplate(const QByteArray& body, bool pack = true)
{
    return wordTemplateOf(kDocumentHead + body + kDocumentTail, pack);
}

// A picture that does not pack: a school's scanned logo of a few MB.
QByteArray scannedLogo()
{
    QImage image(1100, 900, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb(int(state >> 24), int(state >> 16) & 0xff, int(state >> 8) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A notice as a large school would make it: the scanned logo, a letterhead
// in twelve headers, the letter, and a table of a thousand rows.
QByteArray longSchoolTemplate()
{
    std::vector<Part> parts = frame(12, true);
    for (int i = 1; i <= 12; ++i)
        parts.push_back(packed("word/header" + QByteArray::number(i) + ".xml",
            header(paragraph("%المدرسة% - %الوزارة%") + paragraph("%الشعار%"))));
    const QByteArray cellProperties
        = R"(<w:tcPr><w:tcW w:w="1500" w:type="dxa"/><w:tcBorders><w:top w:val="single" w:sz="4"/>)"
          R"(<w:bottom w:val="single" w:sz="4"/></w:tcBorders></w:tcPr>)";
    const QByteArray runProperties
        = R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Arial"/><w:sz w:val="24"/><w:szCs w:val="24"/><w:rtl/>)";
    QByteArray body = paragraph("السيد ولي أمر الطالب %الاسم% المحترم", runProperties);
    for (int i = 0; i < 20; ++i)
        body += paragraph("نفيدكم بأن ابنكم %الاسم% بالصف %الصف% قد تأخر دراسيًا في المواد الآتية.",
            runProperties);
    body
        += R"(<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid/>)";
    for (int row = 0; row < 1000; ++row) {
        body += "<w:tr>";
        for (int column = 0; column < 6; ++column)
            body += "<w:tc>" + cellProperties
                + paragraph(
                    row == 0 ? "%الاسم%" : QByteArray::number(row * 6 + column), runProperties)
                + "</w:tc>";
        body += "</w:tr>";
    }
    body += "</w:tbl>" + paragraph("%الشعار%");
    parts.push_back(packed("word/document.xml", kDocumentHead + body + kDocumentTail));
    parts.push_back(stored("word/media/logo.png", scannedLogo()));
    return zip(parts);
}

// A template just inside every limit at once: a file of almost 32 MB, a
// document of almost 16 MB with nearly as many tags and attributes as a
// template may have and a name and a logo in every paragraph, three headers
// of 2 MB, two pictures of 12 MB that do not pack, and letters of almost
// 64 MB.
QByteArray templateAtTheLimits()
{
    std::vector<Part> parts = frame(3);
    // 20 tags, 40 attributes and two placeholders in 579 bytes.
    const QByteArray attributes = R"( a="1" b="2" c="3" d="4" e="5" f="6" g="7" h="8")";
    auto unitAt = [&](qint64 i) {
        return R"(<w:p><w:pPr><w:jc w:val="right")" + attributes
            + R"(/></w:pPr><w:r m="1" n="2" o="3" p="4"><w:rPr><w:b)" + attributes
            + R"( w:val="1" k="0"/></w:rPr><w:t xml:space="preserve")" + attributes + ">%الاسم% "
            + variation(i) + QByteArray(40, 'x')
            + R"(</w:t></w:r><w:r><w:t>%الش</w:t></w:r><w:r><w:t)" + attributes + ">عار% "
            + variation(i + 1) + QByteArray(100, 'y') + R"(</w:t></w:r></w:p>)";
    };
    parts.push_back(packed("word/document.xml", kDocumentHead, unitAt, 28000, kDocumentTail));
    const QByteArray headerHead = header({}).chopped(8);
    for (int i = 1; i <= 3; ++i)
        parts.push_back(packed(
            "word/header" + QByteArray::number(i) + ".xml", headerHead,
            [](qint64 n) { return paragraph("%الاسم% " + variation(n) + QByteArray(2000, 'z')); },
            1000, "</w:hdr>"));
    for (const char* name : { "word/media/scan1.bin", "word/media/scan2.bin" }) {
        QByteArray noise(12 << 20, Qt::Uninitialized);
        quint32 state = quint32(qHash(QByteArray(name)));
        for (char& byte : noise) {
            state = state * 1664525u + 1013904223u;
            byte = char(state >> 24);
        }
        parts.push_back(stored(name, noise));
    }
    return zip(parts);
}

// A notice as a school may keep it for years: a short letter, and a scan of
// 10 MB that does not pack left in its package, so that every letter filled
// from it is a file of 10 MB.
QByteArray templateWithALargeScan()
{
    std::vector<Part> parts = frame(1);
    parts.push_back(
        packed("word/header1.xml", header(paragraph("%الشعار%") + paragraph("%المدرسة%"))));
    parts.push_back(packed("word/document.xml",
        kDocumentHead + paragraph("السيد ولي أمر الطالب %الاسم% المحترم")
            + paragraph("نفيدكم بأن ابنكم بالصف %الصف% قد تأخر دراسيًا.") + kDocumentTail));
    QByteArray noise(10 << 20, Qt::Uninitialized);
    quint32 state = 99;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    parts.push_back(stored("word/media/scan.bin", noise));
    return zip(parts);
}

struct Outcome
{
    QString added; // empty when stored
    QString filled; // empty when a letter holding the name was made
    long peakKb = -1;
    qint64 elapsedMs = -1;
    qint64 processorMs = -1;
};

// What a child process reported: its text, its own peak memory (not that of
// the programs it started, such as the office suite) and its time.
struct ChildReport
{
    QString text;
    long peakKb = -1;
    qint64 elapsedMs = -1; // -1: no report (crashed or stopped at the limit)
    qint64 processorMs = -1; // the processor time it used
};

// The clock time a child may take for each unit of its processor-time limit
// before it counts as hung: a child that waits without working is never
// ended by its processor time.
constexpr int kHangFactor = 10;

// Under the sanitizers every step costs several times as much, and the limit
// grows with it: a fill that grows faster than its input still runs far past.
#ifdef VARDELIO_ASAN
constexpr int kSanitizerSlowdown = 5;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

// Runs `work` in a child process that may use `limitMs` of processor time;
// the system ends it there. What a fill costs is its processor time, which a
// busy machine does not change (it only slows the clock), while a fill that
// grows faster than its input still runs into the limit.
ChildReport inChild(const std::function<QString()>& work, int limitMs)
{
    limitMs *= kSanitizerSlowdown;
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        // Whole seconds, rounded up; at the hard limit the system kills
        // the child, leaving no core file behind.
        const rlim_t seconds = rlim_t((limitMs + 999) / 1000);
        const rlimit processor { seconds, seconds };
        setrlimit(RLIMIT_CPU, &processor);
        const QString text = work();
        rusage self {};
        getrusage(RUSAGE_SELF, &self);
        const qint64 processorMs = qint64(self.ru_utime.tv_sec + self.ru_stime.tv_sec) * 1000
            + (self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1000;
        const QByteArray report = QByteArray::number(qlonglong(self.ru_maxrss)) + ' '
            + QByteArray::number(processorMs) + '\n' + text.toUtf8();
        (void)!::write(channel[1], report.constData(), size_t(report.size()));
        _exit(0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return {};
    }
    const qint64 hangMs = qint64(limitMs) * kHangFactor;
    QByteArray report;
    for (;;) {
        pollfd readable { channel[0], POLLIN, 0 };
        const qint64 left = hangMs - clock.elapsed();
        if (left <= 0 || ::poll(&readable, 1, int(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        report.append(buffer, got);
    }
    ::close(channel[0]);
    if (clock.elapsed() >= hangMs)
        ::kill(child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {};
    const qsizetype newline = report.indexOf('\n');
    const QList<QByteArray> figures = report.left(newline).split(' ');
    if (newline < 0 || figures.size() != 2)
        return {};
    ChildReport result;
    result.peakKb = figures[0].toLong();
    result.processorMs = figures[1].toLongLong();
    result.text = QString::fromUtf8(report.mid(newline + 1));
    result.elapsedMs = clock.elapsed();
    return result;
}

} // namespace

class TestHostileTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileTemplates_data();
    void hostileTemplates();
    void largeTemplatePrintedForAClass();

private:
    Outcome addAndFillInChild(const QString& path);
    QStringList dataFiles() const;
    int rowCount() const;

    std::unique_ptr<testing::ProgramFolder> m_folder;
    QTemporaryDir m_files;
    // What builds each row's template, by its file.
    QMap<QString, std::function<QByteArray()>> m_builders;
    QByteArray m_logo;
};

void TestHostileTemplates::initTestCase()
{
    QVERIFY(m_files.isValid());
    m_folder = std::make_unique<testing::ProgramFolder>();
    QFile logo(QStringLiteral(TEST_FIXTURES "/logo-96x48.gif"));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    m_logo = logo.readAll();
}

QStringList TestHostileTemplates::dataFiles() const
{
    return QDir(m_folder->file(QStringLiteral("data_folder")))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int TestHostileTemplates::rowCount() const
{
    db::Database database;
    database.open(m_folder->databasePath(), app::databaseKey());
    return database.query(QStringLiteral("select count(*) from forms_templates"))
        .rows[0][0]
        .toInt();
}

// In a child process: the template added to the store as the templates
// window adds it, then a notice filled from the stored copy (or, when it was
// refused, from the file itself, as a letter run would be given it).
Outcome TestHostileTemplates::addAndFillInChild(const QString& path)
{
    const ChildReport report = inChild(
        [&] {
            QString added;
            QString filled = QStringLiteral("no letter");
            QString source = path;
            try {
                db::Session session(m_folder->path());
                if (!session.start())
                    throw common::Error(QStringLiteral("no session"));
                letters::TemplateStore store(session);
                source = store.storedPath(store.add(kNotices, path));
            } catch (const common::Error& error) {
                added = error.message();
            }
            try {
                const TemplateFill fill = TemplateFill::load(source);
                const QByteArray letter
                    = fill.fill({ Replacement::text(QStringLiteral("%الاسم%"), kName),
                                    Replacement::text(
                                        QStringLiteral("%الصف%"), QStringLiteral("الثاني المتوسط")),
                                    Replacement::picture(QStringLiteral("%الشعار%")) },
                        { m_logo, QSizeF(90, 45) });
                filled
                    = letter.contains(kName.toUtf8()) ? QString() : QStringLiteral("name missing");
            } catch (const common::Error& error) {
                filled = error.message();
            }
            return added + QChar(0x1f) + filled;
        },
        kTimeLimitMs);
    const QStringList fields = report.text.split(QChar(0x1f));
    if (report.elapsedMs < 0 || fields.size() != 2)
        return {};
    return { fields[0], fields[1], report.peakKb, report.elapsedMs, report.processorMs };
}

namespace {

// A template with the placeholders and pictures of white pixels (a BMP's
// start and one byte repeated), which pack as well as a bomb.
QByteArray withWhitePictures(
    const QByteArray& placeholders, const std::vector<std::pair<QByteArray, int>>& pictures)
{
    std::vector<Part> parts = frame(0);
    parts.push_back(packed("word/document.xml", kDocumentHead + placeholders + kDocumentTail));
    for (const auto& [name, size] : pictures)
        parts.push_back(bomb("word/media/" + name, "BM", "\xff", size, {}));
    return zip(parts);
}

} // namespace

void TestHostileTemplates::hostileTemplates_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("added"); // the store's message, empty when stored
    QTest::addColumn<QString>("filled"); // the fill's message, empty when filled

    // Each row's template is built when the row runs, not here: a run of
    // one row (a share of the test's rows) builds only its own, and the
    // bombs of the other rows cost nothing.
    auto add = [&](const char* row, std::function<QByteArray()> build, const QString& added,
                   const QString& filled) {
        const QString path = m_files.filePath(QString::fromLatin1(row).replace(' ', '-') + ".dotx");
        m_builders.insert(path, std::move(build));
        QTest::newRow(row) << path << added << filled;
    };
    const QByteArray placeholders = paragraph("%الاسم% %الشعار%");

    // 250 MB of the letter's paragraphs in under 1 MB.
    const QString documentTooLarge = kTooLarge
        + "نص المستند أكبر من 16 ميغابايت بعد فك الضغط، وهو أكبر ما يقبله البرنامج لنص واحد";
    add(
        "bomb in the body",
        [] {
            std::vector<Part> parts = frame(0);
            parts.push_back(bomb("word/document.xml", kDocumentHead, paragraph("%الاسم% نص الخطاب"),
                250 << 20, kDocumentTail));
            return zip(parts);
        },
        documentTooLarge, documentTooLarge);
    const QString headerTooLarge = kTooLarge
        + "نص رأس الصفحة أكبر من 16 ميغابايت بعد فك الضغط، وهو أكبر ما يقبله البرنامج لنص "
          "واحد";
    add(
        "bombs in eight headers",
        [placeholders] {
            std::vector<Part> parts = frame(8);
            parts.push_back(
                packed("word/document.xml", kDocumentHead + placeholders + kDocumentTail));
            Part headerBomb = bomb("word/header1.xml", header({}).chopped(8),
                paragraph("%الاسم% الترويسة"), 200 << 20, "</w:hdr>");
            for (int i = 1; i <= 8; ++i) {
                headerBomb.name = "word/header" + QByteArray::number(i) + ".xml";
                parts.push_back(headerBomb);
            }
            return zip(parts);
        },
        headerTooLarge, headerTooLarge);
    // Declares 100 KB and unpacks to 250 MB.
    add(
        "bomb under a false size",
        [] {
            std::vector<Part> parts = frame(0);
            Part lying = bomb("word/document.xml", kDocumentHead, paragraph("%الاسم% نص"),
                250 << 20, kDocumentTail);
            lying.size = 100 << 10;
            parts.push_back(lying);
            return zip(parts);
        },
        kDamaged, kDamaged);
    // A part of 4 MB of blanks, packed a thousand times.
    const QString packedTooWell = kTooLarge
        + "نص المستند يتمدد عند فك الضغط إلى أكثر من 400 ضعف حجمه في الملف، وهو أكثر ما "
          "يقبله البرنامج";
    add(
        "packed a thousand to one",
        [placeholders] {
            std::vector<Part> parts = frame(0);
            parts.push_back(bomb("word/document.xml", kDocumentHead + placeholders, " ", 4 << 20,
                "</w:body></w:document>"));
            return zip(parts);
        },
        packedTooWell, packedTooWell);
    const QString tooManyParts
        = kTooLarge + "عدد أجزائه من صور ونصوص وغيرها أكثر من 1,000، وهو أكثر ما يقبله البرنامج";
    add(
        "sixty thousand parts",
        [placeholders] {
            std::vector<Part> parts = frame(0);
            parts.push_back(
                packed("word/document.xml", kDocumentHead + placeholders + kDocumentTail));
            for (int i = 0; i < 60000; ++i)
                parts.push_back(stored("word/media/p" + QByteArray::number(i), "x"));
            return zip(parts);
        },
        tooManyParts, tooManyParts);
    // A thousand headers that all unpack the same 60 KB.
    add(
        "parts sharing their data",
        [] {
            std::vector<Part> parts;
            for (int i = 1; i <= 1000; ++i)
                parts.push_back(bomb("word/header" + QByteArray::number(i) + ".xml", {},
                    paragraph("%الاسم%"), 60 << 10, {}));
            std::vector<Part> frameParts = frame(1000);
            parts.insert(parts.end(), frameParts.begin(), frameParts.end());
            return zip(parts, true);
        },
        kDamaged, kDamaged);
    add(
        "entity declarations",
        [] {
            return wordTemplateOf(kDeclaration + R"(<!DOCTYPE w:document [<!ENTITY a "aaaaaaaaaa">)"
                + R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
                + "<w:document " + kNamespaces + "><w:body>" + paragraph("%الاسم% &c;&c;&c;")
                + kDocumentTail);
        },
        kDamaged, kDamaged);
    add(
        "truncated", [placeholders] { return wordTemplate(placeholders).chopped(300); }, kDamaged,
        kDamaged);
    add(
        "not a package", [] { return QByteArray("%الاسم% ليس نموذجًا"); }, kDamaged, kDamaged);
    // Stored without packing, as the three after it: each is refused by its
    // own limit, not by how well it packs.
    const QString textTooLong
        = kTooLarge + "في نص المستند مقطع متصل أطول من 4 ميغابايت، وهو أطول ما يقبله البرنامج";
    add(
        "one text of 8 MB",
        [] { return wordTemplate(paragraph("%الاسم% " + QByteArray(8 << 20, 'x')), false); },
        textTooLong, textTooLong);
    const QString tooManyTags = kTooLarge
        + "عدد ما في نصوصه من فقرات ومقاطع وتنسيقات أكثر من 600,000، وهو أكثر ما يقبله البرنامج";
    add(
        "a flood of tags",
        [placeholders] {
            return wordTemplate(placeholders + QByteArray("<w:r/>").repeated(1000000), false);
        },
        tooManyTags, tooManyTags);
    const QString tooManyAttributes
        = kTooLarge + "عدد خصائص التنسيق في نصوصه أكثر من 1,200,000، وهو أكثر ما يقبله البرنامج";
    add(
        "a flood of attributes",
        [placeholders] {
            return wordTemplate(placeholders
                    + QByteArray(R"(<w:p a="" b="" c="" d="" e="" f=""/>)").repeated(220000),
                false);
        },
        tooManyAttributes, tooManyAttributes);
    add(
        "a file of 40 MB",
        [] {
            std::vector<Part> parts = frame(0);
            parts.push_back(stored("word/document.xml", kDocumentHead + kDocumentTail));
            parts.push_back(stored("word/media/film.bin", QByteArray(40 << 20, 'f')));
            return zip(parts);
        },
        kTooLarge + "حجم ملفه أكبر من 32 ميغابايت، وهو أكبر ملف نموذج يقبله البرنامج",
        kTooLarge + "حجم ملفه أكبر من 32 ميغابايت، وهو أكبر ملف نموذج يقبله البرنامج");
    // 150,000 elements each inside the one before.
    add(
        "nested 150,000 deep",
        [] {
            const int depth = 150000;
            QByteArray body = "<w:p>";
            for (int i = 0; i < depth; ++i)
                body += "<w:hyperlink>";
            body += "<w:r><w:t>%الاسم%</w:t></w:r>";
            for (int i = 0; i < depth; ++i)
                body += "</w:hyperlink>";
            return wordTemplate(body + "</w:p>", false);
        },
        QString(), QString());
    // Stored, but every letter would hold a million logos.
    add(
        "a million logos",
        [] {
            QByteArray runs;
            for (int i = 0; i < 4; ++i)
                runs += "<w:r><w:t>" + QStringLiteral("%الشعار%").toUtf8().repeated(250000)
                    + "</w:t></w:r>";
            return wordTemplate("<w:p>" + runs + "</w:p>" + paragraph("%الاسم%"), false);
        },
        QString(),
        kTooLarge
            + "الخطاب المعبأ منه يبلغ أكثر من 64 ميغابايت من النصوص، وهو أكبر خطاب يصنعه "
              "البرنامج");
    // A white picture of 12 MB packs as well as a bomb; it is only copied.
    add(
        "a white picture",
        [placeholders] {
            return withWhitePictures(placeholders, { { "white.bmp", 12 << 20 } });
        },
        QString(), QString());
    add(
        "just inside every limit", [] { return templateAtTheLimits(); }, QString(), QString());
    add(
        "the most elements a template may hold",
        [] {
            return wordTemplate(paragraph("%الاسم%") + "<w:p>"
                    + QByteArray(R"(<w:r a="" b=""/>x)").repeated(595000) + "</w:p>",
                false);
        },
        QString(), QString());
    add(
        "a large school's notice", [] { return longSchoolTemplate(); }, QString(), QString());
    // Pictures are only copied into the letters, never unpacked: one larger
    // than a text may be is taken, within the package's total.
    add(
        "a scanned letterhead of 26 MB in the body and the header",
        [] { return testing::scannedLetterheadTemplate(false); }, QString(), QString());
    add(
        "a grainy scan of 26 MB in the body and the header",
        [] { return testing::scannedLetterheadTemplate(true); }, QString(), QString());
    const QString pictureTooLarge = kTooLarge + "الصورة " + common::isolated("scan.bmp")
        + " أكبر من 64 ميغابايت بعد فك الضغط، وهو أكبر ما يقبله البرنامج لكل ما في النموذج من "
          "صور ونصوص معًا";
    add(
        "a picture of 70 MB",
        [placeholders] {
            return withWhitePictures(placeholders, { { "scan.bmp", 70 << 20 } });
        },
        pictureTooLarge, pictureTooLarge);
    const QString picturesTooLarge = kTooLarge
        + "ما فيه من صور ونصوص أكبر من 64 ميغابايت بعد فك الضغط، وهو أكبر ما يقبله البرنامج، "
          "وأكبر أجزائه الصورة "
        + common::isolated("back.bmp");
    add(
        "two pictures of 70 MB together",
        [placeholders] {
            return withWhitePictures(
                placeholders, { { "front.bmp", 30 << 20 }, { "back.bmp", 40 << 20 } });
        },
        picturesTooLarge, picturesTooLarge);
}

void TestHostileTemplates::hostileTemplates()
{
    QFETCH(QString, fileName);
    QFETCH(QString, added);
    QFETCH(QString, filled);
    {
        const QByteArray bytes = m_builders.value(fileName)();
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    const int rowsBefore = rowCount();
    const QStringList filesBefore = dataFiles();

    const Outcome outcome = addAndFillInChild(fileName);
    QVERIFY2(outcome.elapsedMs >= 0,
        "the child did not report: it crashed or ran past its limit of processor time");
    qInfo("%s: peak %ld MB, %lld ms of processor time (%lld ms on the clock)",
        QTest::currentDataTag(), outcome.peakKb / 1024, outcome.processorMs, outcome.elapsedMs);
    QCOMPARE(outcome.added, added);
    QCOMPARE(outcome.filled, filled);
#ifndef VARDELIO_ASAN
    // Under AddressSanitizer the shadow memory makes the figure meaningless.
    QVERIFY2(outcome.peakKb < kBudgetKb,
        qPrintable(QStringLiteral("peak %1 MB").arg(outcome.peakKb / 1024)));
#endif

    // A refused template leaves the store as it was; a stored one is one
    // more row and one more copy.
    if (added.isEmpty()) {
        QCOMPARE(rowCount(), rowsBefore + 1);
        QCOMPARE(dataFiles().size(), filesBefore.size() + 1);
    } else {
        QCOMPARE(rowCount(), rowsBefore);
        QCOMPARE(dataFiles(), filesBefore);
    }
}

// A template inside the limits whose letters are 10 MB each, printed for a
// class of 40: the run keeps no letter in memory, so its peak is that of one
// letter, and every letter still goes to the printer, one job each, in order.
void TestHostileTemplates::largeTemplatePrintedForAClass()
{
    const QString path = m_files.filePath(QStringLiteral("large-scan.dotx"));
    {
        const QByteArray bytes = templateWithALargeScan();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    testing::PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    QStringList names;
    for (int i = 1; i <= 40; ++i)
        names << QStringLiteral("الطالب رقم %1").arg(i);

    // The office suite's conversion of 40 letters and the print server's 40
    // jobs take longer than reading a template; memory is what is measured.
    const ChildReport report = inChild(
        [&] {
            try {
                db::Session session(m_folder->path());
                if (!session.start())
                    return QStringLiteral("no session");
                letters::TemplateStore store(session);
                letters::LetterRunSetup setup { store.storedPath(store.add(kNotices, path)),
                    { m_logo, QSizeF(90, 45) } };
                setup.content = [](const letters::TickedStudent& student) {
                    return std::optional<QList<Replacement>>(
                        { Replacement::text(QStringLiteral("%الاسم%"), student.name),
                            Replacement::text(
                                QStringLiteral("%الصف%"), QStringLiteral("الثاني المتوسط")),
                            Replacement::picture(QStringLiteral("%الشعار%")) });
                };
                QList<letters::TickedStudent> students;
                for (int row = 0; row < names.size(); ++row)
                    students.append({ row, names[row], {} });
                return letters::LetterRun(setup).print(students, int(students.size())).message();
            } catch (const common::Error& error) {
                return error.message();
            }
        },
        60000);
    QVERIFY2(report.elapsedMs >= 0, "the child did not report: it crashed or took too long");
    qInfo("40 letters of 10 MB: peak %ld MB, %lld ms of processor time (%lld ms on the clock)",
        report.peakKb / 1024, report.processorMs, report.elapsedMs);
    QCOMPARE(report.text, QStringLiteral("تم إرسال جميع أوامر الطباعة"));
    QCOMPARE(cups.jobTitles(), names);
#ifndef VARDELIO_ASAN
    QVERIFY2(report.peakKb < kBudgetKb,
        qPrintable(QStringLiteral("peak %1 MB").arg(report.peakKb / 1024)));
#endif
}

QTEST_GUILESS_MAIN(TestHostileTemplates)
#include "tst_hostile_templates.moc"
