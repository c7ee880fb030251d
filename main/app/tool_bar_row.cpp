/*
 * Lays out items from left to right at their size hints, breaking into rows by one routine that
 * serves both measuring and placing, so the height promised for a width matches the rows later
 * drawn. The layout owns its items until takeAt hands one out. Items that report themselves empty,
 * such as hidden widgets, take no room and no gap.
 */
#include "app/tool_bar_row.h"

#include <QWidget>

#include <algorithm>

namespace tessary {

ToolBarRowLayout::ToolBarRowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , gap_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ToolBarRowLayout::~ToolBarRowLayout() = default;

void ToolBarRowLayout::addItem(QLayoutItem* item)
{
    items_.emplace_back(item);
}

QLayoutItem* ToolBarRowLayout::itemAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

QLayoutItem* ToolBarRowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    const auto at = items_.begin() + index;
    // Releasing before the erase passes ownership to the caller; erasing alone would delete the
    // item being returned.
    QLayoutItem* taken = at->release();
    items_.erase(at);
    return taken;
}

int ToolBarRowLayout::count() const
{
    return static_cast<int>(items_.size());
}

Qt::Orientations ToolBarRowLayout::expandingDirections() const
{
    return {};
}

bool ToolBarRowLayout::hasHeightForWidth() const
{
    return true;
}

int ToolBarRowLayout::heightForWidth(int width) const
{
    // A dry run: the zero height is harmless because only the left, top and right edges steer the
    // wrapping.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize ToolBarRowLayout::minimumSize() const
{
    // The widest bar: narrower than that, a bar would have to fold its buttons.
    QSize least;
    for (const auto& item : items_)
        if (!item->isEmpty())
            least = least.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return least + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ToolBarRowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const auto& item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Wants a single row: bars 60 and 50 wide with a gap of 4 ask for 114.
        width += (width > 0 ? gap_ : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void ToolBarRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ToolBarRowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int row_height = 0;
    for (const auto& item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // QRect::right() is the last pixel inside, hence the +1. In a width of 100 with gap 4, a
        // bar of 60 leaves x at 64, so a 36 still fits and a 37 wraps. The first test keeps an
        // oversized bar at the row's start instead of adding an empty row above it.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += row_height + gap_;
            row_height = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap_;
        row_height = std::max(row_height, hint.height());
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin, so only the bottom one is added.
    return y + row_height - rect.y() + m.bottom();
}

} // namespace tessary
