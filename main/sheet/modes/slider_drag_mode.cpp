/*
 * Handles presses on the controls of a slider and the drag or button hold that follows.
 * press_on_slider() passes the hit to the slider list of the owning object and either acts at once
 * or installs a mode: this one, or the probability box. During a thumb drag the model changes on
 * each move and push_step() records it under one gesture number, so that the commands can merge.
 * Release settles the value or opens the choice list, and Escape restores the captured state.
 */
#include "sheet/modes/slider_drag_mode.h"

#include "model/sheet_object.h"
#include "run/sheet_model.h"
#include "sheet/modes/choice_list_mode.h"
#include "sheet/modes/probability_mode.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/slider_commands.h"
#include "sheet/slider_hits.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>

#include <cmath>
#include <memory>

namespace tessary {

namespace {

// The point relative to the top-left corner of the object's slider area.
QPoint slider_area_point(const ObjectItem& item, QPointF at)
{
    // The area starts below the object's scaled height. With the item at (100, 50) and a height of
    // 40, the point (110.5, 95.2) becomes (10, 5). Flooring matters just outside the edge: -0.5
    // must give -1, where a plain cast would give 0 and count as inside.
    const QPointF r = at - item.pos() - QPointF(0, item.object().scaled_height);
    return QPoint(static_cast<int>(std::floor(r.x())), static_cast<int>(std::floor(r.y())));
}

ObjectItem* owner_item(SliderItem& item)
{
    QGraphicsItem* parent = item.parentItem();
    return parent && parent->type() == static_cast<int>(ItemType::Object) ? static_cast<ObjectItem*>(parent) : nullptr;
}

ObjectItem* owner_item(const SheetScene& scene, const Slider& slider)
{
    SliderItem* item = scene.item_of(&slider);
    return item ? owner_item(*item) : nullptr;
}

} // namespace

// before_ stays fixed for the whole gesture, while last_ follows the state most recently pushed.
// The gesture number is shared by all commands of this drag.
SliderDragMode::SliderDragMode(SheetScene& scene, Slider& slider, Hold hold)
    : SheetMode(scene)
    , slider_(&slider)
    , hold_(hold)
    , before_(capture_slider(slider))
    , last_(before_)
    , gesture_(scene.new_gesture_serial())
{
}

bool SliderDragMode::press_on_slider(SheetScene& scene, QPointF at)
{
    QGraphicsItem* thing = scene.thing_at(at);
    if (!thing || thing->type() != static_cast<int>(ItemType::Slider) || scene.equation_view())
        return false;
    auto* item = static_cast<SliderItem*>(thing);
    ObjectItem* owner = owner_item(*item);
    if (!owner)
        return false;
    Slider& slider = item->slider();
    if (slider.kind() == Slider::Kind::Eventual) {
        // A press on a probability box is settled before the slider list sees it.
        if (const int row = ProbabilityMode::row_at(*item, at); row >= 0) {
            scene.set_mode(std::make_unique<ProbabilityMode>(scene, slider, row));
            return true;
        }
    }
    if (slider.is_locked() && slider.kind() == Slider::Kind::Numeric) {
        // A locked thumb does nothing, and does not carry the object away.
        const qreal scale = slider.scale();
        const qreal nx = item->mapFromScene(at).x() - Slider::track_left * scale;
        // The thumb's span grows with the scale: at scale 2 and position 30 its left edge lies 60
        // past the track's start. Height is not compared.
        if (scale * slider.position() < nx && nx < scale * (slider.position() + Slider::thumb_width))
            return true;
    }
    const QPoint p = slider_area_point(*owner, at);
    // The whole list is searched, so the code below works on the slider named in the hit.
    const SliderHit hit = press_sliders(owner->object().sliders(), p);
    switch (hit.action) {
    case SliderPress::None:
        return false;
    case SliderPress::BeginDrag:
        // The mode captures its starting state here, after press_sliders() has handled the press.
        scene.set_mode(std::make_unique<SliderDragMode>(scene, *hit.slider, Hold::Thumb));
        break;
    case SliderPress::ToggleLock:
        // A lock is complete with the press, so it is its own step and needs no mode.
        scene.push_step(new SliderLockCommand(scene, *hit.slider));
        emit scene.model_changed();
        break;
    case SliderPress::PressButton:
    case SliderPress::PressLowerButton:
        scene.set_mode(std::make_unique<SliderDragMode>(scene, *hit.slider, Hold::Button));
        break;
    case SliderPress::CloseChoice:
        if (QMenu* choice = scene.choice_list())
            choice->close();
        break;
    }
    scene.refresh();
    return true;
}

void SliderDragMode::push_step()
{
    // The steps of one drag merge; one that ends where it began merges
    // into nothing.
    SliderState now = capture_slider(*slider_);
    if (now.same_value(before_))
        now = before_; // only the flags differ: nothing to undo
    // Moves that leave the state unchanged push nothing.
    if (now == last_)
        return;
    last_ = now;
    // Each command runs from before_, not from the previous state. A drag from 10 to 14 and back
    // pushes 10 to 14, then 10 to 10, and the merged step has no effect left.
    push(new SliderValueCommand(scene(), *slider_, before_, now, gesture_));
}

bool SliderDragMode::move(QGraphicsSceneMouseEvent& event)
{
    // A held button does not follow the pointer.
    if (hold_ != Hold::Thumb)
        return false;
    ObjectItem* owner = owner_item(scene(), *slider_);
    if (!owner)
        return true;
    const QPoint p = slider_area_point(*owner, event.scenePos());
    drag_thumb(owner->object().sliders(), p);
    push_step();
    scene().refresh();
    return true;
}

bool SliderDragMode::release(QGraphicsSceneMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || scene().logic_view())
        return false;
    SheetScene& sheet = scene();
    ObjectItem* owner = owner_item(sheet, *slider_);
    // Select mode is installed before the rest, since opening a choice list sets a mode that a
    // later done() would replace. This object outlives the event, so its members can still be read
    // below.
    done();
    if (!owner)
        return true;
    // Both kinds of hold must let go of the sliders; the returned request matters for a button
    // alone.
    const SliderChoiceRequest request = release_sliders(owner->object().sliders());
    if (hold_ == Hold::Thumb) {
        // The result of a relation goes back to the value it computed.
        settle_after_drag(*slider_);
        // The comparison follows the settling, so a result that went back to its computed value is
        // not recorded as changed.
        if (!capture_slider(*slider_).same_value(before_))
            record_value_change(*slider_);
        // Settling may have moved the value since the last move, and this call brings the step up
        // to date.
        push_step();
        sheet.refresh();
        emit sheet.model_changed();
        return true;
    }
    sheet.refresh();
    // No slider in the request means the release asks for no list.
    if (request.slider)
        ChoiceListMode::open(sheet, *request.slider, request.kind == SliderChoiceKind::Values);
    return true;
}

void SliderDragMode::cancel()
{
    SheetScene& sheet = scene();
    done();
    if (ObjectItem* owner = owner_item(sheet, *slider_))
        release_sliders(owner->object().sliders());
    // A held button has changed no value, so there is nothing to restore.
    if (hold_ != Hold::Thumb)
        return;
    // Escape puts the thumb back: the steps of this drag merge into nothing.
    restore_slider(model(), *slider_, before_);
    // The restored state equals before_, so this pushes a step without effect under the same
    // gesture number, or nothing if no step was pushed before.
    push_step();
    sheet.refresh();
}

bool SliderDragMode::key(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape || hold_ != Hold::Thumb)
        return false;
    cancel();
    event.accept();
    return true;
}

} // namespace tessary
