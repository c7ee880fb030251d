/*
 * Shows an entity's attributes and states in a grid, its combinations in a table and a folder's
 * pictures in a list. show_states() keeps a pointer to the entity, which later calls read, so it
 * must stay valid until the next show_states(). Clicks and buttons mostly leave as signals;
 * outside code answers by calling enter_assign_mode(), after which clicks toggle cells that
 * selected_states() translates into state ids. Chosen cells and marked cells are kept in two sets
 * but share one display flag. Thumbnails are made on worker threads and handed back to the page's
 * thread.
 */
#include "editor/app/states_page.h"

#include "editor/app/combination_model.h"
#include "editor/core/attribute_checks.h"
#include "editor/core/editor_texts.h"
#include "editor/core/picture_import.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace formwright {

namespace {

// Keys for the data that show_states() stores in a grid item and the delegate reads: the header
// texts, the colours of the squares and the hatching flag. Qt::UserRole itself holds the file path
// in the picture list.
constexpr int role_state_header = Qt::UserRole + 1;
constexpr int role_marks = Qt::UserRole + 2;
constexpr int role_selected = Qt::UserRole + 3;
constexpr int thumbnail_side = 40;

// Red is in the lowest byte, then green, then blue: 0x944c03 gives red 0x03, green 0x4c and blue
// 0x94.
QColor colour_of(std::uint32_t value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// Draws a state cell: a header strip with the bounds or the name, then one
// square per entity state that includes the state.
class StateCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Column 0 holds the attribute name, so states begin at column 1 throughout the grid.
        if (index.column() == 0) {
            painter->fillRect(option.rect, QColor(0xdd, 0xdd, 0xdd));
            painter->setPen(Qt::black);
            painter->drawText(option.rect.adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap,
                index.data(Qt::DisplayRole).toString());
            return;
        }
        const QVariant header = index.data(role_state_header);
        // Cells beyond the last state of a row have no item and so no header; they are left
        // unpainted.
        if (!header.isValid())
            return;
        const QRect rect = option.rect.adjusted(1, 1, -1, -1);
        painter->fillRect(rect, Qt::white);
        const QRect strip(rect.left(), rect.top(), rect.width(), 16);
        painter->fillRect(strip, QColor(0x03, 0x4c, 0x94));
        painter->setPen(Qt::white);
        const QStringList parts = header.toStringList();
        // Two texts are the bounds of a range, drawn at the left and right edges. One text is a
        // state name, centred. An empty list leaves the strip blank.
        if (parts.size() == 2) {
            painter->drawText(strip.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, parts[0]);
            painter->drawText(strip.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, parts[1]);
        } else if (parts.size() == 1) {
            painter->drawText(strip, Qt::AlignCenter, parts[0]);
        }
        {
            const QVariantList colours = index.data(role_marks).toList();
            for (int i = 0; i < colours.size(); ++i) {
                // Six squares to a row, 12 pixels apart. For i = 7 the column is 1 and the row is
                // 1, so the square starts at left + 15 and top + 32.
                const int x = rect.left() + 3 + (i % 6) * 12;
                const int y = rect.top() + 20 + (i / 6) * 12;
                if (i == 28) {
                    painter->setPen(Qt::black);
                    painter->drawText(QRect(x, y, 20, 10), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("..."));
                    break;
                }
                painter->fillRect(QRect(x, y, 10, 10), colours[i].value<QColor>());
            }
        }
        // Starts 17 pixels down to keep the 16-pixel header strip readable. The pattern has gaps,
        // so the squares show through.
        if (index.data(role_selected).toBool())
            painter->fillRect(rect.adjusted(0, 17, 0, 0), QBrush(Qt::black, Qt::DiagCrossPattern));
        // Drawn last so that the frame lies over the strip, the squares and the hatching.
        if ((option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected)) {
            painter->setPen(QPen(Qt::black, 3));
            painter->drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }
};

} // namespace

// Carries the selected pictures as file URLs, built from the path stored in each item and not from
// its visible text. The caller owns the returned object.
QMimeData* PictureList::mimeData(const QList<QListWidgetItem*>& items) const
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QListWidgetItem* item : items)
        urls << QUrl::fromLocalFile(item->data(Qt::UserRole).toString());
    data->setUrls(urls);
    return data;
}

// Previews where the dragged files would go: one cell per file, running right from the cell under
// the pointer. Three files over column 2 highlight columns 2, 3 and 4. The run stops at the first
// cell without a combination, even if files are left over.
void CombinationView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class goes first because it sets its own acceptance for the event; the decision
    // below must come after it to count.
    QTableView::dragMoveEvent(event);
    auto* combinations = qobject_cast<CombinationModel*>(model());
    if (!combinations || !event->mimeData()->hasUrls())
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    std::set<std::pair<int, int>> cells;
    const int count = static_cast<int>(event->mimeData()->urls().size());
    if (at.isValid())
        for (int c = at.column(); c < at.column() + count && combinations->running_index(at.row(), c) >= 0; ++c)
            cells.insert({at.row(), c});
    combinations->set_highlight(std::move(cells));
    // Accepts if the cell under the pointer holds a combination, even when fewer cells follow than
    // there are files.
    if (at.isValid() && combinations->running_index(at.row(), at.column()) >= 0)
        event->acceptProposedAction();
}

void CombinationView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (auto* combinations = qobject_cast<CombinationModel*>(model()))
        combinations->set_highlight({});
    QTableView::dragLeaveEvent(event);
}

// The highlight goes before the base class passes the drop to the model, because no further move
// or leave event will come to clear it.
void CombinationView::dropEvent(QDropEvent* event)
{
    if (auto* combinations = qobject_cast<CombinationModel*>(model()))
        combinations->set_highlight({});
    QTableView::dropEvent(event);
}

// A window of its own that floats above others, yet is still a child of the given parent and is
// deleted with it.
PreviewWindow::PreviewWindow(const EditorTexts& texts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , texts_(texts)
{
    setObjectName(QStringLiteral("preview"));
    image_ = new QLabel;
    image_->setAlignment(Qt::AlignCenter);
    image_->setMinimumSize(200, 200);
    size_ = new QLabel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(image_, 1);
    layout->addWidget(size_);
    resize(300, 300);
}

void PreviewWindow::show_picture(const QString& path)
{
    path_ = path;
    setWindowTitle(texts_.text(143) + QLatin1Char(' ') + path);
    QString error;
    const QImage image = load_picture_bounded(path, &error);
    // On failure the old picture is removed and the error takes the place of the size, so the
    // window never shows a stale picture under a new title.
    if (image.isNull()) {
        image_->setPixmap({});
        size_->setText(error);
        return;
    }
    // Fits the picture into 280 by 240 without distortion: 1000x500 becomes 280x140, and 28x24 is
    // enlarged to 280x240. The label below gives the size of the loaded image, not the scaled one.
    image_->setPixmap(QPixmap::fromImage(image.scaled(280, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    size_->setText(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
}

StatesPage::StatesPage(const EditorTexts& texts, QWidget* parent)
    : QWidget(parent)
    , texts_(texts)
    , combination_model_(std::make_unique<CombinationModel>(texts))
    , thumbnail_pool_(std::make_unique<QThreadPool>())
{
    // A pool of its own lets the destructor wait for just these tasks, and the limit of two keeps
    // a large folder from taking up every core.
    thumbnail_pool_->setMaxThreadCount(2);
    auto* states_title = new QLabel(texts.text(34));
    states_title->setObjectName(QStringLiteral("states_title"));
    state_grid_ = new QTableWidget;
    state_grid_->setObjectName(QStringLiteral("state_grid"));
    // A view does not own its delegate, so the grid is given as the parent that deletes it.
    state_grid_->setItemDelegate(new StateCellDelegate(state_grid_));
    state_grid_->horizontalHeader()->hide();
    state_grid_->verticalHeader()->hide();
    state_grid_->horizontalHeader()->setDefaultSectionSize(80);
    state_grid_->verticalHeader()->setDefaultSectionSize(66);
    state_grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    state_grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(state_grid_, &QTableWidget::cellClicked, this, &StatesPage::cell_clicked);
    // Subtracting 1 turns the grid column into a state index. In assign mode clicks choose cells,
    // so a double click does not activate a state.
    connect(state_grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column > 0 && !assign_mode_)
            emit state_activated(row, column - 1);
    });

    auto* combinations_title = new QLabel(texts.text(37));
    combination_view_ = new CombinationView;
    combination_view_->setObjectName(QStringLiteral("combination_grid"));
    // The view does not take ownership; the model belongs to the page.
    combination_view_->setModel(combination_model_.get());
    combination_view_->horizontalHeader()->setDefaultSectionSize(110);
    combination_view_->verticalHeader()->setDefaultSectionSize(42);
    combination_view_->setIconSize(QSize(36, 36));
    combination_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    combination_view_->setAcceptDrops(true);
    combination_view_->setDragDropMode(QAbstractItemView::DropOnly);
    combination_view_->setDropIndicatorShown(true);
    combination_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    combination_view_->setStyleSheet(QStringLiteral("QTableView { background: #ffcccc; }"));
    connect(combination_model_.get(), &CombinationModel::pictures_dropped, this, &StatesPage::pictures_dropped);
    connect(combination_view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = combination_view_->indexAt(at);
        QMenu menu(this);
        QAction* preview = menu.addAction(texts_.text(79));
        menu.addAction(texts_.text(80))->setEnabled(false);
        // With no cell under the pointer the entry is disabled, so the preview signal is not sent
        // with an invalid row or column.
        preview->setEnabled(index.isValid());
        // The position is relative to the viewport, not to the view with its headers. A dismissed
        // menu returns null, which never equals preview.
        if (menu.exec(combination_view_->viewport()->mapToGlobal(at)) == preview)
            emit combination_preview_requested(index.row(), index.column());
    });

    auto* left = new QSplitter(Qt::Vertical);
    auto* top = new QWidget;
    auto* top_layout = new QVBoxLayout(top);
    top_layout->addWidget(states_title);
    top_layout->addWidget(state_grid_);
    auto* bottom = new QWidget;
    auto* bottom_layout = new QVBoxLayout(bottom);
    bottom_layout->addWidget(combinations_title);
    bottom_layout->addWidget(combination_view_);
    left->addWidget(top);
    left->addWidget(bottom);

    auto* right = new QWidget;
    right->setMinimumWidth(186);
    auto* right_layout = new QVBoxLayout(right);
    assign_ = new QPushButton(texts.text(159));
    assign_->setObjectName(QStringLiteral("assign"));
    // Enabled by enter_assign_mode() and disabled again by leave_assign_mode().
    assign_->setEnabled(false);
    assign_->setToolTip(texts.text(203));
    auto* folder = new QPushButton(texts.text(160));
    folder->setObjectName(QStringLiteral("folder"));
    auto* preview = new QPushButton(texts.text(161));
    preview->setObjectName(QStringLiteral("preview_button"));
    pictures_ = new PictureList;
    pictures_->setObjectName(QStringLiteral("pictures"));
    pictures_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pictures_->setDragEnabled(true);
    pictures_->setDragDropMode(QAbstractItemView::DragOnly);
    // The list sorts by text, so an item's row may change as others are added; code should find a
    // picture by its stored path.
    pictures_->setSortingEnabled(true);
    pictures_->setIconSize(QSize(thumbnail_side, thumbnail_side));
    pictures_->setContextMenuPolicy(Qt::CustomContextMenu);
    folder_label_ = new QLabel;
    folder_label_->setWordWrap(true);
    right_layout->addWidget(assign_);
    right_layout->addWidget(folder);
    right_layout->addWidget(preview);
    right_layout->addWidget(pictures_, 1);
    right_layout->addWidget(folder_label_);
    // The page does not act on these buttons itself. It sends signals and leaves the work to
    // whoever is connected.
    connect(assign_, &QPushButton::clicked, this, &StatesPage::assign_requested);
    connect(folder, &QPushButton::clicked, this, &StatesPage::folder_requested);
    connect(preview, &QPushButton::clicked, this, &StatesPage::preview_requested);
    connect(pictures_, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { emit picture_chosen(item->data(Qt::UserRole).toString()); });
    connect(pictures_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* list = menu.addAction(texts_.text(74));
        QAction* icons = menu.addAction(texts_.text(75));
        QAction* chosen = menu.exec(pictures_->viewport()->mapToGlobal(at));
        if (chosen == list)
            set_thumbnail_view(false);
        else if (chosen == icons)
            set_thumbnail_view(true);
    });

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(right);
    // Extra width goes to the grids; the picture column keeps its size.
    split->setStretchFactor(0, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    preview_ = new PreviewWindow(texts, this);
}

StatesPage::~StatesPage()
{
    // Drops the tasks that have not started, so the wait is just for those already running. Both
    // must happen before the members go, because the tasks hold a plain pointer to the page.
    thumbnail_pool_->clear();
    thumbnail_pool_->waitForDone();
}

// Rebuilds the grid from the entity and puts the cursor back near its old place. With no entity or
// no attributes the grid is left empty.
void StatesPage::show_states(const Entity* entity)
{
    entity_ = entity;
    // Read before clear(), which resets the model and with it the current cell.
    const int previous_row = state_grid_->currentRow();
    const int previous_column = state_grid_->currentColumn();
    state_grid_->clear();
    // The chosen cells refer to the old grid and could name other states in the new one.
    selected_.clear();
    if (!entity || !entity->has_attributes()) {
        state_grid_->setRowCount(0);
        state_grid_->setColumnCount(0);
        return;
    }
    // Wide enough for the longest row plus the name column: attributes with 3 and 5 states give 6
    // columns.
    int columns = 1;
    for (const Attribute& attribute : entity->attributes)
        columns = std::max(columns, static_cast<int>(attribute.states.size()) + 1);
    state_grid_->setRowCount(static_cast<int>(entity->attributes.size()));
    state_grid_->setColumnCount(columns);
    for (int row = 0; row < static_cast<int>(entity->attributes.size()); ++row) {
        const Attribute& attribute = entity->attributes[std::size_t(row)];
        state_grid_->setItem(row, 0, new QTableWidgetItem(attribute.name));
        for (int k = 0; k < static_cast<int>(attribute.states.size()); ++k) {
            const AttributeState& state = attribute.states[std::size_t(k)];
            auto* item = new QTableWidgetItem;
            QStringList header;
            // Numeric attributes show their bounds and discrete ones their name. For another type
            // the list stays empty, but it is still stored, so the cell is painted as a state with
            // a blank strip.
            if (attribute.type == DataType::Integer || attribute.type == DataType::Real)
                header << general_text(state.start) << general_text(state.end);
            else if (attribute.type == DataType::Discrete)
                header << state.name;
            item->setData(role_state_header, header);
            item->setToolTip(attribute.type == DataType::Discrete
                    ? state.name
                    : QStringLiteral("%1 – %2").arg(general_text(state.start), general_text(state.end)));
            QVariantList colours;
            // The lookup uses the state's id, not its position k. Each result is an index into
            // entity_states and yields one square.
            for (int user : entity->users_of({row, state.id}))
                colours << colour_of(entity->entity_states[std::size_t(user)].colour);
            item->setData(role_marks, colours);
            state_grid_->setItem(row, k + 1, item);
        }
    }
    // Keeps the old row if it still exists: with 3 rows left, old row 4 becomes 2, and -1 (no
    // current cell) becomes 0.
    const int row = std::min(std::max(previous_row, 0), state_grid_->rowCount() - 1);
    const int last = static_cast<int>(entity->attributes[std::size_t(row)].states.size());
    // The number of states is also the last state column. With 3 states, old column 5 becomes 3
    // and column 0 becomes 1. std::clamp needs last to be at least 1, so the attribute must have a
    // state.
    state_grid_->setCurrentCell(row, std::clamp(previous_column, 1, last));
}

// Gives -1 when there is no entity or no current row; current_state() relies on this before it
// indexes the attributes.
int StatesPage::current_attribute() const
{
    return entity_ && state_grid_->currentRow() >= 0 ? state_grid_->currentRow() : -1;
}

int StatesPage::current_state() const
{
    if (current_attribute() < 0)
        return -1;
    const int count = static_cast<int>(entity_->attributes[std::size_t(current_attribute())].states.size());
    // Gives an index into the row's states, not a state id. With 3 states, column 5 gives 2, and
    // the name column gives 0.
    return std::clamp(state_grid_->currentColumn() - 1, 0, count - 1);
}

// Takes a state index, the counterpart of current_state(), and shifts it past the name column.
void StatesPage::set_current(int attribute, int state)
{
    state_grid_->setCurrentCell(attribute, state + 1);
}

void StatesPage::cell_clicked(int row, int column)
{
    if (!entity_ || row < 0 || row >= static_cast<int>(entity_->attributes.size()))
        return;
    const int count = static_cast<int>(entity_->attributes[std::size_t(row)].states.size());
    // Column 0 and the empty cells beyond the last state select a state of the row.
    if (column < 1 || column > count) {
        // With 3 states, column 0 becomes 1 and column 5 becomes 3. In assign mode the corrected
        // cell is the one that toggles.
        column = std::clamp(column, 1, count);
        state_grid_->setCurrentCell(row, column);
    }
    if (!assign_mode_)
        return;
    // Stores the grid column, which is the state index plus 1; selected_states() subtracts it
    // again.
    const std::pair<int, int> cell{row, column};
    if (selected_.count(cell))
        selected_.erase(cell);
    else
        selected_.insert(cell);
    // The flag follows the set, so the hatching shows what selected_states() will return.
    if (QTableWidgetItem* item = state_grid_->item(row, column))
        item->setData(role_selected, selected_.count(cell) > 0);
}

// Starts a fresh choice for the given picture. Calling it again with another picture drops the
// cells chosen so far.
void StatesPage::enter_assign_mode(const QString& picture)
{
    chosen_picture_ = picture;
    for (const auto& [row, column] : selected_)
        if (QTableWidgetItem* item = state_grid_->item(row, column))
            item->setData(role_selected, false);
    selected_.clear();
    // Marks use the same hatching as chosen cells, so old marks must go or they would look chosen
    // without being in selected_.
    mark_states({});
    assign_mode_ = true;
    assign_->setEnabled(true);
    state_grid_->viewport()->setCursor(Qt::PointingHandCursor);
}

// Discards the chosen cells, so selected_states() must be read before this is called. The chosen
// picture is kept.
void StatesPage::leave_assign_mode()
{
    for (const auto& [row, column] : selected_)
        if (QTableWidgetItem* item = state_grid_->item(row, column))
            item->setData(role_selected, false);
    selected_.clear();
    assign_mode_ = false;
    assign_->setEnabled(false);
    state_grid_->viewport()->unsetCursor();
}

std::vector<StateRef> StatesPage::selected_states() const
{
    std::vector<StateRef> states;
    if (!entity_)
        return states;
    for (const auto& [row, column] : selected_) {
        const auto& attribute = entity_->attributes[std::size_t(row)];
        // Cells outside the states of the row are skipped. Column 2 stands for the state at index
        // 1, and its id is returned, not its index.
        if (column >= 1 && column <= static_cast<int>(attribute.states.size()))
            states.push_back({row, attribute.states[std::size_t(column - 1)].id});
    }
    return states;
}

// Replaces the earlier marks with the given states; an empty list just removes them. Each
// attribute index must be valid for the current entity.
void StatesPage::mark_states(const std::vector<StateRef>& states)
{
    for (const auto& [row, column] : marked_)
        if (QTableWidgetItem* item = state_grid_->item(row, column)) {
            item->setData(role_selected, false);
        }
    marked_.clear();
    if (!entity_)
        return;
    for (const StateRef& ref : states) {
        const int k = entity_->attributes[std::size_t(ref.attribute)].index_of_state_id(ref.state_id);
        // An id that the attribute does not have is passed over, and the rest are still marked.
        if (k < 0)
            continue;
        marked_.insert({ref.attribute, k + 1});
        if (QTableWidgetItem* item = state_grid_->item(ref.attribute, k + 1))
            item->setData(role_selected, true);
    }
}

void StatesPage::set_folder(const QString& folder)
{
    folder_ = folder;
    // Makes the results of thumbnail tasks started for the previous folder out of date, so they
    // are dropped when they arrive.
    ++thumbnail_generation_;
    QString shown = folder;
    // Only the label is shortened: a path of 75 characters shows its first 60 and three dots,
    // while folder_ keeps the whole path.
    if (shown.size() > 60)
        shown = shown.left(60) + QStringLiteral("...");
    folder_label_->setText(texts_.text(96) + QLatin1Char('(') + shown + QLatin1Char(')'));
    pictures_->clear();
    // Each new folder opens as a plain list, so no pictures are decoded until icons are asked for.
    set_thumbnail_view(false);
    QStringList patterns{QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.gif"),
        QStringLiteral("*.jpeg"), QStringLiteral("*.ico"), QStringLiteral("*.png"), QStringLiteral("*.svg")};
    // QDir matches these patterns without regard to case, so "A.PNG" is found too. A folder that
    // does not exist gives an empty list.
    const QStringList files = QDir(folder).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        auto* item = new QListWidgetItem(file);
        // The item shows the bare file name; clicks, drags and thumbnails use this full path.
        item->setData(Qt::UserRole, QDir(folder).filePath(file));
        pictures_->addItem(item);
    }
}

void StatesPage::set_thumbnail_view(bool thumbnails)
{
    pictures_->setViewMode(thumbnails ? QListView::IconMode : QListView::ListMode);
    pictures_->setResizeMode(QListView::Adjust);
    pictures_->setMovement(QListView::Static);
    pictures_->setWordWrap(thumbnails);
    pictures_->setTextElideMode(Qt::ElideMiddle);
    // An invalid size turns the grid off, so list rows take their natural height again.
    pictures_->setGridSize(thumbnails ? QSize(80, 72) : QSize());
    if (thumbnails)
        make_thumbnails();
}

void StatesPage::make_thumbnails()
{
    // Copied now, on the page's thread, so that each task remembers the folder it was started for.
    const int generation = thumbnail_generation_;
    StatesPage* page = this;
    for (int i = 0; i < pictures_->count(); ++i) {
        QListWidgetItem* item = pictures_->item(i);
        // Switching between the views does not decode finished pictures again. One that gave no
        // thumbnail still has no icon and is tried again.
        if (!item->icon().isNull())
            continue;
        // The task gets the path and not the item, since the item may be deleted while the task
        // waits.
        const QString path = item->data(Qt::UserRole).toString();
        // The page waits for its pool before it goes, so it outlives every task;
        // a queued call that arrives after the page is gone is dropped by Qt.
        thumbnail_pool_->start([page, path, generation] {
            // A QImage may be made on a worker thread. The QPixmap and the item are left to the
            // queued call, which runs on the page's thread.
            const QImage thumbnail = make_thumbnail(path, thumbnail_side);
            QMetaObject::invokeMethod(
                page,
                [page, path, generation, thumbnail] {
                    // If the folder was set again after the task started, the numbers differ and
                    // the thumbnail is thrown away.
                    if (page->thumbnail_generation_ != generation)
                        return;
                    // Finds the item by its path, because the position it had when the task
                    // started may no longer hold.
                    for (int k = 0; k < page->pictures_->count(); ++k) {
                        QListWidgetItem* target = page->pictures_->item(k);
                        if (target->data(Qt::UserRole).toString() == path)
                            target->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
                    }
                },
                Qt::QueuedConnection);
        });
    }
}

} // namespace formwright
