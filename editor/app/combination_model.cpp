/*
 * Presents an entity's picture combinations as a table: a row is a group, column 0 names the
 * group's attributes, and the columns after it hold its combinations. The contents arrive whole
 * through set_combinations, which also drops the highlight and the cached thumbnails, and the view
 * then reads them through data. Rows may differ in length, so cells past a row's end exist but
 * stay blank; running_index tells these from real ones for the flags and for drops. Dropped
 * picture files are passed on as a signal and leave the model unchanged.
 */
#include "editor/app/combination_model.h"

#include "editor/core/editor_texts.h"
#include "editor/core/picture_import.h"

#include <QColor>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace formwright {

namespace {
// The thumbnail cache is keyed by path alone, which works because this size is the same for all
// thumbnails.
constexpr int thumbnail_side = 36;

// Red sits in the lowest byte: 0xff8000 gives red 0, green 128, blue 255. Bits above the lowest 24
// are ignored.
QColor colour_of(std::uint32_t value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}
} // namespace

CombinationModel::CombinationModel(const EditorTexts& texts, QObject* parent)
    : QAbstractTableModel(parent)
    , texts_(texts)
{
}

// The reset makes views drop their indexes, since rows and columns may both change. Highlighted
// cells are positions in the old table, so they go too; clearing the thumbnails makes pictures
// load afresh from their paths.
void CombinationModel::set_combinations(const Entity* entity, std::optional<Combinations> combinations)
{
    beginResetModel();
    entity_ = entity;
    combinations_ = std::move(combinations);
    highlight_.clear();
    thumbnails_.clear();
    columns_ = 0;
    if (combinations_)
        for (const CombinationGroup& group : combinations_->groups)
            columns_ = std::max(columns_, static_cast<int>(group.combinations.size()));
    // One more than the longest row, for the label column: groups of 2 and 5 combinations give 6
    // columns. A value without groups still gives 1 column, no value gives 0.
    columns_ = combinations_ ? columns_ + 1 : 0;
    endResetModel();
}

// Counts combinations across the groups, row by row, from 0. With groups of 4 and 3, row 1, column
// 2 gives 4 + 2 - 1 = 5. The label column, blank cells and positions outside the table give -1.
int CombinationModel::running_index(int row, int column) const
{
    if (!combinations_ || row < 0 || column < 1 || row >= static_cast<int>(combinations_->groups.size()))
        return -1;
    const auto& group = combinations_->groups[static_cast<std::size_t>(row)];
    if (column - 1 >= static_cast<int>(group.combinations.size()))
        return -1;
    int index = 0;
    for (int r = 0; r < row; ++r)
        index += static_cast<int>(combinations_->groups[static_cast<std::size_t>(r)].combinations.size());
    return index + column - 1;
}

void CombinationModel::set_highlight(std::set<std::pair<int, int>> cells)
{
    if (cells == highlight_)
        return;
    // The signal covers the whole table, as cells that lose the highlight must be repainted as
    // well as those that gain it. An empty table has no corner cells to name, hence the check.
    highlight_ = std::move(cells);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// Cells have no children, so a valid parent has no rows.
int CombinationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !combinations_ ? 0 : static_cast<int>(combinations_->groups.size());
}

int CombinationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

// Loads a picture the first time it is asked for and keeps the result until the next
// set_combinations; a file changed under the same path shows its old thumbnail until then.
QPixmap CombinationModel::thumbnail(const QString& path) const
{
    auto found = thumbnails_.find(path);
    if (found == thumbnails_.end())
        found = thumbnails_.insert(path, QPixmap::fromImage(make_thumbnail(path, thumbnail_side)));
    return *found;
}

// Builds the tooltip as rich text, so names and descriptions are escaped to keep characters such
// as < from being read as markup.
QString CombinationModel::hint(const Combination& combination) const
{
    QString text;
    for (const Coordinate& c : combination.coordinates)
        text += QStringLiteral("%1, %2 (%3)<br>")
                    .arg(c.attribute_name.toHtmlEscaped(), c.description.toHtmlEscaped())
                    .arg(c.state_index);
    // A path whose file no longer exists gets the same grey text box as an empty path.
    QString picture;
    if (!combination.picture_path.isEmpty() && QFileInfo::exists(combination.picture_path))
        picture = QStringLiteral("<img src=\"%1\" width=\"107\" height=\"107\">")
                      .arg(QUrl::fromLocalFile(combination.picture_path).toString().toHtmlEscaped());
    else
        picture = QStringLiteral("<div style=\"background:#c0c0c0\">%1</div>").arg(texts_.text(108).toHtmlEscaped());
    // Both values go in with one arg call: with two calls, a percent sign and digit inside the
    // first could be taken for a placeholder.
    return QStringLiteral("<table><tr><td>%1</td><td>%2</td></tr></table>").arg(picture, text);
}

QVariant CombinationModel::data(const QModelIndex& index, int role) const
{
    if (!combinations_ || !index.isValid())
        return {};
    const auto& group = combinations_->groups[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return group.attribute_names.join(QStringLiteral(", "));
        if (role == Qt::BackgroundRole)
            return QColor(0xdd, 0xdd, 0xdd);
        return {};
    }
    // Blank cell of a shorter row; without this check the access below would run past the group's
    // end.
    if (index.column() - 1 >= static_cast<int>(group.combinations.size()))
        return {};
    const Combination& combination = group.combinations[static_cast<std::size_t>(index.column() - 1)];
    switch (role) {
    // For an attribute "size" in state 2, the description "big" gives "size: big", while an empty
    // one or "-" gives "size.2".
    case Qt::DisplayRole: {
        QStringList parts;
        for (const Coordinate& c : combination.coordinates)
            // The state's own name (or range) reads better than its number.
            parts << (c.description.isEmpty() || c.description == QLatin1String("-")
                    ? QStringLiteral("%1.%2").arg(c.attribute_name).arg(c.state_index)
                    : c.attribute_name + QStringLiteral(": ") + c.description);
        return parts.join(QStringLiteral(", "));
    }
    case Qt::DecorationRole:
        if (combination.assigned && !combination.picture_path.isEmpty())
            return thumbnail(combination.picture_path);
        return {};
    case Qt::BackgroundRole:
        // The highlight hides the combination's own colour, and the text turns white with it to
        // stay readable on dark blue.
        if (highlight_.count({index.row(), index.column()}))
            return QColor(Qt::darkBlue);
        return combination.assigned ? colour_of(combination.colour) : QColor(Qt::white);
    case Qt::ForegroundRole:
        return highlight_.count({index.row(), index.column()}) ? QColor(Qt::white) : QColor(Qt::black);
    case Qt::ToolTipRole:
        return hint(combination);
    default:
        return {};
    }
}

QVariant CombinationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::ToolTipRole && section > 0)
        return texts_.text(91);
    if (role != Qt::DisplayRole)
        return {};
    // Column 0 holds the labels, so the section number is already the combination's number counted
    // from 1.
    return section == 0 ? texts_.text(90) : QString::number(section);
}

// Blank cells are enabled but can't be selected. The drop flag is set everywhere; canDropMimeData
// decides which cells accept.
Qt::ItemFlags CombinationModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsDropEnabled;
    if (index.isValid() && index.column() > 0 && running_index(index.row(), index.column()) >= 0)
        flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    else if (index.isValid())
        flags |= Qt::ItemIsEnabled;
    return flags;
}

QStringList CombinationModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions CombinationModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Qt passes the cell under the pointer as parent, so a drop between cells or outside them has an
// invalid parent and is refused.
bool CombinationModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    return data && data->hasUrls() && parent.isValid() && running_index(parent.row(), parent.column()) >= 0;
}

bool CombinationModel::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Web addresses are skipped: a drop of two local files and one remote URL passes on two paths,
    // and one with no local file is refused without a signal.
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return false;
    emit pictures_dropped(parent.row(), parent.column(), paths);
    return false; // the window changes the entity; nothing moves in the model
}

} // namespace formwright
