// SheetScene's drop feedback: while a palette drag is over the sheet, the
// rectangle the new object or relation would take, crossed when the place
// is taken.

#include "library/palettes.h"
#include "model/object_list.h"
#include "run/sheet_model.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QPainter>
#include <QPen>

namespace tessary {

void SheetScene::show_drop_feedback(const QMimeData& data, QPointF at)
{
    // Each lookup runs only if the one before it succeeded, so a missing palette, foreign drag
    // data or a stale index all end as a null prototype.
    const std::optional<PrototypeRef> ref = palettes_ ? read_prototype_mime(data) : std::nullopt;
    ObjectList* group = ref ? palette_group_of(*palettes_, *ref) : nullptr;
    Prototype* prototype = group ? group->get(ref->index) : nullptr;
    // A relation shows no place while a run is in progress.
    if (!prototype || logic_view() || (ref->relation && model_->engine().timer_running())) {
        clear_drop_feedback();
        return;
    }
    // A prototype with no size of its own (zero) takes the standard picture size, separately for
    // width and height.
    const int w = prototype->get_width() != 0 ? prototype->get_width() : Prototype::standard_picture_size;
    const int h = prototype->get_height() != 0 ? prototype->get_height() : Prototype::standard_picture_size;
    // Where drop() would put it: centred under the pointer.
    const QRect place(static_cast<int>(at.x()) - w / 2, static_cast<int>(at.y()) - h / 2, w, h);
    // Worked out afresh on each call, since the last place may have been taken and this one free.
    drop_place_taken_ = false;
    for (QGraphicsItem* item : items(place)) {
        // Only objects, relations and sliders occupy a place; other items, such as member lines,
        // may lie under the rectangle.
        const int type = item->type();
        if (type == static_cast<int>(ItemType::Object) || type == static_cast<int>(ItemType::Relation)
            || type == static_cast<int>(ItemType::Slider)) {
            drop_place_taken_ = true;
            break;
        }
    }
    if (place != drop_feedback_) {
        // The old rectangle is repainted before it is overwritten, or its outline would stay on
        // the sheet. The margin of 2 covers the pen, which reaches past the edge.
        update(drop_feedback_.adjusted(-2, -2, 2, 2));
        drop_feedback_ = place;
    }
    // Repainted even when the place is unchanged, because the cross may have to appear or go.
    update(place.adjusted(-2, -2, 2, 2));
}

void SheetScene::drawForeground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawForeground(painter, rect);
    // Uses the same margin as the updates, so a repaint that touches just the outline is not
    // skipped.
    if (drop_feedback_.isEmpty() || !rect.intersects(drop_feedback_.adjusted(-2, -2, 2, 2)))
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(drop_feedback_);
    if (drop_place_taken_) {
        const QRectF inner = drop_feedback_.adjusted(2, 2, -2, -2);
        painter->drawLine(inner.topLeft(), inner.bottomRight());
        painter->drawLine(inner.topRight(), inner.bottomLeft());
    }
    painter->restore();
}

void SheetScene::clear_drop_feedback()
{
    // The update needs the old rectangle, so it comes before the reset.
    if (!drop_feedback_.isEmpty())
        update(drop_feedback_.adjusted(-2, -2, 2, 2));
    drop_feedback_ = QRectF();
    drop_place_taken_ = false;
}

QRectF SheetScene::drop_feedback_rect() const
{
    return drop_feedback_;
}

} // namespace tessary
