#pragma once

#include "core/db/database.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

namespace db {

// The rows of one query held in memory in the query's order, with a current
// row and the cursor behaviour the windows rely on:
// - the record count is exact as soon as the set is open;
// - the absolute position numbers the current row from 1; there is none
//   before the first row (bof()) or after the last (eof());
// - an open set with rows starts on its first row;
// - add, update and delete reach the file at once; an update or delete of a
//   row that is no longer in the file (another program deleted it since the
//   set was read) writes nothing and throws db::RowGone;
// - a field written without update() is stored when the cursor leaves the row.
// Field names are matched without regard to letter case.
//
// A set opened on "select * from <table> ..." can be written; any other
// query (distinct lists, joins) is read-only.
class Recordset : public QObject
{
    Q_OBJECT
public:
    explicit Recordset(QObject* parent = nullptr);

    // Opening a set that is already open is an error, as callers must close first.
    void open(Database& database, const QString& sql, const QVariantList& params = {});
    // Closes the set if it is open, then opens it on the new query.
    void reopen(Database& database, const QString& sql, const QVariantList& params = {});
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const { return m_rows.size(); }
    // The current row's number from 1; none at either end of the set.
    std::optional<int> absolutePosition() const;
    void setAbsolutePosition(int position);
    bool bof() const;
    bool eof() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    QStringList fields() const { return m_fields; }
    bool hasField(const QString& field) const;
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    void setValue(const QString& field, const QVariant& value);

    void addNew();
    void update();
    void cancelUpdate();
    void deleteCurrent();

    // Rows as read, for grids bound to the set.
    QVariant valueAt(int row, int column) const { return m_rows.at(row).values.at(column); }
    int currentIndex() const { return m_index; }
    // The current row's rowid in its table (a set that can be written); 0
    // for a row being added. Throws DbError when there is no current row.
    qint64 rowId() const;
    QString table() const { return m_table; }

Q_SIGNALS:
    // Rows were added, removed or changed, or the set was reopened.
    void rowsChanged();
    void currentChanged();

private:
    struct Row
    {
        qint64 rowid = 0;
        QVector<QVariant> values;
    };
    int columnOf(const QString& field) const;
    void requireOpen() const;
    void requireCurrent() const;
    void requireWritable() const;
    void storePending();
    void setIndex(int index);
    void loadRow(int index);

    Database* m_db = nullptr;
    bool m_open = false;
    QString m_table;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> column
    QVector<Row> m_rows;
    int m_index = -1; // -1 = BOF, m_rows.size() = EOF
    bool m_deletedCurrent = false;
    bool m_adding = false;
    int m_indexBeforeAdd = -1; // the row a cancelled add returns to
    QHash<int, QVariant> m_pending; // column -> value written but not stored
};

} // namespace db
