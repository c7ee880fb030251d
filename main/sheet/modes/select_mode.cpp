/*
 * Sorts out what a press on the resting sheet means and hands longer gestures to other modes. A
 * left press is tried on constant tracks first, then on slider controls, then on whole things, and
 * last on the empty sheet with its signs. Whatever claims the press ends the search, so the order
 * decides who wins where items overlap.
 */
#include "sheet/modes/select_mode.h"

#include "model/sheet_relation.h"
#include "sheet/modes/constant_track_mode.h"
#include "sheet/modes/move_mode.h"
#include "sheet/modes/slider_drag_mode.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

#include <cmath>
#include <memory>

namespace tessary {

namespace {

// Selecting, moving and text editing work on the object, so a slider stands for its parent item;
// null passes through.
QGraphicsItem* owner_of_slider(QGraphicsItem* thing)
{
    if (thing && thing->type() == static_cast<int>(ItemType::Slider))
        return thing->parentItem();
    return thing;
}

} // namespace

bool SelectMode::press(QGraphicsSceneMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || scene().logic_view())
        return false;
    if (ConstantTrackMode::press_on_track(scene(), event))
        return true;
    event.accept();
    if (SliderDragMode::press_on_slider(scene(), event.scenePos()))
        return true;
    QGraphicsItem* thing = owner_of_slider(thing_at(event.scenePos()));
    if (!thing) {
        // Empty sheet: a click near a sign flips it, and the view's band starts.
        for (MemberLinesItem* lines : scene().member_lines()) {
            // A line without a sign offers nothing to flip.
            if (lines->sign().isEmpty())
                continue;
            const QPointF d = lines->sign_position() - event.scenePos();
            // The target is a square reaching 14 to each side of the sign: an offset of (14, -10)
            // hits, (15, 0) misses.
            if (std::abs(d.x()) <= 14 && std::abs(d.y()) <= 14) {
                scene().apply(std::make_unique<SignCommand>(scene(), lines->relation()->relation()));
                // The first sign in reach is flipped and the search stops, so one click never
                // flips two.
                break;
            }
        }
        // With Ctrl or Shift held the selection stays, so a band can add to it.
        if (!(event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            scene().clearSelection();
        // Returning true keeps the scene's own handling out, while the ignored event tells the
        // view that no item took the press, which is what starts its band.
        event.ignore();
        return true;
    }
    // A press with Ctrl or Shift toggles the thing and starts no move.
    if (event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        thing->setSelected(!thing->isSelected());
        return true;
    }
    // A thing already selected leaves the selection alone, so several things can be dragged
    // together.
    if (!thing->isSelected()) {
        scene().clearSelection();
        thing->setSelected(true);
    }
    // This comes last because the move mode records the selection in its constructor.
    scene().set_mode(std::make_unique<MoveMode>(scene(), MoveMode::Start::Pressed, event.scenePos()));
    return true;
}

bool SelectMode::move(QGraphicsSceneMouseEvent& event)
{
    if (event.buttons() == Qt::NoButton)
        scene().hover(event.scenePos(), event.screenPos());
    return false;
}

bool SelectMode::release(QGraphicsSceneMouseEvent&)
{
    return false;
}

bool SelectMode::double_click(QGraphicsSceneMouseEvent& event)
{
    event.accept();
    if (scene().logic_view())
        return true;
    // A quick second click on a lock, thumb or side button is a click too.
    if (event.button() == Qt::LeftButton && SliderDragMode::press_on_slider(scene(), event.scenePos()))
        return true;
    // On the empty sheet the item handed over is null.
    scene().edit_text_of(owner_of_slider(thing_at(event.scenePos())));
    return true;
}

bool SelectMode::key(QKeyEvent& event)
{
    // Escape is taken here though there is nothing to cancel.
    if (event.key() == Qt::Key_Escape) {
        event.accept();
        return true;
    }
    if (event.key() == Qt::Key_Delete) {
        scene().delete_selection();
        event.accept();
        return true;
    }
    return false;
}

} // namespace tessary
