/*
 * Turns a held press on a relation's constant control into one undoable change of its parameters.
 * The static press handler finds the track, installs the mode and chooses the first position;
 * moves choose further ones, and the release goes through finish(). Between events the relation
 * pointer and the parameters from before the press are kept, while the track item is looked up
 * again for each move.
 */
#include "sheet/modes/constant_track_mode.h"

#include "model/sheet_relation.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/constant_track.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <memory>

namespace tessary {

ConstantTrackMode::ConstantTrackMode(SheetScene& scene, ConstantTrackItem& track, QPointF at)
    : SheetMode(scene)
    , relation_(&track.relation())
    , before_(capture_parameters(track.relation()))
    , press_at_(at)
{
}

// Walks the items under the pointer itself, since the shape of a track item can be hit outside its
// track_rect(). Such a hit is passed over and the search goes on.
bool ConstantTrackMode::press_on_track(SheetScene& scene, QGraphicsSceneMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    const QPointF at = event.scenePos();
    for (QGraphicsItem* item : scene.items(at)) {
        if (item->type() != ConstantTrackItem::Type)
            continue;
        auto* track = static_cast<ConstantTrackItem*>(item);
        if (!track->track_rect().contains(at))
            continue;
        // The mode must exist before choose() runs: its constructor captures the parameters that
        // finish() later compares with and that undo goes back to.
        scene.set_mode(std::make_unique<ConstantTrackMode>(scene, *track, at));
        const qreal x = at.x() - track->track_rect().left();
        track->choose(ConstantControl::position_at(static_cast<int>(x), ConstantTrackItem::width));
        event.accept();
        return true;
    }
    return false;
}

// Null when the relation has no item or its item has no track child; move() then ends the mode
// without a step.
ConstantTrackItem* ConstantTrackMode::track() const
{
    RelationItem* item = scene().item_of(relation_);
    if (item == nullptr)
        return nullptr;
    for (QGraphicsItem* child : item->childItems()) {
        if (child->type() == ConstantTrackItem::Type)
            return static_cast<ConstantTrackItem*>(child);
    }
    return nullptr;
}

void ConstantTrackMode::finish()
{
    SheetScene& sheet = scene();
    SheetRelation* relation = relation_;
    done();
    // The index test comes first so that a relation no longer in the model is not read. A press
    // that leaves the parameters as they were adds no step.
    if (sheet.model().relations().index_of(relation) < 0 || capture_parameters(*relation) == before_)
        return;
    push(new RelationParametersCommand(sheet, *relation, before_,
        text(QStringLiteral("Define Constants")) + QLatin1Char(' ') + relation->serial_text));
    emit sheet.model_changed();
}

bool ConstantTrackMode::move(QGraphicsSceneMouseEvent& event)
{
    ConstantTrackItem* track = this->track();
    if (track == nullptr) {
        done();
        return false;
    }
    SheetRelation& relation = track->relation();
    if (!relation.complete()) {
        // A line from the constant to the slider that shall give it; a
        // hand's tremble during a click starts none.
        const QPointF moved = event.scenePos() - press_at_;
        // Both axes must stay within 4, so an offset of (4, -4) still counts as a click and (5, 0)
        // starts the attach.
        if (std::abs(moved.x()) <= 4 && std::abs(moved.y()) <= 4)
            return true;
        SheetScene& sheet = scene();
        // finish() comes first because its done() installs select mode, which would otherwise
        // replace the mode of the attach dialogue.
        finish();
        sheet.start_attach(&relation);
        return true;
    }
    if (const ConstantControl* control = relation.constant_control()) {
        const qreal x = event.scenePos().x() - track->track_rect().left();
        track->choose(ConstantTrackItem::dragged_position(x, control->position()));
    }
    return true;
}

bool ConstantTrackMode::release(QGraphicsSceneMouseEvent&)
{
    finish();
    return true;
}

} // namespace tessary
