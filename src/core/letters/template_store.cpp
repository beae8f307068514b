#include "core/letters/template_store.h"
#include "core/common/bidi.h"
#include "core/common/shared_folder.h"

#include "core/db/row_gone.h"
#include "core/db/session.h"
#include "core/platform/docx/template_fill.h"
#include "core/platform/office/pdf_converter.h"
#include "core/platform/office/run_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace letters {

namespace {

const QString kNotATemplate = QStringLiteral(
    "الملف المختار ليس نموذجًا أو مستندًا من وورد، اختر ملفًا بامتداد dotx أو docx أو dot أو doc");

// A kind of file the store takes, and what it keeps of it.
struct AcceptedKind
{
    QLatin1String extension; // of the chosen file, in lower case
    QLatin1String storedExtension; // of the stored copy
    // The office suite's filter that converts the older binary form to the
    // stored one; empty when the file is copied as it is.
    QLatin1String conversion;
};

// Documents are taken as well as templates: the fill reads both alike, and
// schools keep most of their letters as documents.
constexpr AcceptedKind kAcceptedKinds[] = {
    { QLatin1String(".dotx"), QLatin1String(".dotx"), QLatin1String() },
    { QLatin1String(".docx"), QLatin1String(".docx"), QLatin1String() },
    { QLatin1String(".dot"), QLatin1String(".dotx"),
        QLatin1String("dotx:MS Word 2007 XML Template") },
    { QLatin1String(".doc"), QLatin1String(".docx"), QLatin1String("docx:MS Word 2007 XML") },
};

const AcceptedKind* acceptedKind(const QString& extension)
{
    for (const AcceptedKind& kind : kAcceptedKinds) {
        if (extension.compare(kind.extension, Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

// The template as a refusal names it: "لم يعد هذا النموذج موجوداً".
const QString kThisTemplate = QStringLiteral("النموذج");

// The copy of a template while it is written: "<stamp>.dotx.part".
const QString kPartialSuffix = QStringLiteral(".part");

// The name this store gives a copy while it is written:
// "2015-12-09-14-30-05-2.docx.part".
const QRegularExpression& partialName()
{
    static const QRegularExpression name(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}(?:-\\d+)?\\.(?:dotx|docx)\\.part$"));
    return name;
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw common::Error(
            QStringLiteral("تعذر قراءة الملف المختار\n%1").arg(common::isolatedPath(path)));
    // Nothing past the size a template may have is read at all.
    if (file.size() > platform::docx::TemplateLimits {}.fileBytes)
        throw platform::docx::FillError::fileTooLarge({});
    return file.readAll();
}

// Writes the bytes and puts them on the disk before the file is renamed, so
// that a stored copy is never a short one. The copy is the school's: made
// for its owner alone, then given the data folder's group and the group's
// rights when the folder is shared, so that every account of the school can
// read it and remove it.
bool writeDurably(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // A disk that keeps no modes refuses the change, and has none to give.
    [[maybe_unused]] const int shared = common::shareFileLikeFolder(
        file.handle(), QFile::encodeName(QFileInfo(path).absolutePath()).toStdString());
    return file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
}

// Puts the folder's entries (a rename) on the disk.
void syncFolder(const QString& folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

// The binary .dot and .doc of older word processors are OLE compound files.
bool isCompoundFile(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

// Converts a .dot or .doc to its OOXML form with the office suite (private
// profile, macros off) and returns the new file's bytes.
QByteArray convertBinary(const QByteArray& bytes, const AcceptedKind& kind)
{
    QTemporaryDir work(platform::office::runFolderPattern(QStringLiteral("template")));
    if (!work.isValid())
        throw common::Error(QStringLiteral("تعذر إنشاء مجلد مؤقت لتحويل النموذج"));
    const QString source = QDir(work.path()).filePath(QStringLiteral("template") + kind.extension);
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw common::Error(QStringLiteral("تعذر إنشاء مجلد مؤقت لتحويل النموذج"));
    file.close();
    const platform::office::ConvertResult converted = platform::office::convertDocuments({ source },
        QDir(work.path()).filePath(QStringLiteral("out")), kind.conversion,
        QString(kind.storedExtension).mid(1));
    if (!converted.ok)
        throw common::Error(
            QStringLiteral("تعذر تحويل النموذج من صيغة %1 إلى %2، تأكد من أن "
                           "الملف سليم ومن وجود برنامج LibreOffice")
                .arg(QString(kind.extension).mid(1), QString(kind.storedExtension).mid(1)));
    return readWhole(converted.pdfs.first());
}

} // namespace

TemplateStore::TemplateStore(db::Session& session)
    : m_session(session)
{
}

QList<StoredTemplate> TemplateStore::list(const QString& kind)
{
    db::Recordset rs;
    rs.reopen(m_session.database(),
        QStringLiteral("select * from forms_templates where kind_template = ? order by nom"),
        { kind });
    QList<StoredTemplate> templates;
    for (rs.moveFirst(); rs.recordCount() > 0 && !rs.eof(); rs.moveNext())
        templates.append({ rs.text(QStringLiteral("nam_template")),
            rs.text(QStringLiteral("typ_template")), rs.text(QStringLiteral("code_template")) });
    return templates;
}

QStringList TemplateStore::acceptedExtensions()
{
    QStringList extensions;
    for (const AcceptedKind& kind : kAcceptedKinds)
        extensions << kind.extension;
    return extensions;
}

QString TemplateStore::storedPath(const StoredTemplate& stored) const
{
    return m_session.dataPath(stored.stamp + stored.extension);
}

QString TemplateStore::stampOf(const QDateTime& moment)
{
    // Formatted by hand: the stamp is Gregorian whatever the locale or the
    // calendar of the moment.
    const QDate date = moment.date();
    const QTime time = moment.time();
    return QStringLiteral("%1-%2-%3-%4-%5-%6")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

std::pair<QString, QString> TemplateStore::splitFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return { fileName, QString() };
    return { fileName.left(dot), fileName.mid(dot) };
}

StoredTemplate TemplateStore::add(const QString& kind, const QString& file, const QDateTime& now)
{
    const auto [name, extension] = splitFileName(QFileInfo(file).fileName());
    const AcceptedKind* fileKind = acceptedKind(extension);
    if (!fileKind)
        throw common::Error(kNotATemplate);
    if (!QFileInfo(file).isFile())
        throw common::Error(
            QStringLiteral("الملف المختار غير موجود\n%1").arg(common::isolatedPath(file)));

    QByteArray bytes = readWhole(file);
    if (!fileKind->conversion.isEmpty()) {
        if (!isCompoundFile(bytes))
            throw common::Error(kNotATemplate);
        bytes = convertBinary(bytes, *fileKind);
    }
    // Throws a message for the user when the file is no Word document or
    // template, or is past the limits.
    platform::docx::TemplateFill::fromBytes(bytes);

    StoredTemplate stored;
    stored.name = name;
    stored.extension = fileKind->storedExtension;
    const QString base = stampOf(now);
    db::Database& database = m_session.database();
    // The stamp is chosen, the copy written and the row added under the
    // write lock, so that no other program takes the same stamp in between.
    // The copy is written under a passing name and given its own only when
    // whole, and the row comes last: a failure leaves neither behind, and a
    // program killed part way leaves what clearLeftovers() removes, or a
    // whole copy whose row the engine rolls back.
    QString target;
    try {
        db::inTransactionAllOrNothing(database, [&] {
            stored.stamp = base;
            for (int n = 2; QFileInfo::exists(storedPath(stored))
                 || !database
                         .query(QStringLiteral(
                                    "select nom from forms_templates where code_template = ?"),
                             { stored.stamp })
                         .rows.isEmpty();
                 ++n)
                stored.stamp = base + QStringLiteral("-%1").arg(n);

            const QString copy = storedPath(stored);
            const QString partial = copy + kPartialSuffix;
            if (!writeDurably(partial, bytes) || !QFile::rename(partial, copy)) {
                QFile::remove(partial);
                throw common::Error(QStringLiteral("تعذر حفظ نسخة النموذج في مجلد البيانات\n%1")
                                        .arg(common::isolatedPath(copy)));
            }
            target = copy;
            syncFolder(QFileInfo(target).absolutePath());
            database.exec(QStringLiteral("INSERT INTO forms_templates (kind_template, "
                                         "nam_template, typ_template, code_template) "
                                         "VALUES (?, ?, ?, ?)"),
                { kind, stored.name, stored.extension, stored.stamp });
        });
    } catch (...) {
        if (!target.isEmpty())
            QFile::remove(target);
        throw;
    }
    return stored;
}

bool TemplateStore::contains(const QString& kind, const QString& stamp)
{
    return !m_session.database()
                .query(QStringLiteral("select nom from forms_templates where kind_template = ? and "
                                      "code_template = ?"),
                    { kind, stamp })
                .rows.isEmpty();
}

void TemplateStore::remove(const QString& kind, const QString& stamp)
{
    db::Database& database = m_session.database();
    QString path;
    db::inTransactionAllOrNothing(database, [&] {
        const db::QueryResult found = database.query(
            QStringLiteral("select nom, nam_template, typ_template, code_template from "
                           "forms_templates where kind_template = ? and code_template = ? "
                           "order by nom limit 1"),
            { kind, stamp });
        if (found.rows.isEmpty())
            throw db::RowGone(kThisTemplate, db::RowChange::Delete);
        const auto& row = found.rows.first();
        path = storedPath({ row.at(1).toString(), row.at(2).toString(), row.at(3).toString() });
        database.exec(QStringLiteral("delete from forms_templates where nom = ?"), { row.at(0) });
    });
    // The row goes first: a program ended between the two leaves a copy
    // without a row, which costs disk only, rather than a row without its
    // copy. A copy that cannot be removed stays behind; a row another
    // program deleted leaves its copy to it.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

void TemplateStore::clearLeftovers()
{
    const QDir folder(m_session.dataPath());
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (partialName().match(file.fileName()).hasMatch() && !file.isSymLink())
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace letters
