// SheetScene's mouse and keys: selecting, moving, the attach dialogue, the
// corner and pop-up menus and the text editor. Each change to the model
// becomes one step of the undo stack.

#include "model/history_sink.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

QString edit_text(const QString& key)
{
    return text(QStringLiteral("SheetEditing"), key);
}

// The attach dialogue's line and the candidate's frame lie under the pointer
// on every move; they are never a target, so hit tests pass through them
// instead of outlining their pens each time.
class PointerLine final : public QGraphicsLineItem {
public:
    using QGraphicsLineItem::QGraphicsLineItem;
    // Must be overridden together with shape(): for a pen of non-zero width the base class takes
    // its bounds from shape(), which is empty here, so the line would have no area to be painted
    // in.
    QRectF boundingRect() const override
    {
        // Half the pen's width plus one unit for rounding, so the 1-wide pen of the attach line
        // gives 1.5 on each side. A line drawn up or to the left has a negative width or height,
        // hence normalized().
        const qreal margin = pen().widthF() / 2 + 1;
        return QRectF(line().p1(), line().p2()).normalized().adjusted(-margin, -margin, margin, margin);
    }
    QPainterPath shape() const override { return {}; }
};

class PointerFrame final : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    // Only the shape is emptied here. A rectangle item computes its bounds from its rectangle and
    // pen, so painting needs no further override.
    QPainterPath shape() const override { return {}; }
};

// Whether the pointer of a mouse event lies inside the view that sent it.
bool over_its_view(const QGraphicsSceneMouseEvent& event)
{
    // The event carries the viewport it came from. An event without a widget counts as inside, so
    // a drag ended by such an event is kept.
    const QWidget* viewport = event.widget();
    return !viewport || viewport->rect().contains(viewport->mapFromGlobal(event.screenPos()));
}

// The member kinds and the candidates that fit them while the pointer moves;
// the click itself goes through the model's full rules.
bool fits_next_member(const SheetRelation& relation, const RelationMember& target)
{
    // Members are filled strictly in order, so the present count is also the index of the next
    // open one. Its kind and role decide alone what fits; a target that is already a member is
    // refused first.
    const int n = relation.member_count;
    if (n >= relation.members_needed() || !target.address() || relation.is_member(target.address()))
        return false;
    const int k = relation.member_kind(n);
    const int role = relation.member_role(n);
    if (target.slider) {
        const Attribute* a = target.slider->attribute();
        if (!a)
            return false;
        // Numeric and discrete members want exactly their own attribute type, while a function
        // member takes numeric attributes only. Any other member kind refuses every slider.
        const bool kind_fits = (k == attribute_numeric || k == attribute_discrete)
            ? a->type == k
            : k == attribute_function_member && a->type == attribute_numeric;
        // Role 2 does not mix with other roles: a slider that has role 2 fits only a member of
        // role 2, and a member of role 2 takes only sliders with -1 or 2. A slider with role 1 may
        // thus go to a member of role 0, but not to one of role 2.
        const int r = target.slider->member_role;
        return kind_fits && !((r == 2 && role != 2) || (role == 2 && r != -1 && r != 2));
    }
    if (target.object) {
        const SheetObject::Kind kind = target.object->kind();
        return k == attribute_object && (kind == SheetObject::Kind::Picture || kind == SheetObject::Kind::Abstract);
    }
    if (!target.relation)
        return false;
    const SheetRelation& other = *target.relation;
    if (&other == &relation || takes_result_of(other, relation))
        return false;
    // This case is settled by the relation's kind and role alone, before the member kind is looked
    // at: every other kind of relation fits except the two function kinds.
    if (relation.kind == relation_semi_quantitative && role == 0)
        return other.kind != relation_functional && other.kind != relation_user_function;
    if (relation.kind == relation_logical && other.kind == relation_logical)
        return true;
    return k == attribute_result_link && (other.kind == relation_logical || other.kind == relation_logical_result);
}

RelationMember member_of(QGraphicsItem* item)
{
    // Yields an empty target for no item and for items that stand for nothing in the model.
    // Otherwise exactly one of the three pointers is set, which lets callers tell the cases apart
    // by testing them in turn.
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

QString refusal_text(AttachOutcome outcome)
{
    // An empty result means that no message is due from here; attach_to then shows none but still
    // ends the dialogue.
    switch (outcome) {
    case AttachOutcome::WrongTarget:
        return edit_text(QStringLiteral("RefusedWrongTarget"));
    case AttachOutcome::AlreadyMember:
        return edit_text(QStringLiteral("RefusedAlreadyMember"));
    case AttachOutcome::RelationComplete:
        return edit_text(QStringLiteral("RefusedComplete"));
    case AttachOutcome::ConstantRole:
        return edit_text(QStringLiteral("RefusedConstantRole"));
    case AttachOutcome::Cycle:
        return edit_text(QStringLiteral("RefusedCycle"));
    case AttachOutcome::Attached:
    case AttachOutcome::DuplicateDiscrete: // the model showed its own message
    case AttachOutcome::DuplicateNumeric:
        break;
    }
    return {};
}

bool is_abstract(const SheetObject& object)
{
    return object.kind() == SheetObject::Kind::Abstract;
}

bool is_labelled_link(const SheetRelation& relation)
{
    // A link can be labelled only if its prototype has a first attribute. Beyond that, either the
    // prototype's name starts with "Editable" or that attribute already has a text; edit_text_of
    // turns all other relations away.
    const Prototype* p = relation.prototype();
    return relation.kind == relation_link && p && p->get_attributes().get(0)
        && (p->get_name().startsWith(QLatin1String("Editable")) || !p->get_attributes().get(0)->text.isEmpty());
}

} // namespace

// The in-place editor of texts: Enter keeps, Escape restores, Shift+Enter
// starts a new line, leaving it keeps.
class SheetTextEditor final : public QGraphicsTextItem {
public:
    SheetTextEditor(SheetScene& scene, SheetObject* object_, SheetRelation* relation_, const QString& text)
        : object(object_)
        , relation(relation_)
        , scene_(&scene)
    {
        setPlainText(text);
        setTextInteractionFlags(Qt::TextEditorInteraction);
        setZValue(20);
        // characterCount() includes the closing paragraph mark, hence the -1. Removing text emits
        // contentsChanged again, but by then the length is at the limit and the nested call does
        // nothing.
        connect(document(), &QTextDocument::contentsChanged, document(), [this] {
            if (document()->characterCount() - 1 > max_text_length) {
                QTextCursor cursor(document());
                cursor.movePosition(QTextCursor::End);
                // The excess is cut from the end of the text, wherever the typing or pasting took
                // place. With a text three characters over the limit, the last three go.
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor,
                    document()->characterCount() - 1 - max_text_length);
                cursor.removeSelectedText();
            }
        });
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        painter->fillRect(boundingRect(), Qt::white);
        painter->setPen(QPen(Qt::black, 1));
        painter->drawRect(boundingRect());
        QGraphicsTextItem::paint(painter, option, widget);
    }
    SheetObject* object;
    SheetRelation* relation;

protected:
    // Both closing keys return at once, since the editor has by then left the scene and waits for
    // deletion. Shift+Enter is not caught and reaches the base class, which breaks the line.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            scene_->close_text_editor(false);
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && !(event->modifiers() & Qt::ShiftModifier)) {
            scene_->close_text_editor(true);
            return;
        }
        QGraphicsTextItem::keyPressEvent(event);
    }
    // Closing the editor takes it out of the scene, which can itself cost it the focus.
    // close_text_editor has cleared editor_ by then, so the comparison stops a second close that
    // could turn an Escape into a kept text.
    void focusOutEvent(QFocusEvent* event) override
    {
        QGraphicsTextItem::focusOutEvent(event);
        if (scene_->editor_ == this)
            scene_->close_text_editor(true);
    }

private:
    SheetScene* scene_;
};

// --- Items following the model -----------------------------------------------

void SheetScene::object_added(SheetObject& object)
{
    // One object has at most one item, so telling the scene twice about the same object does no
    // harm and emits no second signal.
    if (item_of(&object))
        return;
    auto* item = new ObjectItem(*this, object);
    addItem(item);
    objects_[&object] = item;
    grow_sheet(item->sceneBoundingRect());
    fit_index();
    emit model_changed();
}

void SheetScene::grow_sheet(const QRectF& area)
{
    // Items outside the sheet's rectangle defeat the scene's index; the
    // sheet grows by half again at least, so that a long row of drops
    // rebuilds the index only now and then.
    const QRectF now = sceneRect();
    if (now.contains(area))
        return;
    // On the left and top the sheet grows just to 400 beyond the item; on the right and bottom the
    // larger of that and half again wins. A sheet from x 0 to 1000 and an item ending at 1050 give
    // 1450 first, then 1500.
    QRectF grown = now.united(area.adjusted(-400, -400, 400, 400));
    if (grown.right() > now.right())
        grown.setRight(std::max(grown.right(), now.left() + now.width() * 1.5));
    if (grown.bottom() > now.bottom())
        grown.setBottom(std::max(grown.bottom(), now.top() + now.height() * 1.5));
    setSceneRect(grown);
}

void SheetScene::relation_added(SheetRelation& relation)
{
    if (item_of(&relation))
        return;
    auto* item = new RelationItem(*this, relation);
    addItem(item);
    relations_[&relation] = item;
    // The member lines are built on the relation's item, so that item has to exist first. They are
    // kept both in a list, for syncing all of them in a move, and by relation, for
    // relation_changed.
    auto* lines = new MemberLinesItem(*this, *item);
    addItem(lines);
    lines_.push_back(lines);
    lines_of_[&relation] = lines;
    grow_sheet(item->sceneBoundingRect());
    fit_index();
    emit model_changed();
}

// The relation's own item and its lines are synced, while the sliders of its members are only
// repainted. Members without a slider need nothing here, and a relation that has no item yet is
// passed over.
void SheetScene::relation_changed(SheetRelation& relation)
{
    if (RelationItem* item = item_of(&relation))
        item->sync();
    if (const auto lines = lines_of_.find(&relation); lines != lines_of_.end())
        lines->second->sync();
    for (int m = 0; m < relation.member_count; ++m) {
        const RelationMember* member = relation.member(m);
        if (member && member->slider) {
            if (SliderItem* slider = item_of(member->slider))
                slider->update();
        }
    }
    emit model_changed();
}

void SheetScene::texts_changed()
{
    refresh();
    update();
    emit model_changed();
}

// --- Selection ---------------------------------------------------------------

std::vector<SheetObject*> SheetScene::selected_objects() const
{
    // Walks the model's list rather than the map of items, so the result follows the model's
    // order. Objects without an item are skipped.
    std::vector<SheetObject*> found;
    for (int i = 0; i < model_->objects().count(); ++i) {
        SheetObject* o = model_->objects().get(i);
        if (ObjectItem* item = item_of(o); item && item->isSelected())
            found.push_back(o);
    }
    return found;
}

std::vector<SheetRelation*> SheetScene::selected_relations() const
{
    std::vector<SheetRelation*> found;
    for (int i = 0; i < model_->relations().count(); ++i) {
        SheetRelation* r = model_->relations().get(i);
        if (RelationItem* item = item_of(r); item && item->isSelected())
            found.push_back(r);
    }
    return found;
}

// The items hold the real selection and the model's flags are a copy of it, so this has to run
// after a selection change that the model should see. The maps are keyed by pointers to const,
// hence the casts.
void SheetScene::sync_selection_flags()
{
    for (auto& [object, item] : objects_)
        const_cast<SheetObject*>(object)->selected = item->isSelected() ? 1 : 0;
    for (auto& [relation, item] : relations_)
        const_cast<SheetRelation*>(relation)->selected = item->isSelected() ? 1 : 0;
}

void SheetScene::select_all()
{
    if (attaching() || logic_view())
        return;
    for (auto& [object, item] : objects_)
        item->setSelected(true);
    for (auto& [relation, item] : relations_)
        item->setSelected(true);
    sync_selection_flags();
}

void SheetScene::delete_selection()
{
    if (attaching() || logic_view())
        return;
    std::vector<SheetObject*> objects = selected_objects();
    std::vector<SheetRelation*> relations = selected_relations();
    if (objects.empty() && relations.empty())
        return;
    // The lists above are read from the items' selection and so have to be filled before it is
    // cleared. The push below runs the command's redo at once, and that carries out the deletion.
    clearSelection();
    undo_->push(new DeleteCommand(*this, std::move(objects), std::move(relations)));
    emit model_changed();
}

void SheetScene::enter_move_mode()
{
    if (selected_objects().empty() && selected_relations().empty())
        return;
    // Only arms the mode: the next left press fixes the starting places, moving the mouse carries
    // the selection along, and the release makes it a step.
    move_mode_ = true;
    move_started_ = false;
}

// --- Moving ------------------------------------------------------------------

void SheetScene::begin_move(QPointF at)
{
    // The press point and the places held here stay fixed for the whole gesture. They serve
    // move_selection_to as its base, and end_move as the places to go back to or to store in the
    // step.
    press_at_ = at;
    starts_.clear();
    for (SheetObject* o : selected_objects())
        starts_.push_back({o, nullptr, QPoint(o->x, o->y)});
    for (SheetRelation* r : selected_relations())
        starts_.push_back({nullptr, r, QPoint(r->x, r->y)});
}

void SheetScene::move_selection_to(QPointF at)
{
    // Places are reckoned from the start of the gesture, never from the last move, so rounding
    // does not add up. Pressed at (100, 100) with the pointer now at (107.4, 98), the offset is
    // (7, -2), and an object from (50, 50) stands at (57, 48).
    const QPoint delta = (at - press_at_).toPoint();
    for (const Start& s : starts_) {
        const QPoint to = s.at + delta;
        if (s.object) {
            s.object->place(to.x(), to.y());
            if (ObjectItem* item = item_of(s.object))
                item->sync();
        } else {
            s.relation->place(to.x(), to.y());
            if (RelationItem* item = item_of(s.relation))
                item->sync();
        }
    }
    // Every relation's lines are synced, not just those of the selection, because a moved object
    // may be a member of a relation that stays where it is.
    for (MemberLinesItem* lines : lines_)
        lines->sync();
}

void SheetScene::end_move(bool keep)
{
    // The model has been changed all through the drag, so the step needs both the old and the
    // present places. Things that ended where they began are left out, and if nothing remains no
    // step is pushed.
    std::vector<MoveCommand::Move> moves;
    for (const Start& s : starts_) {
        const QPoint now = s.object ? QPoint(s.object->x, s.object->y) : QPoint(s.relation->x, s.relation->y);
        if (now != s.at)
            moves.push_back({s.object, s.relation, s.at, now});
    }
    // Putting things back is the counterpart of those live changes: the model gets its old places
    // first, then refresh() brings the items after it.
    if (!keep) {
        for (const Start& s : starts_) {
            if (s.object)
                s.object->place(s.at.x(), s.at.y());
            else
                s.relation->place(s.at.x(), s.at.y());
        }
        refresh();
    } else if (!moves.empty()) {
        undo_->push(new MoveCommand(*this, std::move(moves)));
        update_scene_rect();
        emit model_changed();
    }
    starts_.clear();
    dragging_ = false;
    pressed_ = false;
}

// --- The attach dialogue -----------------------------------------------------

QString SheetScene::attach_role_label() const
{
    // The label speaks of the next member to be attached. A complete relation has no such member,
    // so it must be ruled out before the role is read.
    if (!attach_relation_ || !attach_relation_->is_computing() || attach_relation_->complete())
        return {};
    const int role = attach_relation_->member_role(attach_relation_->member_count);
    if (role == 1)
        return edit_text(QStringLiteral("Independent"));
    if (role == 0)
        return edit_text(QStringLiteral("Dependent"));
    return {};
}

void SheetScene::start_attach(SheetRelation* relation, bool placed)
{
    // Another dialogue still running is cancelled, not kept. A null relation takes this path too,
    // so start_attach(nullptr, ...) simply cancels whatever runs.
    if (attach_relation_ && relation != attach_relation_)
        end_attach(false);
    clear_highlight();
    if (!relation)
        return;
    attach_relation_ = relation;
    // Remembers whether the relation itself came with this gesture. On cancelling, such a relation
    // leaves the sheet, while one that was there before loses only the members it got just now.
    attach_placed_ = placed;
    attach_steps_.clear();
    const RelationItem* item = item_of(relation);
    attach_anchor_ = item ? item->sceneBoundingRect().center() : QPointF(relation->x, relation->y);
    // The line and label are made once and hidden between dialogues: taking
    // items out of a large scene costs a renumbering of all of them.
    if (!attach_line_) {
        attach_line_ = new PointerLine();
        attach_line_->setPen(QPen(Qt::black, 1, Qt::DashLine));
        addItem(attach_line_);
        attach_line_->setZValue(10);
        role_label_ = addSimpleText(QString());
        role_label_->setZValue(10);
    }
    attach_line_->setLine(QLineF(attach_anchor_, attach_anchor_));
    attach_line_->show();
    role_label_->setText(attach_role_label());
    role_label_->setPos(attach_anchor_ + QPointF(50, 30));
    role_label_->show();
    for (QGraphicsView* view : views())
        view->viewport()->setCursor(Qt::CrossCursor);
    trace(0, 0, "start attach");
}

void SheetScene::clear_highlight()
{
    // Sliders draw their own highlight and everything else gets the shared frame, so both have to
    // be undone. update_attach calls this before it picks a new candidate, which keeps at most one
    // thing marked.
    if (candidate_ && candidate_->type() == static_cast<int>(ItemType::Slider))
        static_cast<SliderItem*>(candidate_)->set_highlighted(false);
    candidate_ = nullptr;
    if (highlight_)
        highlight_->hide();
}

QGraphicsItem* SheetScene::thing_at(QPointF at) const
{
    // The topmost item comes first and bounding rectangles count, so a click in an empty part of
    // an item's box still hits it. Member lines, the text editor and the dialogue's own items
    // match none of the returning cases and are passed over.
    for (QGraphicsItem* item : items(at, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        switch (static_cast<ItemType>(item->type())) {
        case ItemType::Slider:
        case ItemType::Object:
        case ItemType::Relation:
            return item;
        case ItemType::MemberLines:
            break;
        }
    }
    return nullptr;
}

void SheetScene::update_attach(QPointF at)
{
    if (attach_line_)
        attach_line_->setLine(QLineF(attach_anchor_, at));
    if (role_label_) {
        // The label changes only after an attach; setting the same text
        // would lay it out again on every move.
        if (const QString label = attach_role_label(); label != role_label_->text())
            role_label_->setText(label);
        // Beside the line, on the side away from the anchor.
        const qreal x = attach_anchor_.x() >= at.x() ? at.x() - 140 : at.x() + 50;
        // With the anchor at (300, 300) and the pointer at (200, 350) the label goes to (60, 380);
        // with the pointer at (400, 250) it goes to (450, 220).
        const qreal y = at.y() >= attach_anchor_.y() ? at.y() + 30 : at.y() - 30;
        role_label_->setPos(x, y);
    }
    QGraphicsItem* thing = thing_at(at);
    // While the pointer stays over the same candidate, or over nothing, the marking is left alone.
    // Things that do not fit never become the candidate and are tested again on each move.
    if (thing == candidate_)
        return;
    clear_highlight();
    if (!thing || !fits_next_member(*attach_relation_, member_of(thing)))
        return;
    candidate_ = thing;
    if (thing->type() == static_cast<int>(ItemType::Slider)) {
        static_cast<SliderItem*>(thing)->set_highlighted(true);
    } else {
        if (!highlight_) {
            highlight_ = new PointerFrame();
            highlight_->setPen(QPen(QColor(200, 0, 0), 2));
            addItem(highlight_);
            highlight_->setZValue(9);
        }
        highlight_->setRect(thing->sceneBoundingRect().adjusted(-3, -3, 3, 3));
        highlight_->show();
    }
}

void SheetScene::finish_attach(QPointF at)
{
    // True means the dialogue is still open. Only then may update_attach run, as it uses the
    // relation being attached; it marks what lies under the pointer afresh for the next member.
    if (attach_to(thing_at(at)))
        update_attach(at);
}

bool SheetScene::fits_attach(QGraphicsItem* item) const
{
    return attach_relation_ && item && fits_next_member(*attach_relation_, member_of(item));
}

void SheetScene::aim_attach(QGraphicsItem* item)
{
    if (attaching() && item)
        update_attach(item->sceneBoundingRect().center());
}

bool SheetScene::attach_to(QGraphicsItem* item)
{
    // A local copy is needed because end_attach clears the field. The result tells whether the
    // dialogue goes on: a member was attached and more are expected.
    SheetRelation* relation = attach_relation_;
    if (!relation)
        return false;
    const RelationMember target = member_of(item);
    AttachRecord record;
    const AttachOutcome outcome = attach_recorded(*model_, *relation, target, record);
    clear_highlight();
    if (outcome == AttachOutcome::Attached) {
        // The record is what the attach left behind for taking it back. These pairs either become
        // the undo step or, on a cancel, are worked off from the last to the first.
        attach_steps_.push_back({target, record});
        relation_changed(*relation);
        // The dialogue also ends before the relation is complete when the next open member has
        // role 2 or 3; such members are not asked for in the same gesture.
        const bool done = relation->complete() || relation->member_role(relation->member_count) == 2
            || relation->member_role(relation->member_count) == 3;
        if (done)
            end_attach(true);
        return !done;
    }
    const QString message = refusal_text(outcome);
    if (!message.isEmpty()) {
        model_->notifier().show(
            message, text(QStringLiteral("Advice")), Notifier::Buttons::Ok, Notifier::Icon::Information);
    }
    // A refused click ends the dialogue in every case, and the role of the member still open
    // decides what becomes of it. With role 2 or 8 to 17 the members attached so far are kept as a
    // step; with role 0 or 1, for instance, the whole gesture is taken back.
    const int role = relation->member_role(relation->member_count);
    end_attach(role == 2 || (role >= 8 && role <= 17));
    return false;
}

void SheetScene::end_attach(bool keep)
{
    SheetRelation* relation = attach_relation_;
    if (!relation)
        return;
    // Cleared before anything else, so that calls which the push or the signals below lead to find
    // no dialogue running and cannot end it twice.
    attach_relation_ = nullptr;
    clear_highlight();
    attach_line_->hide();
    role_label_->hide();
    for (QGraphicsView* view : views())
        view->viewport()->unsetCursor();
    std::vector<AttachCommand::Step> steps = std::move(attach_steps_);
    attach_steps_.clear();
    if (keep) {
        // A dialogue on an older relation that attached nothing has changed nothing and leaves no
        // step. A newly placed relation makes one even without members.
        if (attach_placed_ || !steps.empty())
            undo_->push(new AttachCommand(*this, *relation, attach_placed_, std::move(steps)));
        emit model_changed();
        return;
    }
    // Cancelled: the relation goes with the members it got in this gesture.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        detach_last(*model_, *relation, step->record);
    if (attach_placed_) {
        RemovedParts gone = remove_parts(*model_, {}, {relation});
        (void)gone; // destroyed here: it never was a step of the stack
    }
    rebuild();
    emit model_changed();
}

// --- Menus -------------------------------------------------------------------

void SheetScene::popup(QMenu* menu, QPoint screen)
{
    // At most one menu is open; an earlier one goes before the new one is shown. hover() relies on
    // menu_ to avoid opening a corner menu again while one is up.
    delete menu_;
    menu_ = menu;
    // The menu hides before its chosen action is triggered, so it may not be deleted right here;
    // deleteLater() keeps it until control is back in the event loop. The comparison keeps a menu
    // from clearing the pointer to its successor.
    connect(menu, &QMenu::aboutToHide, menu, [this, menu] {
        if (menu_ == menu)
            menu_ = nullptr;
        menu->deleteLater();
    });
    menu->popup(screen);
}

void SheetScene::hover(QPointF at, QPoint screen)
{
    QGraphicsItem* thing = thing_at(at);
    // A slider sits on its object's item, so the corner sought is that of the object.
    if (thing && thing->type() == static_cast<int>(ItemType::Slider))
        thing = thing->parentItem();
    if (!thing || menu_)
        return;
    const QRectF r = thing->sceneBoundingRect();
    const bool object = thing->type() == static_cast<int>(ItemType::Object);
    const QRectF picture = object ? static_cast<ObjectItem*>(thing)->picture_rect() : r;
    const qreal corner_width = object ? 15 : 10;
    // The hot spot is the top right corner, 12 high and 15 wide for objects or 10 wide for
    // relations. For an object's picture with its right edge at 200 and its top at 50, x must lie
    // between 185 and 200 and y from 50 to just below 62.
    const bool on_corner = at.x() > picture.right() - corner_width && at.x() < picture.right()
        && at.y() >= picture.top() && at.y() < picture.top() + 12;
    if (!on_corner)
        return;
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("CornerMenu"));
    if (object) {
        SheetObject* o = &static_cast<ObjectItem*>(thing)->object();
        // The keys are string literals and live as long as the program, so the lambdas may hold
        // the bare pointers after this loop is over. The signal carries the key itself, not the
        // shown text, and so does not depend on the language.
        for (const char* key : {"Information", "Copy", "Delete"}) {
            QAction* a = menu->addAction(edit_text(QString::fromLatin1(key)));
            a->setObjectName(QString::fromLatin1(key));
            if (QLatin1String(key) == QLatin1String("Information"))
                a->setEnabled(o->is_library_entity());
            // "Delete" too: the window asks first.
            connect(a, &QAction::triggered, this, [this, o, key] { emit object_command(QString::fromLatin1(key), o); });
        }
    } else {
        SheetRelation* rel = &static_cast<RelationItem*>(thing)->relation();
        // The starting list serves all kinds not named below. Function relations offer their
        // formula instead of parameters, logical relations and links have nothing to set, and
        // semi-quantitative ones add their conditions.
        std::vector<const char*> keys{"Relation parameters", "Copy", "Delete"};
        if (rel->kind == relation_functional || rel->kind == relation_user_function)
            keys = {"Formula", "Copy", "Delete"};
        else if (rel->kind == relation_logical || rel->kind == relation_link)
            keys = {"Copy", "Delete"};
        else if (rel->kind == relation_semi_quantitative)
            keys = {"Relation parameters", "Conditions", "Copy", "Delete"};
        for (const char* key : keys) {
            QAction* a = menu->addAction(edit_text(QString::fromLatin1(key)));
            a->setObjectName(QString::fromLatin1(key));
            connect(a, &QAction::triggered, this,
                [this, rel, key] { emit relation_command(QString::fromLatin1(key), rel); });
        }
    }
    popup(menu, screen);
}

void SheetScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    if (logic_view())
        return;
    // During the attach dialogue a right click means cancel and opens no menu.
    if (attaching()) {
        end_attach(false);
        return;
    }
    QGraphicsItem* thing = thing_at(event->scenePos());
    if (thing && thing->type() == static_cast<int>(ItemType::Slider)) {
        Slider* slider = &static_cast<SliderItem*>(thing)->slider();
        auto* menu = new QMenu;
        menu->setObjectName(QStringLiteral("SliderMenu"));
        for (const char* key : {"Property value modification", "Toggle property values", "Show property information"}) {
            QAction* a = menu->addAction(edit_text(QString::fromLatin1(key)));
            a->setObjectName(QString::fromLatin1(key));
            connect(a, &QAction::triggered, this,
                [this, slider, key] { emit slider_command(QString::fromLatin1(key), slider); });
        }
        popup(menu, event->screenPos());
        return;
    }
    if (thing)
        return; // objects and relations have their corner menus
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("BackgroundMenu"));
    std::vector<const char*> keys{"Background"};
    if (!background_.isNull())
        keys.push_back("Disable Background");
    for (const char* key : keys) {
        QAction* a = menu->addAction(edit_text(QString::fromLatin1(key)));
        a->setObjectName(QString::fromLatin1(key));
        connect(a, &QAction::triggered, this, [this, key] { emit sheet_command(QString::fromLatin1(key)); });
    }
    popup(menu, event->screenPos());
}

// --- Text editor -------------------------------------------------------------

void SheetScene::edit_text_of(QGraphicsItem* item)
{
    if (editor_ || !item)
        return;
    // Exactly one of these two is set when the editor is made. close_text_editor depends on it:
    // without an object it uses the relation unchecked.
    SheetObject* object = nullptr;
    SheetRelation* relation = nullptr;
    QRectF area;
    if (item->type() == static_cast<int>(ItemType::Object)) {
        object = &static_cast<ObjectItem*>(item)->object();
        if (!is_abstract(*object))
            return;
        area = static_cast<ObjectItem*>(item)->picture_rect();
    } else if (item->type() == static_cast<int>(ItemType::Relation)) {
        relation = &static_cast<RelationItem*>(item)->relation();
        if (!is_labelled_link(*relation))
            return;
        area = static_cast<RelationItem*>(item)->picture_rect();
    } else {
        return;
    }
    editor_ = new SheetTextEditor(*this, object, relation, object ? object_text(*object) : link_label(*relation));
    editor_->setTextWidth(std::max<qreal>(area.width(), 60));
    editor_->setPos(area.topLeft());
    addItem(editor_);
    // The whole old text is selected, so that typing replaces it at once.
    QTextCursor all(editor_->document());
    all.select(QTextCursor::Document);
    editor_->setTextCursor(all);
    editor_->setFocus();
}

void SheetScene::close_text_editor(bool keep)
{
    SheetTextEditor* editor = editor_;
    if (!editor)
        return;
    // Has to come before removeItem(), whose loss of focus would otherwise lead back into this
    // function. The editor may be the very caller, in the middle of its own key event, so it is
    // deleted later and not here.
    editor_ = nullptr;
    const QString typed = editor->toPlainText();
    SheetObject* object = editor->object;
    SheetRelation* relation = editor->relation;
    const QString old = object ? object_text(*object) : link_label(*relation);
    editor->deleteLater();
    removeItem(editor);
    // An empty box keeps the old text.
    if (keep && !typed.isEmpty() && typed != old) {
        record_history(model_->history(),
            text(QStringLiteral("History"),
                object ? QStringLiteral("Comment Object") : QStringLiteral("Comment Relation"))
                + QLatin1Char('\t') + typed);
        undo_->push(new TextCommand(*this, object, relation, typed));
    }
}

// --- Events ------------------------------------------------------------------

void SheetScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A press outside the editor keeps its text and then goes on as an ordinary press. A press
    // inside leaves the editor open, and the next test passes it to the base class, which sets the
    // text cursor.
    if (editor_ && !editor_->sceneBoundingRect().contains(event->scenePos()))
        close_text_editor(true);
    if (editor_ || event->button() != Qt::LeftButton || logic_view() || in_probability_editor(event->scenePos())) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    event->accept();
    if (attaching())
        return; // the release decides
    // Comes before the tests for sliders and things, so in this mode a press anywhere on the sheet
    // starts moving the existing selection and does not change it.
    if (move_mode_) {
        move_started_ = true;
        begin_move(event->scenePos());
        return;
    }
    if (slider_press(event->scenePos()))
        return;
    QGraphicsItem* thing = thing_at(event->scenePos());
    if (thing && thing->type() == static_cast<int>(ItemType::Slider))
        thing = thing->parentItem();
    if (!thing) {
        // Empty sheet: a click near a sign flips it, and the view's band starts.
        for (MemberLinesItem* lines : lines_) {
            if (lines->sign().isEmpty())
                continue;
            const QPointF d = lines->sign_position() - event->scenePos();
            if (std::abs(d.x()) <= 14 && std::abs(d.y()) <= 14) {
                lines->relation()->relation().toggle_inverted();
                lines->sync();
                emit model_changed();
                break;
            }
        }
        // With Ctrl or Shift the selection stays. The event is then ignored, since the view starts
        // its selection band only for a press that the scene did not accept.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            clearSelection();
        event->ignore();
        return;
    }
    // Such a click only adds the thing to the selection or takes it out. As pressed_ is not set,
    // no drag can follow from it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        thing->setSelected(!thing->isSelected());
        sync_selection_flags();
        return;
    }
    // A press on something already selected leaves the selection as it is, so that several things
    // can be dragged together by any one of them.
    if (!thing->isSelected()) {
        clearSelection();
        thing->setSelected(true);
    }
    sync_selection_flags();
    pressed_ = true;
    begin_move(event->scenePos());
}

void SheetScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (editor_) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    if (attaching()) {
        update_attach(event->scenePos());
        return;
    }
    if (move_mode_ && move_started_) {
        move_selection_to(event->scenePos());
        return;
    }
    if (slider_move(event->scenePos()))
        return;
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        // A drag starts once the pointer is more than 4 away in x or y: an offset of (4, 4) still
        // counts as a click, (5, 0) does not. After that even small moves count, including those
        // back to the start.
        const QPointF d = event->scenePos() - press_at_;
        if (!dragging_ && (std::abs(d.x()) > 4 || std::abs(d.y()) > 4))
            dragging_ = true;
        if (dragging_)
            move_selection_to(event->scenePos());
        return;
    }
    // Corner menus open only while no button is held, so they cannot appear in the middle of a
    // band selection.
    if (event->buttons() == Qt::NoButton)
        hover(event->scenePos(), event->screenPos());
    QGraphicsScene::mouseMoveEvent(event);
}

void SheetScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (editor_ || event->button() != Qt::LeftButton || logic_view()) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    if (attaching()) {
        finish_attach(event->scenePos());
        return;
    }
    // The mode serves a single move. The flags are cleared here because end_move does not touch
    // them.
    if (move_mode_ && move_started_) {
        move_mode_ = false;
        move_started_ = false;
        end_move(true);
        return;
    }
    if (slider_release())
        return;
    // A plain click ends here too: with no drag begun, end_move gets false, sets everything to its
    // unchanged place and pushes no step.
    if (pressed_) {
        // Let go outside the sheet's window, a drag drops nothing: the
        // selection goes back to where it was.
        end_move(dragging_ && over_its_view(*event));
        return;
    }
    // The base class goes first, so that the flags are copied from the selection as it stands
    // after the release.
    QGraphicsScene::mouseReleaseEvent(event);
    sync_selection_flags();
}

void SheetScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (logic_view() || attaching() || editor_) {
        event->accept();
        return;
    }
    // A quick second click on a lock, thumb or side button is a click too.
    if (event->button() == Qt::LeftButton && slider_press(event->scenePos())) {
        event->accept();
        return;
    }
    QGraphicsItem* thing = thing_at(event->scenePos());
    if (thing && thing->type() == static_cast<int>(ItemType::Slider))
        thing = thing->parentItem();
    // The release that follows the double click must not be taken for the end of a move. Nothing
    // need be checked before the next call, which ignores a null item and things without an
    // editable text.
    pressed_ = false;
    edit_text_of(thing);
    event->accept();
}

void SheetScene::keyPressEvent(QKeyEvent* event)
{
    // An open editor gets every key first, so Delete removes characters and not the selection, and
    // Escape closes the editor alone.
    if (editor_) {
        QGraphicsScene::keyPressEvent(event);
        return;
    }
    // Escape undoes one thing at a time, the slider drag first; the attach dialogue or a move is
    // dealt with only when no slider is being dragged.
    if (event->key() == Qt::Key_Escape && dragged_slider()) {
        cancel_slider_drag();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // The mode's flags are cleared below in any case, so Escape also leaves a move mode that
        // was entered but in which nothing has been pressed yet.
        if (attaching())
            end_attach(false);
        else if (dragging_ || move_started_)
            end_move(false);
        move_mode_ = false;
        move_started_ = false;
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && !attaching()) {
        delete_selection();
        event->accept();
        return;
    }
    QGraphicsScene::keyPressEvent(event);
}

} // namespace tessary
