/*
 * Shows a CalcTable in a Qt table view. The table's row 0 and column 0 serve as headers, so view
 * index (row, column) stands for table cell (column + 1, row + 1), and each crossing between the
 * two adds or removes that 1. The model refers to the table without copying it: edits through
 * setData notify the view, while changes made directly to the table need refresh() afterwards. The
 * view hands selections back in table coordinates, ready for CalcTable::copy.
 */
#include "grapher/app/table_widgets.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace grapher {

namespace {

const QColor odd_row(153, 148, 255);
const QColor even_row(137, 132, 233);
const QColor header_colour(73, 68, 169);

// Paints the grid's cells: banded rows, black when selected, white text
// right-aligned and cut with an ellipsis.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The painter is shared with the cells drawn after this one, so its pen is put back at the
        // end.
        painter->save();
        bool selected = option.state & QStyle::State_Selected;
        // The + 1 turns the view row into the table row: the top view row is table row 1 and gets
        // the odd colour.
        QColor background = selected ? QColor(Qt::black) : ((index.row() + 1) % 2 ? odd_row : even_row);
        painter->fillRect(option.rect, background);
        painter->setPen(Qt::white);
        QRect text_rect = option.rect.adjusted(3, 0, -4, 0);
        // Eliding to the inset width keeps the start of a long text visible; right-aligned text
        // would otherwise be cut at its left.
        QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text_rect.width());
        painter->drawText(text_rect, Qt::AlignRight | Qt::AlignVCenter, text);
        painter->restore();
    }
};

} // namespace

CalcTableModel::CalcTableModel(CalcTable& table, bool editable, QObject* parent)
    : QAbstractTableModel(parent)
    , table_(table)
    , editable_(editable)
{
}

int CalcTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table. The header row is not
    // counted.
    return parent.isValid() ? 0 : table_.rows() - 1;
}

int CalcTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.columns() - 1;
}

QVariant CalcTableModel::data(const QModelIndex& index, int role) const
{
    // The display text may be shortened to the precision, but an editor gets the full stored text,
    // so opening and closing one loses no decimals.
    if (role == Qt::DisplayRole)
        return table_.display(index.column() + 1, index.row() + 1);
    if (role == Qt::EditRole)
        return table_.cell(index.column() + 1, index.row() + 1);
    return {};
}

QVariant CalcTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return table_.cell(section + 1, 0);
    // A row without a stored number shows its 1-based position.
    QString number = table_.cell(0, section + 1);
    return number.isEmpty() ? QString::number(section + 1) : number;
}

Qt::ItemFlags CalcTableModel::flags(const QModelIndex& index) const
{
    auto flags = QAbstractTableModel::flags(index);
    return editable_ ? flags | Qt::ItemIsEditable : flags;
}

bool CalcTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!editable_ || role != Qt::EditRole)
        return false;
    table_.set_cell(index.column() + 1, index.row() + 1, value.toString());
    // Typing into the empty last row makes the table append another. Views learn of a new row
    // count only through a reset; otherwise repainting the one cell is enough.
    int rows = table_.rows();
    table_.ensure_empty_last_row();
    if (table_.rows() != rows)
        refresh();
    else
        emit dataChanged(index, index);
    return true;
}

void CalcTableModel::refresh()
{
    // The table has already changed by now, so the reset brackets nothing. It makes attached views
    // read sizes and cells again, and they lose their selection and current cell.
    beginResetModel();
    endResetModel();
}

CalcTableView::CalcTableView(CalcTableModel* model, QWidget* parent)
    : QTableView(parent)
    , model_(model)
{
    setModel(model);
    // A view does not own its delegate; the parent given here deletes it.
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumWidth(36);
    horizontalHeader()->setDefaultSectionSize(110);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: rgb(25,20,121); background: rgb(231,228,239); }"
        "QHeaderView::section { background: rgb(73,68,169); color: white; padding: 2px;"
        " border-top: 1px solid rgb(121,116,217); border-left: 1px solid rgb(121,116,217);"
        " border-right: 1px solid rgb(25,20,121); border-bottom: 1px solid rgb(25,20,121); }"
        "QHeaderView::section:checked { background: navy; }"
        "QTableCornerButton::section { background: rgb(73,68,169); border: 1px solid rgb(25,20,121); }"));
}

CellRange CalcTableView::selected_range() const
{
    const auto indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty()) {
        QModelIndex current = currentIndex();
        // Right below left and bottom above top make an empty range, for which CalcTable::copy
        // returns no text.
        if (!current.isValid())
            return {1, 1, 0, 0};
        return {current.column() + 1, current.row() + 1, current.column() + 1, current.row() + 1};
    }
    // The start values lie outside any real cell, so the first index replaces all four. Cells (1,
    // 1) and (3, 4) alone give the whole block between them, unselected cells included.
    CellRange range{INT_MAX, INT_MAX, -1, -1};
    for (const auto& index : indexes) {
        range.left = std::min(range.left, index.column() + 1);
        range.right = std::max(range.right, index.column() + 1);
        range.top = std::min(range.top, index.row() + 1);
        range.bottom = std::max(range.bottom, index.row() + 1);
    }
    return range;
}

int CalcTableView::current_column() const
{
    QModelIndex current = currentIndex();
    // 0 can stand for none because data columns start at 1.
    return current.isValid() ? current.column() + 1 : 0;
}

} // namespace grapher
