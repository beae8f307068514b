#pragma once

// The store of the letter templates the school imports: one row of
// forms_templates per template and a copy of its file in the data folder,
// named by the template's stamp and extension. Only this store writes either.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Session;
}

namespace letters {

struct StoredTemplate
{
    QString name; // nam_template: the file's name without folder and extension
    QString extension; // typ_template: ".dotx" or ".docx"
    QString stamp; // code_template: "2015-12-09-14-30-05"
};

class TemplateStore
{
public:
    explicit TemplateStore(db::Session& session);

    // The templates of one kind in the order they were added.
    QList<StoredTemplate> list(const QString& kind);

    // Stores a copy of the file under the kind and returns the new template.
    // Only Word templates and documents are taken: a .dotx or .docx is
    // checked to be one, within the reading limits of templates, and copied
    // byte for byte under its own extension; a .dot or .doc (the older binary
    // forms) is converted once by the office suite to .dotx or .docx. The
    // stamp is the Gregorian date and time of `now`; a second template
    // stamped in the same second gets "-2", "-3" … after it, so no two share
    // a stored file. Throws common::Error with the message to show; then
    // nothing is stored. The stamp is chosen and the row added in one
    // transaction holding the write lock, with the copy written between:
    // under a passing name, renamed when whole. A program ended part way
    // leaves at most a file under the passing name, which clearLeftovers()
    // removes, or a whole copy without a row, which costs disk only.
    StoredTemplate add(const QString& kind, const QString& file,
        const QDateTime& now = QDateTime::currentDateTime());

    // Removes what an addition cut short left in the data folder: copies
    // still under their passing name ("<stamp>.dotx.part"), which no row can
    // name. A whole stored copy stays whether or not a row names it: a
    // database put back from a backup lacks the rows of later templates, and
    // putting the newer one back again must find their copies. Called when
    // the program starts; a file that cannot be removed is left for the next
    // start.
    void clearLeftovers();

    // Whether a row of the kind with the stamp exists.
    bool contains(const QString& kind, const QString& stamp);
    // Removes the row of the kind with that stamp, as one transaction
    // holding the write lock, then its stored copy (when there is one). A
    // row no longer stored (another program deleted it since the list was
    // read) throws db::RowGone, and nothing is removed, its copy neither.
    // Throws db::DbError when the database fails.
    void remove(const QString& kind, const QString& stamp);

    // The extensions of the files add() takes, in lower case: ".dotx",
    // ".docx", ".dot", ".doc" (any case of them is taken).
    static QStringList acceptedExtensions();

    // The full path of a template's stored copy.
    QString storedPath(const StoredTemplate& stored) const;

    // "2015-12-09-14-30-05": the date and time under the Gregorian calendar.
    static QString stampOf(const QDateTime& moment);
    // The file name split at its last ".": "a.b.dotx" gives {"a.b", ".dotx"};
    // a name without "." gives an empty extension.
    static std::pair<QString, QString> splitFileName(const QString& fileName);

private:
    db::Session& m_session;
};

} // namespace letters
