/*
 * Runs the dialogue that gives one relation its members, click by click. Pointer moves go through
 * follow(), which draws the line and picks the candidate; a left release goes through attach_to(),
 * which changes the model at once and keeps a record in steps_. Nothing reaches the undo stack
 * until the end: leave() turns the records into a command, while cancel() uses them to take the
 * members off again. Both move steps_ out and call close() first, then settle what becomes of the
 * relation, depending on placed_.
 */
#include "sheet/modes/attach_mode.h"

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/modes/pointer_overlay.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QUndoStack>

namespace tessary {

namespace {

QString edit_text(const QString& key)
{
    return text(QStringLiteral("SheetEditing"), key);
}

// What the user is told of each refusal, and how: the duplicate relations
// stop the pupil with a box, the rest is said in the status line.
struct Refusal {
    const char* key;
    AttachOutcome outcome;
    bool box;
};
// An outcome without a row here, such as Attached, makes say() do nothing.
constexpr Refusal refusals[] = {
    {"RefusedWrongTarget", AttachOutcome::WrongTarget, false},
    {"RefusedAlreadyMember", AttachOutcome::AlreadyMember, false},
    {"RefusedComplete", AttachOutcome::RelationComplete, false},
    {"RefusedConstantRole", AttachOutcome::ConstantRole, false},
    {"RefusedCycle", AttachOutcome::Cycle, false},
    {"RefusedDuplicateDiscrete", AttachOutcome::DuplicateDiscrete, true},
    {"RefusedDuplicateNumeric", AttachOutcome::DuplicateNumeric, true},
};

// Fills just the one pointer that matches the item's type. No item, or a kind that cannot be a
// member, gives an empty member, which is left to the model's check to judge.
RelationMember member_of(QGraphicsItem* item)
{
    if (!item)
        return {};
    switch (static_cast<ItemType>(item->type())) {
    case ItemType::Slider:
        return RelationMember{&static_cast<SliderItem*>(item)->slider()};
    case ItemType::Object:
        return RelationMember{nullptr, &static_cast<ObjectItem*>(item)->object()};
    case ItemType::Relation:
        return RelationMember{nullptr, nullptr, &static_cast<RelationItem*>(item)->relation()};
    case ItemType::MemberLines:
        break;
    }
    return {};
}

} // namespace

AttachMode::AttachMode(SheetScene& scene, SheetRelation& relation, bool placed)
    : SheetMode(scene)
    , relation_(&relation)
    , placed_(placed)
{
    const RelationItem* item = scene.item_of(&relation);
    // A relation without an item on the scene anchors the line at its own coordinates instead of
    // the picture's centre.
    anchor_ = item ? item->sceneBoundingRect().center() : QPointF(relation.x, relation.y);
    PointerOverlay& overlay = scene.pointer_overlay();
    overlay.line().setLine(QLineF(anchor_, anchor_));
    overlay.line().show();
    overlay.label().setText(role_label());
    overlay.label().setPos(anchor_ + QPointF(50, 30));
    overlay.label().show();
    for (QGraphicsView* view : scene.views())
        view->viewport()->setCursor(Qt::CrossCursor);
    trace(0, 0, "start attach");
}

QString AttachMode::role_label() const
{
    if (!relation_->is_computing() || relation_->complete())
        return {};
    // Indexed by the present count, this is the role of the next member: with one attached, it
    // asks for the role at index 1.
    const MemberRole role = relation_->member_role(relation_->member_count);
    if (role == MemberRole::Input)
        return edit_text(QStringLiteral("Independent"));
    if (role == MemberRole::Output)
        return edit_text(QStringLiteral("Dependent"));
    return {};
}

bool AttachMode::fits(QGraphicsItem* item) const
{
    return item && model().relations().check(*relation_, member_of(item)) == AttachOutcome::Attached;
}

void AttachMode::clear_highlight()
{
    // This reads the candidate, so it has to run while the item still exists; items_going() drops
    // the pointer for that reason.
    if (candidate_ && candidate_->type() == static_cast<int>(ItemType::Slider))
        static_cast<SliderItem*>(candidate_)->set_highlighted(false);
    candidate_ = nullptr;
    scene().pointer_overlay().frame().hide();
}

void AttachMode::items_going()
{
    clear_highlight();
}

void AttachMode::follow(QPointF at)
{
    PointerOverlay& overlay = scene().pointer_overlay();
    overlay.line().setLine(QLineF(anchor_, at));
    // The label changes only after an attach; setting the same text would
    // lay it out again on every move.
    if (const QString label = role_label(); label != overlay.label().text())
        overlay.label().setText(label);
    // Beside the line, on the side away from the anchor.
    const qreal x = anchor_.x() >= at.x() ? at.x() - 140 : at.x() + 50;
    // With the anchor at (100, 100) and the pointer at (200, 150), the label goes to (250, 180);
    // with the pointer at (50, 50) it goes to (-90, 20).
    const qreal y = at.y() >= anchor_.y() ? at.y() + 30 : at.y() - 30;
    overlay.label().setPos(x, y);
    QGraphicsItem* thing = thing_at(at);
    // Nothing to do while the pointer stays on the same candidate. An item that does not fit is
    // never stored, so it is checked again on each move.
    if (thing == candidate_)
        return;
    clear_highlight();
    if (!fits(thing))
        return;
    candidate_ = thing;
    if (thing->type() == static_cast<int>(ItemType::Slider)) {
        static_cast<SliderItem*>(thing)->set_highlighted(true);
    } else {
        overlay.frame().setRect(thing->sceneBoundingRect().adjusted(-3, -3, 3, 3));
        overlay.frame().show();
    }
}

void AttachMode::aim(QGraphicsItem* item)
{
    if (item)
        follow(item->sceneBoundingRect().center());
}

void AttachMode::say(AttachOutcome outcome) const
{
    for (const Refusal& r : refusals) {
        if (r.outcome != outcome)
            continue;
        const QString message = edit_text(QString::fromLatin1(r.key));
        if (r.box) {
            model().notifier().show(
                message, text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Information);
        } else {
            emit scene().status_message(message);
        }
        return;
    }
}

bool AttachMode::attach_to(QGraphicsItem* item)
{
    SheetRelation& relation = *relation_;
    const RelationMember target = member_of(item);
    AttachRecord record;
    // The model changes here, and the record is what detach_last() later needs to reverse it.
    const AttachOutcome outcome = attach_recorded(model(), relation, target, record);
    // Cleared on success and refusal alike: an attach changes what the relation accepts next, so
    // the old candidate may no longer fit.
    clear_highlight();
    if (outcome != AttachOutcome::Attached) {
        // Nothing built so far is lost: the dialogue goes on.
        say(outcome);
        return true;
    }
    steps_.push_back({target, record});
    scene().relation_changed(relation);
    const MemberRole next = relation.member_role(relation.member_count);
    // The dialogue also ends when the next role is Constant or OutputMaximum, even though the
    // relation is not yet complete.
    const bool done = relation.complete() || next == MemberRole::Constant || next == MemberRole::OutputMaximum;
    if (done)
        leave();
    return !done;
}

void AttachMode::close()
{
    clear_highlight();
    scene().pointer_overlay().hide_all();
    for (QGraphicsView* view : scene().views())
        view->viewport()->unsetCursor();
    // leave() and cancel() go on using placed_ and model() after this, so done() has to leave the
    // object alive until they return.
    done();
}

void AttachMode::leave()
{
    SheetScene& sheet = scene();
    SheetRelation& relation = *relation_;
    std::vector<AttachCommand::Step> steps = std::move(steps_);
    steps_.clear();
    close();
    if (relation.has_required_members()) {
        // A relation that was already on the sheet and gained nothing leaves no undo step.
        if (placed_ || !steps.empty())
            push(new AttachCommand(sheet, relation, placed_, std::move(steps)));
        emit sheet.model_changed();
        return;
    }
    // The relation cannot work without the members it lacks.
    if (placed_) {
        // Dropped in this gesture: it goes as if it never came.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            detach_last(model(), relation, step->record);
        RemovedParts gone = remove_parts(model(), {}, {&relation});
        (void)gone; // destroyed here: it never was a step of the stack
        // The removed relation lives until the end of this block, so the scene is rebuilt while it
        // still exists.
        sheet.rebuild();
    } else {
        // The macro makes attaching and deleting one step. Undoing it reverses the deletion first
        // and then the attaches, which brings the relation back as it was before the dialogue.
        sheet.undo_stack().beginMacro(edit_text(QStringLiteral("Delete")));
        if (!steps.empty())
            push(new AttachCommand(sheet, relation, false, std::move(steps)));
        push(new DeleteCommand(sheet, {}, {&relation}));
        sheet.undo_stack().endMacro();
    }
    emit sheet.model_changed();
}

void AttachMode::cancel()
{
    SheetScene& sheet = scene();
    SheetRelation& relation = *relation_;
    std::vector<AttachCommand::Step> steps = std::move(steps_);
    steps_.clear();
    close();
    // Members attached here are taken off in both cases and enter no undo step. For a relation
    // that was there before, undoing the deletion therefore brings it back without them.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        detach_last(model(), relation, step->record);
    if (placed_) {
        RemovedParts gone = remove_parts(model(), {}, {&relation});
        (void)gone; // destroyed here: it never was a step of the stack
        sheet.rebuild();
    } else {
        sheet.rebuild();
        push(new DeleteCommand(sheet, {}, {&relation}));
    }
    emit sheet.model_changed();
}

bool AttachMode::press(QGraphicsSceneMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    event.accept(); // the release decides
    return true;
}

bool AttachMode::move(QGraphicsSceneMouseEvent& event)
{
    follow(event.scenePos());
    return true;
}

bool AttachMode::release(QGraphicsSceneMouseEvent& event)
{
    // The right button's release ends the dialogue where the platform sends
    // no context menu before it (here the menu comes with the press).
    if (event.button() == Qt::RightButton) {
        event.accept();
        cancel();
        return true;
    }
    if (event.button() != Qt::LeftButton)
        return false;
    const QPointF at = event.scenePos();
    // Aims again from the same point, since the next role and the fitting items may have changed.
    // Once the dialogue has ended this must not run, or it could highlight an item after close()
    // had cleaned up.
    if (attach_to(thing_at(at)))
        follow(at);
    return true;
}

bool AttachMode::double_click(QGraphicsSceneMouseEvent& event)
{
    // Qt reports the second press of a quick pair as a double click. It is taken like any press,
    // and the release after it decides.
    event.accept();
    return true;
}

bool AttachMode::key(QKeyEvent& event)
{
    if (event.key() != Qt::Key_Escape)
        return false;
    // Members already attached stay if the relation has those it requires; otherwise leave()
    // removes the relation.
    leave();
    event.accept();
    return true;
}

bool AttachMode::context_menu(QGraphicsSceneContextMenuEvent& event)
{
    event.accept();
    cancel();
    return true;
}

} // namespace tessary
