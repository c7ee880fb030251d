#pragma once
// How much an item draws at the painter's scale. Zoomed far out, texts
// cannot be read and thousands of items share the screen: each draws its
// outline only, in flat fills that cost a fraction of the full look.

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace tessary {

// Below this scale items draw their outline only.
inline constexpr qreal overview_detail = 0.4;

inline bool overview(const QPainter& painter, const QStyleOptionGraphicsItem* option)
{
    return option != nullptr && option->levelOfDetailFromTransform(painter.worldTransform()) < overview_detail;
}

} // namespace tessary
