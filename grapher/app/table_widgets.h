#pragma once
// The value table and the open table: a table view over a CalcTable, with
// the grid's colours, and the selection as a cell range of the table.

#include "grapher/core/calc_table.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace grapher {

// Row 0 and column 0 of the table become the view's headers.
class CalcTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CalcTableModel(CalcTable& table, bool editable, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The table changed underneath.
    void refresh();
    CalcTable& table() { return table_; }

private:
    CalcTable& table_;
    bool editable_;
};

class CalcTableView : public QTableView {
    Q_OBJECT
public:
    CalcTableView(CalcTableModel* model, QWidget* parent = nullptr);
    // The selection's bounding range in table coordinates; the current cell
    // when nothing is selected.
    CellRange selected_range() const;
    // The current cell's table column (1-based), 0 when none.
    int current_column() const;
    CalcTableModel* calc_model() const { return model_; }

private:
    CalcTableModel* model_;
};

} // namespace grapher
