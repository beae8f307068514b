#include "core/letters/letter_run.h"
#include "core/common/bidi.h"
#include "core/common/one_line.h"
#include "core/program_folder/names.h"

#include "core/db/session.h"
#include "core/platform/desktop/desktop.h"
#include "core/platform/office/pdf_converter.h"
#include "core/platform/office/printing.h"
#include "core/platform/office/run_folders.h"
#include "core/platform/office/show_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace letters {

using platform::docx::FillError;
using platform::docx::Replacement;

namespace {

// A logo length in single precision, as the letters have always sized the
// logo: nothing unless it is a positive number within a float's range.
std::optional<float> singlePrecision(const app::Points& length)
{
    const std::optional<double> points = length.points();
    if (!points || (!std::isinf(*points) && *points > std::numeric_limits<float>::max())
        || float(*points) == 0)
        return std::nullopt;
    return float(*points);
}

} // namespace

QString PrintOutcome::message() const
{
    QString text;
    if (failures.isEmpty()) {
        text = QStringLiteral("تم إرسال جميع أوامر الطباعة");
    } else {
        QStringList lines;
        for (const LetterFailure& failure : failures)
            lines << QStringLiteral("%1: %2").arg(common::isolated(failure.name), failure.reason);
        text = QStringLiteral("تعذرت طباعة %1 من الخطابات، وأرسل %2 منها إلى الطابعة:\n%3")
                   .arg(failures.size())
                   .arg(sent)
                   .arg(lines.join(QLatin1Char('\n')));
    }
    if (sent > 0 && !stoppedPrinter.isEmpty()) {
        text += QStringLiteral("\nلكن الطابعة %1 متوقفة: ما أُرسل إليها ينتظر في قائمتها ولن "
                               "يُطبع حتى تعود إلى العمل.")
                    .arg(common::isolated(stoppedPrinter));
        if (!stopReason.isEmpty())
            text += QStringLiteral("\n(سبب التوقف: \"%1\")").arg(common::isolated(stopReason));
    }
    return text;
}

namespace {

// The template the run reads. A fixed template of the program folder has a
// message of its own for a missing file; a chosen one is told in the run's
// words.
platform::docx::TemplateFill readTemplate(const LetterRunSetup& setup)
{
    const QString& path = setup.templatePath;
    if (!setup.templateMissing.isEmpty() && !platform::desktop::ordinaryFileExists(path))
        throw common::Error(setup.templateMissing);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw FillError(QStringLiteral("ملف النموذج غير موجود .. ربما تم حذفه، اختر "
                                       "النموذج مرة أخرى\n%1")
                            .arg(common::isolatedPath(path)));
    try {
        return platform::docx::TemplateFill::load(path);
    } catch (const FillError& error) {
        if (error.isDamage() && !setup.templateDamaged.isEmpty())
            throw common::Error(setup.templateDamaged);
        throw;
    }
}

} // namespace

LetterRun::LetterRun(LetterRunSetup setup)
    : m_setup(std::move(setup))
    , m_template(readTemplate(m_setup))
{
}

LetterRun::~LetterRun() = default;

void LetterRun::add(const QString& name, const QList<Replacement>& replacements)
{
    Letter letter;
    letter.name = name;
    try {
        // The letter's bytes live only until they are on the disk.
        letter.path = write(int(m_letters.size()) + 1,
            m_template.fill(replacements, m_setup.picture), &letter.failure);
    } catch (const FillError& error) {
        letter.failure = error.message();
    }
    m_letters.append(letter);
}

QString LetterRun::write(int number, const QByteArray& bytes, QString* failure)
{
    if (!m_folder)
        m_folder = std::make_unique<QTemporaryDir>(
            platform::office::runFolderPattern(QStringLiteral("print")));
    if (!m_folder->isValid()) {
        *failure = QStringLiteral("تعذر إنشاء مجلد مؤقت للطباعة");
        return {};
    }
    // Files are numbered: two students of one name still get two letters.
    const QString path
        = QDir(m_folder->path())
              .filePath(QStringLiteral("letter-%1.docx").arg(number, 4, 10, QLatin1Char('0')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        *failure = QStringLiteral("تعذر حفظ الخطاب في المجلد المؤقت");
        return {};
    }
    return path;
}

PrintOutcome LetterRun::printLetters(const common::Progress& progress) const
{
    PrintOutcome outcome;
    const int total = int(m_letters.size());
    // Letters are counted in their order: one is counted once it and every
    // letter before it have been sent or have failed.
    int handled = 0;
    const auto handledUpTo = [&](int letter) {
        for (; handled < letter; ++handled) {
            if (progress)
                progress(handled + 1, total);
        }
    };
    if (progress)
        progress(0, total);
    std::vector<QString> reasons(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        reasons[size_t(i)] = m_letters[i].failure;

    // Nothing is converted when no printer could take the letters.
    QString printer = platform::office::defaultPrinter();
    QStringList documents;
    std::vector<int> letterOf; // of each document
    for (int i = 0; i < total; ++i) {
        QString& reason = reasons[size_t(i)];
        if (!reason.isEmpty())
            continue;
        if (printer.isEmpty()) {
            reason = QStringLiteral("لا توجد طابعة افتراضية");
            continue;
        }
        letterOf.push_back(i);
        documents << m_letters[i].path;
    }

    if (!documents.isEmpty()) {
        // Each letter goes to the printer as soon as its PDF is written,
        // while the office converts the next ones.
        std::vector<bool> converted(letterOf.size(), false);
        const platform::office::ConvertResult result = platform::office::convertToPdf(documents,
            QDir(m_folder->path()).filePath(QStringLiteral("pdf")),
            platform::office::conversionTimeLimitMs(), [&](int document, const QString& pdf) {
                const int letter = letterOf[size_t(document)];
                handledUpTo(letter);
                converted[size_t(document)] = true;
                QFile::remove(documents[document]);
                const platform::office::PrintJob job
                    = platform::office::printFile(pdf, m_letters[letter].name, printer);
                if (job.ok)
                    ++outcome.sent;
                else
                    reasons[size_t(letter)] = job.message;
                QFile::remove(pdf);
                handledUpTo(letter + 1);
            });
        for (size_t document = 0; document < letterOf.size(); ++document) {
            QFile::remove(documents[int(document)]);
            if (!converted[document]) {
                reasons[size_t(letterOf[document])] = result.message.isEmpty() || result.ok
                    ? QStringLiteral("تعذر تحويل الخطاب إلى PDF")
                    : result.message.section(QLatin1Char('\n'), 0, 0);
            }
        }
    }

    // A stopped printer takes the jobs and keeps them: the secretary must
    // hear that nothing has come out.
    if (outcome.sent > 0) {
        const platform::office::PrinterState state = platform::office::printerState(printer);
        if (state.stopped) {
            outcome.stoppedPrinter = printer;
            outcome.stopReason = state.reason;
        }
    }
    for (int i = 0; i < total; ++i) {
        if (!reasons[size_t(i)].isEmpty())
            outcome.failures.append({ m_letters[i].name, reasons[size_t(i)] });
    }
    handledUpTo(total);
    return outcome;
}

std::optional<QList<Replacement>> LetterRun::contentOf(
    const TickedStudent& student, QString* reason) const
{
    try {
        std::optional<QList<Replacement>> content = m_setup.content(student);
        if (!content)
            *reason = m_setup.studentMissing;
        return content;
    } catch (const common::Error& error) {
        *reason = error.message();
        return std::nullopt;
    }
}

void LetterRun::preview(const TickedStudent& student) const
{
    const QString name = common::oneLine(student.name);
    QString reason;
    const std::optional<QList<Replacement>> content = contentOf(student, &reason);
    if (!content)
        throw common::Error(QStringLiteral("%1: %2").arg(common::isolated(name), reason));
    const QByteArray bytes
        = m_template.fill(*content, m_setup.picture, platform::docx::Output::Template);
    const platform::office::ShowResult shown = platform::office::showDocumentBytes(bytes, name);
    if (!shown.ok)
        throw common::Error(shown.message);
}

PrintOutcome LetterRun::print(
    const QList<TickedStudent>& students, int listed, const common::Progress& progress)
{
    // The bar counts each listed student once, spread over the run's two
    // passes through the list: a third of the way as the letters are made,
    // the other two thirds as they are converted and sent, which go on
    // together letter by letter. `made` and `printed` are the rows of the
    // list each pass has gone past; every step moves the bar by one.
    qint64 made = 0;
    qint64 printed = 0;
    int shown = -1;
    const auto advance = [&] {
        const int reached = int((made + 2 * printed) / 3);
        while (shown < reached) {
            ++shown;
            if (progress)
                progress(shown, listed);
        }
    };
    advance();
    // The list row of each letter of the run. A student without a letter
    // keeps a place in the run, so failures are told in the order of the
    // list.
    QList<int> rowOfLetter;
    for (const TickedStudent& student : students) {
        const QString name = common::oneLine(student.name);
        QString reason;
        const std::optional<QList<Replacement>> content = contentOf(student, &reason);
        if (content)
            add(name, *content);
        else
            m_letters.append({ name, {}, reason });
        const int row = std::clamp(student.listRow, 0, std::max(0, listed - 1));
        rowOfLetter << row;
        made = std::max(made, qint64(row) + 1);
        advance();
    }
    made = listed;
    advance();
    const PrintOutcome outcome = printLetters([&](int done, int) {
        if (done > 0) {
            printed = std::max(printed, qint64(rowOfLetter.at(done - 1)) + 1);
            advance();
        }
    });
    printed = listed;
    advance();
    return outcome;
}

platform::docx::FillPicture schoolLogo(const db::Session& session)
{
    platform::docx::FillPicture picture;
    const QString path = session.dataPath(QString::fromLatin1(program_folder::kLogoName));
    // A logo never chosen leaves its place empty, as in the reports; a file
    // that is there but cannot be read stays a failure of the letters that
    // ask for it. A link to nothing is a file there.
    const QFileInfo logo(path);
    picture.absent = !logo.exists() && !logo.isSymLink();
    QFile file(path);
    if (!picture.absent && file.open(QIODevice::ReadOnly))
        picture.bytes = file.readAll();
    const app::SchoolSettings& settings = session.settings();
    const std::optional<float> height = singlePrecision(settings.logoHeight);
    const std::optional<float> width = singlePrecision(settings.logoWidth);
    if (height && width)
        picture.size = QSizeF(*width, *height);
    return picture;
}

Replacement logoReplacement()
{
    return Replacement::picture(QStringLiteral("%الشعار%"));
}

} // namespace letters
