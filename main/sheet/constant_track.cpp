/*
 * Paints a small three-position track below a relation's picture and turns mouse input on it into
 * changes of the relation's ConstantControl. The item holds no position of its own: paint() reads
 * the control each time, so a change needs just a sync(). The input object sees the scene's events
 * first. A press notes the relation and a snapshot of its parameters, choose() applies positions
 * while the button is down, and finish() compares with the snapshot to push at most one undo
 * command. For a relation that is not complete, a longer move ends the press and starts an
 * attachment instead.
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

// The track's position for x (relative to the track) while dragging: the
// gaps between the positions keep the current one, the ends clamp.
int dragged_position(qreal x, int current)
{
    if (x < 1)
        return 1;
    // With a width of 35, x = -4 gives position 1 and x = 60 gives position 3, so a pointer that
    // runs past either end still holds that end.
    if (x >= ConstantTrackItem::width)
        return 3;
    const int p = ConstantControl::position_at(static_cast<int>(x), ConstantTrackItem::width);
    // A 0 means that x lies on no position; the current one is returned and choose() then has
    // nothing to do.
    return p != 0 ? p : current;
}

QString track_tip(const ConstantControl& control)
{
    return text(QStringLiteral("Define Constants")) + QStringLiteral(": ") + QString::number(control.value(), 'g', 10);
}

} // namespace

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
    // The top is 21 and the bottom 73. At scale 0.6 the track spans 21 to 38 and at 1.6 it spans
    // 56 to 73, so both extremes fit. A larger scale range needs new numbers here, or the track is
    // painted outside its bounds.
    return QRectF(0, 0.6 * 35, width, 35 + height);
}

QRectF ConstantTrackItem::area() const
{
    return QRectF(0, relation_->scale * 35, width, height);
}

QRectF ConstantTrackItem::track_rect() const
{
    // An empty rectangle contains no point, so a hidden track cannot be hit in track_at().
    if (sheet_->view() != SheetScene::View::Normal)
        return {};
    return mapRectToScene(area());
}

qreal ConstantTrackItem::thumb_centre(int position)
{
    static constexpr qreal centres[] = {5, 14, 27};
    // The clamp keeps the index within the array for any position passed in, so 0 reads the first
    // centre and 4 the last.
    return centres[std::clamp(position, 1, 3) - 1];
}

void ConstantTrackItem::sync()
{
    // The tip is stored text that holds the value, so it goes stale unless sync() runs after each
    // change of the control.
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
    // A bound slider turns the thumb grey; without one it is red.
    const QColor thumb_colour = control->bound_slider() != nullptr ? QColor(150, 150, 150) : QColor(200, 40, 40);
    if (overview(p, option)) {
        // A rounded thumb is a path to fill: far out, flat fills look the same.
        p.fillRect(area, QColor(240, 240, 240));
        // The thumb is 7 wide around its centre: position 2 has its centre at 14 and covers 10.5
        // to 17.5.
        const qreal x = area.left() + thumb_centre(control->position());
        p.fillRect(QRectF(x - 3.5, area.top() + 2, 7, area.height() - 6), thumb_colour);
        return;
    }
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(240, 240, 240));
    // Half a pixel inwards, the one-pixel outline stays inside the area instead of straddling its
    // edge.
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
    const QRectF thumb(x - 3.5, area.top() + 2, 7, area.height() - 6);
    p.setPen(QPen(QColor(60, 20, 20), 1));
    p.setBrush(thumb_colour);
    p.drawRoundedRect(thumb, 1.5, 1.5);
}

// --- input ------------------------------------------------------------------------

ConstantTrackInput::ConstantTrackInput(SheetScene& sheet, QObject* parent)
    : QObject(parent)
    , sheet_(&sheet)
{
    // A scene's event filter runs before the scene's own handlers, and returning true from it
    // keeps the event from them.
    sheet.installEventFilter(this);
}

ConstantTrackItem* ConstantTrackInput::track_at(QPointF scene_pos) const
{
    for (QGraphicsItem* item : sheet_->items(scene_pos)) {
        if (item->type() == ConstantTrackItem::Type) {
            auto* track = static_cast<ConstantTrackItem*>(item);
            // The scene finds items by bounds that cover every scale. At scale 1 these run from 21
            // to 73 while the visible track runs from 35 to 52, so the hit is checked again.
            if (track->track_rect().contains(scene_pos))
                return track;
        }
    }
    return nullptr;
}

ConstantTrackItem* ConstantTrackInput::track_of(SheetRelation* relation) const
{
    RelationItem* item = relation != nullptr ? sheet_->item_of(relation) : nullptr;
    if (item == nullptr)
        return nullptr;
    for (QGraphicsItem* child : item->childItems()) {
        if (child->type() == ConstantTrackItem::Type)
            return static_cast<ConstantTrackItem*>(child);
    }
    return nullptr;
}

void ConstantTrackInput::choose(ConstantTrackItem& track, int position)
{
    SheetRelation& relation = track.relation();
    ConstantControl* control = relation.constant_control();
    // This also drops the 0 of a press between positions, and a drag that stays on one position
    // causes no further updates.
    if (control == nullptr || position < 1 || position > 3 || position == control->position())
        return;
    control->set_position(position);
    if (Slider* bound = control->bound_slider()) {
        // Position 2 moves the slider to 23. The position is then set again, so that the chosen
        // one stands even if the slider's move altered the control.
        bound->move_to_position(bound_positions[position - 1], false);
        control->set_position(position);
    }
    track.sync();
    sheet_->relation_changed(relation);
    sheet_->refresh();
}

void ConstantTrackInput::finish()
{
    // The press is cleared before anything else, so every way out leaves none pending. The pointer
    // is looked up in the model before it is dereferenced, since the relation may have left the
    // sheet during the drag.
    SheetRelation* pressed = std::exchange(pressed_, nullptr);
    if (pressed == nullptr || sheet_->model().relations().index_of(pressed) < 0)
        return;
    SheetRelation& relation = *pressed;
    // A click on the current position, or a drag that returns to its start, leaves no undo step.
    if (capture_parameters(relation) == before_)
        return;
    // The new values are already in place here; push() calls the command's redo() at once, so that
    // must tolerate a relation that has them.
    sheet_->undo_stack().push(new RelationParametersCommand(*sheet_, relation, before_,
        text(QStringLiteral("Define Constants")) + QLatin1Char(' ') + relation.serial_text));
    emit sheet_->model_changed();
}

bool ConstantTrackInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != sheet_)
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        auto* e = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || sheet_->attaching() || sheet_->text_editing())
            return false;
        ConstantTrackItem* track = track_at(e->scenePos());
        if (track == nullptr)
            return false;
        pressed_ = &track->relation();
        press_at_ = e->scenePos();
        // The snapshot must come before choose(), or the press's own change would be part of it
        // and finish() would see no difference.
        before_ = capture_parameters(track->relation());
        const qreal x = e->scenePos().x() - track->track_rect().left();
        choose(*track, ConstantControl::position_at(static_cast<int>(x), ConstantTrackItem::width));
        e->accept();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (pressed_ == nullptr)
            return false;
        auto* e = static_cast<QGraphicsSceneMouseEvent*>(event);
        ConstantTrackItem* track = track_of(pressed_);
        if (track == nullptr) {
            pressed_ = nullptr;
            return false;
        }
        SheetRelation& relation = track->relation();
        if (!relation.complete()) {
            // A line from the constant to the slider that shall give it; a
            // hand's tremble during a click starts none.
            const QPointF moved = e->scenePos() - press_at_;
            // Both axes must stay within 4 scene units: a move of (3, 4) is still a click, while
            // (5, 0) starts the line.
            if (std::abs(moved.x()) <= 4 && std::abs(moved.y()) <= 4)
                return true;
            // Finishing first records a position chosen by the press and clears pressed_, so the
            // moves that follow pass through to the scene, which now runs the attachment.
            finish();
            sheet_->start_attach(&relation);
            return true;
        }
        if (const ConstantControl* control = relation.constant_control()) {
            const qreal x = e->scenePos().x() - track->track_rect().left();
            choose(*track, dragged_position(x, control->position()));
        }
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
        if (pressed_ == nullptr)
            return false;
        finish();
        return true;
    default:
        return false;
    }
}

} // namespace tessary
