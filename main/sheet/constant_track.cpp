/*
 * Draws a small three-stop track under a relation's picture and turns a chosen stop into a new
 * constant. The relation's ConstantControl owns the position; the item stores none and asks for
 * the control again on each use, doing nothing where it is null. Callers translate a pointer x
 * with dragged_position() and hand the result to choose(), which updates the control, then a bound
 * slider, then the sheet. Painting and hit testing share area(), so the picture and the track
 * agree at any scale.
 */
#include "sheet/constant_track.h"

#include "model/sheet_relation.h"
#include "model/slider.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/level_of_detail.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessary {

namespace {

// The slider positions a bound slider takes for the track's positions.
constexpr int bound_positions[] = {1, 23, 46};

QString track_tip(const ConstantControl& control)
{
    return text(QStringLiteral("Define Constants")) + QStringLiteral(": ") + QString::number(control.value(), 'g', 10);
}

} // namespace

// The relation comes from the parent item, and as a child this item is deleted with its parent.
ConstantTrackItem::ConstantTrackItem(SheetScene& sheet, RelationItem& parent)
    : QGraphicsItem(&parent)
    , sheet_(&sheet)
    , relation_(&parent.relation())
{
    sync();
}

// Under the picture, 35 pixels down at the relation's scale (0.6 to 1.6);
// the bounds cover every scale, so a zoom needs no geometry change.
QRectF ConstantTrackItem::boundingRect() const
{
    // At scale 0.6 the track starts at y = 21; at 1.6 it starts at 56 and ends at 73. The
    // rectangle runs from 21 to 73, so it just holds both ends of the range.
    return QRectF(0, 0.6 * 35, width, 35 + height);
}

QRectF ConstantTrackItem::area() const
{
    return QRectF(0, relation_->scale * 35, width, height);
}

QRectF ConstantTrackItem::track_rect() const
{
    if (sheet_->view() != SheetScene::View::Normal)
        return {};
    return mapRectToScene(area());
}

qreal ConstantTrackItem::thumb_centre(int position)
{
    static constexpr qreal centres[] = {5, 14, 27};
    // Out-of-range positions are clamped, so 0 gives the first centre and 4 the last, and the
    // index stays inside the array.
    return centres[std::clamp(position, 1, 3) - 1];
}

int ConstantTrackItem::dragged_position(qreal x, int current)
{
    if (x < 1)
        return 1;
    if (x >= width)
        return 3;
    const int p = ConstantControl::position_at(static_cast<int>(x), width);
    // Zero from position_at() means a gap between stops. Keeping the current stop there prevents
    // the thumb from jumping while the pointer crosses.
    return p != 0 ? p : current;
}

void ConstantTrackItem::choose(int position)
{
    ConstantControl* control = relation_->constant_control();
    if (control == nullptr || position < 1 || position > 3 || position == control->position())
        return;
    // No undo command is pushed here, so a caller that wants a step has to record it.
    control->set_position(position);
    if (Slider* bound = control->bound_slider()) {
        bound->move_to_position(bound_positions[position - 1], false);
        // Set again after the slider has moved, so that the requested stop holds whatever that
        // move did to the control.
        control->set_position(position);
    }
    sync();
    sheet_->relation_changed(*relation_);
    sheet_->refresh();
}

void ConstantTrackItem::sync()
{
    if (const ConstantControl* control = relation_->constant_control())
        setToolTip(track_tip(*control));
    update();
}

void ConstantTrackItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const ConstantControl* control = relation_->constant_control();
    if (control == nullptr || sheet_->view() != SheetScene::View::Normal)
        return;
    QPainter& p = *painter;
    const QRectF area = this->area();
    const QColor thumb_colour = control->bound_slider() != nullptr ? QColor(150, 150, 150) : QColor(200, 40, 40);
    if (overview(p, option)) {
        // A rounded thumb is a path to fill: far out, flat fills look the same.
        p.fillRect(area, QColor(240, 240, 240));
        const qreal x = area.left() + thumb_centre(control->position());
        p.fillRect(QRectF(x - 3.5, area.top() + 2, 7, area.height() - 6), thumb_colour);
        return;
    }
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(240, 240, 240));
    // The half-pixel inset keeps the one-pixel outline inside the area.
    p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    // The groove, with a mark at each position.
    const qreal mid = area.center().y();
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(area.left() + 3, mid), QPointF(area.right() - 3, mid));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(area.left() + thumb_centre(i), mid + 3), QPointF(area.left() + thumb_centre(i), mid + 6));
    // The thumb: taller and redder as the constant grows.
    const qreal x = area.left() + thumb_centre(control->position());
    // The thumb is 7 by 11 at every stop; only its x follows the position, and its colour tells a
    // bound constant (grey) from a free one (red).
    const QRectF thumb(x - 3.5, area.top() + 2, 7, area.height() - 6);
    p.setPen(QPen(QColor(60, 20, 20), 1));
    p.setBrush(thumb_colour);
    p.drawRoundedRect(thumb, 1.5, 1.5);
}

} // namespace tessary
