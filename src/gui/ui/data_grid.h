#pragma once

#include "core/db/recordset.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace ui {

// A column of a data grid: caption, field, and optionally how the value shows.
struct GridColumn
{
    QString caption;
    QString field;
    std::function<QString(const QVariant&)> display = {};
};

// Rows of a recordset as a table model, in the recordset's order.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    void bind(db::Recordset* recordset, QList<GridColumn> columns);
    db::Recordset* recordset() const { return m_rs; }
    void setColumnCaption(int column, const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void reset();
    QPointer<db::Recordset> m_rs;
    QList<GridColumn> m_columns;
    QList<int> m_fieldColumns;
};

// The data-bound grid of the editor windows: shows a recordset's rows with the
// given captions, follows its current row, and makes the row the user picks
// current. Read-only; editing happens in the windows' entry views.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void bind(db::Recordset* recordset, QList<GridColumn> columns);
    void unbind();
    RecordsetModel* recordsetModel() const { return m_model; }
    void setColumnCaption(int column, const QString& caption);

    // Scrolls by whole rows (the wheel handling uses it).
    void scrollRows(int rows);

    // From now on every column is as wide as its contents and caption, and
    // the width left over goes to `column` (the one whose text runs longest).
    void fitColumnsToContents(int spareWidthColumn);
    // From now on, with fitColumnsToContents, `column` is never narrower
    // than `width`: room for what its rows may come to hold, not only what
    // they hold now.
    void setMinimumColumnWidth(int column, int width);

Q_SIGNALS:
    // The user picked a row, or the recordset moved.
    void positionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followRecordset();
    void fitColumns();
    RecordsetModel* m_model;
    bool m_syncing = false;
    int m_spareWidthColumn = -1;
    QMap<int, int> m_minimumWidths;
};

} // namespace ui
