/*
 * Builds a palette as tabs of icon lists and turns mouse and keyboard use of an icon into hints,
 * drags and placing requests. Each list reads its prototypes from an ObjectList it does not own
 * and passes them on as a group name and a row. Hints rise from the list to the status line and on
 * through hint_changed. Tabs are found by their title, so a title serves as the key for showing,
 * refreshing and removing a group.
 */
#include "app/palette_widget.h"

#include "app/display_scale.h"

#include "model/object_list.h"
#include "platform/language.h"
#include "prototype/prototype.h"
#include "sheet/prototype_mime.h"
#include "sheet/relation_pictures.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

const QString section = QStringLiteral("ModelWindow");

} // namespace

// The group is kept by address and read again for hints and drags, so it must outlive the list.
// The items are made once, here; a group whose contents change needs a new list, as refresh_group
// makes.
PaletteList::PaletteList(ObjectList& group, bool relations, bool hint_by_name, QWidget* parent)
    : QListWidget(parent)
    , group_(&group)
    , relations_(relations)
    , hint_by_name_(hint_by_name)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    fit_to_text();
    setUniformItemSizes(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, move events come only while a button is held, and hovering would give no
    // hint.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    for (int i = 0; i < group.count(); ++i) {
        Prototype* prototype = group.get(i);
        auto* item = new QListWidgetItem(this);
        QImage icon;
        if (relations) {
            // Our own pictures say what a relation means; sharp when scaled.
            const int w = prototype->get_width() > 0 ? prototype->get_width() : 35;
            const int h = prototype->get_height() > 0 ? prototype->get_height() : 35;
            icon = drawn_relation_picture(*prototype, QSize(w, h) * 3);
        }
        // Reached by every entity, and by a relation for which no picture was drawn.
        if (icon.isNull())
            icon = prototype->get_icon();
        item->setIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
        item->setToolTip(hint(i));
        // The items have no text of their own, so a screen reader is given the hint instead.
        item->setData(Qt::AccessibleTextRole, hint(i));
        // Dragging and activation read the group row from here.
        item->setData(Qt::UserRole, i);
    }
}

// A missing prototype gives an empty hint, while one without a name or caption gives the
// translated word for unknown, so an existing icon is never left unnamed.
QString PaletteList::hint(int row) const
{
    Prototype* prototype = group_->get(row);
    if (!prototype)
        return {};
    const QString shown = hint_by_name_ ? prototype->get_name() : prototype->get_caption();
    return shown.isEmpty() ? text(section, QStringLiteral("Unknown")) : shown;
}

// All sizes follow one factor, so an icon keeps its margin in the grid cell: at 1.5 the icons are
// 81 by 66, the cells 96 by 81 and the column 126 wide.
void PaletteList::fit_to_text()
{
    const double f = text_scale();
    const auto scaled = [f](int w, int h) { return QSize(qRound(w * f), qRound(h * f)); };
    setIconSize(scaled(54, 44));
    setGridSize(scaled(64, 54));
    setFixedWidth(qRound(84 * f));
}

void PaletteList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fit_to_text();
    QListWidget::changeEvent(event);
}

void PaletteList::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // Between icons the hint is empty, which clears the status line.
    emit hovered(at.isValid() ? hint(at.row()) : QString());
    QListWidget::mouseMoveEvent(event);
}

void PaletteList::leaveEvent(QEvent* event)
{
    emit hovered(QString());
    QListWidget::leaveEvent(event);
}

void PaletteList::startDrag(Qt::DropActions)
{
    const QListWidgetItem* item = currentItem();
    if (!item)
        return;
    const int row = item->data(Qt::UserRole).toInt();
    // The group is asked again, because the row was noted when the item was made; without a
    // prototype there no drag starts.
    if (!group_->get(row))
        return;
    auto* drag = new QDrag(this);
    // The drag carries a reference made of kind, group name and row, not the prototype itself.
    drag->setMimeData(make_prototype_mime(PrototypeRef{relations_, group_->get_name(), row}));
    const QPixmap pixmap = item->icon().pixmap(iconSize());
    drag->setPixmap(pixmap);
    // The picture hangs centred under the pointer.
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    drag->exec(Qt::CopyAction);
}

PaletteWidget::PaletteWidget(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , tabs_(new QTabWidget(this))
    , status_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Only the entity palette gets the button; for relations manage_ stays null, so callers of
    // manage_button must check it.
    if (kind == Kind::Entities) {
        auto* header = new QHBoxLayout;
        header->addStretch();
        manage_ = new QToolButton(this);
        manage_->setText(QStringLiteral("…"));
        manage_->setToolTip(text(section, QStringLiteral("Manage the entity libraries")));
        manage_->setObjectName(QStringLiteral("manage_libraries"));
        manage_->setAccessibleName(manage_->toolTip());
        // Hidden until the owner of the palette shows it.
        manage_->setVisible(false);
        header->addWidget(manage_);
        layout->addLayout(header);
    }
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setTabPosition(QTabWidget::North);
    tabs_->tabBar()->setExpanding(false);
    layout->addWidget(tabs_, 1);
    status_->setObjectName(QStringLiteral("palette_status"));
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setWordWrap(true);
    status_->setMinimumHeight(34);
    layout->addWidget(status_);
    // The line would otherwise go on naming an icon of the tab just left.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { status_->clear(); });
}

int PaletteWidget::add_group(const QString& title, ObjectList& group)
{
    auto* list
        = new PaletteList(group, kind_ == Kind::Relations, kind_ == Kind::Entities && group.get_group() != 0, tabs_);
    list->setObjectName(title);
    list->setAccessibleName(title);
    connect(list, &PaletteList::hovered, this, [this](const QString& hint) {
        status_->setText(hint);
        emit hint_changed(hint);
    });
    connect(list, &QListWidget::activated, this, [this, list](const QModelIndex& index) {
        if (index.isValid())
            emit place_requested(list->group().get_name(), index.data(Qt::UserRole).toInt());
    });
    // The status line names the icon the keys choose, as the mouse's hover does.
    connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
        // Rows set while the list lacks the focus are not the user's choice by key, and -1 means
        // no row; both leave the status line alone.
        if (!list->hasFocus() || row < 0)
            return;
        status_->setText(list->hint(row));
        emit hint_changed(list->hint(row));
    });
    return tabs_->addTab(list, title);
}

// Replaces the whole list instead of updating it, so pointers obtained from list() before the call
// must not be kept.
void PaletteWidget::refresh_group(const QString& title, ObjectList& group)
{
    const int i = index_of(title);
    if (i < 0) {
        add_group(title, group);
        return;
    }
    // Noted before the removal, which makes another tab current.
    const bool current = tabs_->currentIndex() == i;
    QWidget* old = tabs_->widget(i);
    tabs_->removeTab(i);
    // removeTab only detaches the page. Deleting it later lets events already under way for the
    // old list finish.
    old->deleteLater();
    const int added = add_group(title, group);
    // The new tab was appended, so it is moved back: with three tabs and i = 1, add_group returns
    // 2 and the tab goes from 2 to 1.
    tabs_->tabBar()->moveTab(added, i);
    if (current)
        tabs_->setCurrentIndex(i);
}

void PaletteWidget::remove_group(const QString& title)
{
    const int i = index_of(title);
    if (i < 0)
        return;
    QWidget* old = tabs_->widget(i);
    tabs_->removeTab(i);
    old->deleteLater();
}

// Compares the exact tab text and returns the first match, so of two tabs with equal titles only
// the left one can be reached.
int PaletteWidget::index_of(const QString& title) const
{
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->tabText(i) == title)
            return i;
    }
    return -1;
}

PaletteList* PaletteWidget::list(const QString& title) const
{
    const int i = index_of(title);
    return i < 0 ? nullptr : qobject_cast<PaletteList*>(tabs_->widget(i));
}

void PaletteWidget::set_group_visible(const QString& title, bool visible)
{
    const int i = index_of(title);
    if (i < 0)
        return;
    tabs_->setTabVisible(i, visible);
    // If the hidden tab is still current, the first visible one from the left takes over; with
    // none visible the index stays.
    if (!visible && tabs_->currentIndex() == i) {
        for (int j = 0; j < tabs_->count(); ++j) {
            if (tabs_->isTabVisible(j)) {
                tabs_->setCurrentIndex(j);
                break;
            }
        }
    }
}

// Tells whether the tab is shown in the bar, not whether it is the current one; an unknown title
// counts as not visible.
bool PaletteWidget::group_visible(const QString& title) const
{
    const int i = index_of(title);
    return i >= 0 && tabs_->isTabVisible(i);
}

QStringList PaletteWidget::visible_titles() const
{
    QStringList titles;
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->isTabVisible(i))
            titles << tabs_->tabText(i);
    }
    return titles;
}

} // namespace tessary
