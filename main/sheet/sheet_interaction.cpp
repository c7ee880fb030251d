// SheetScene's mouse and keys: the items following the model, the
// selection, the corner and pop-up menus, and the hand-over of every event
// to the gesture under way (modes/). Each change to the model becomes one
// step of the undo stack.

#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/modes/attach_mode.h"
#include "sheet/modes/move_mode.h"
#include "sheet/modes/pointer_overlay.h"
#include "sheet/modes/select_mode.h"
#include "sheet/modes/text_edit_mode.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QUndoStack>

#include <algorithm>

namespace tessary {

// --- Items following the model -----------------------------------------------

void SheetScene::object_added(SheetObject& object)
{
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
    auto* lines = new MemberLinesItem(*this, *item);
    addItem(lines);
    lines_.push_back(lines);
    lines_of_[&relation] = lines;
    grow_sheet(item->sceneBoundingRect());
    fit_index();
    emit model_changed();
}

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

void SheetScene::select_all()
{
    if (attaching() || logic_view())
        return;
    for (auto& [object, item] : objects_)
        item->setSelected(true);
    for (auto& [relation, item] : relations_)
        item->setSelected(true);
}

void SheetScene::delete_selection()
{
    if (attaching() || logic_view())
        return;
    std::vector<SheetObject*> objects = selected_objects();
    std::vector<SheetRelation*> relations = selected_relations();
    if (objects.empty() && relations.empty())
        return;
    clearSelection();
    push_step(new DeleteCommand(*this, std::move(objects), std::move(relations)));
    emit model_changed();
}

void SheetScene::enter_move_mode()
{
    if (selected_objects().empty() && selected_relations().empty())
        return;
    set_mode(std::make_unique<MoveMode>(*this, MoveMode::Start::Waiting));
}

bool SheetScene::move_mode() const
{
    const auto* move = mode_as<MoveMode>();
    return move && move->from_command();
}

// --- Modes ---------------------------------------------------------------------

void SheetScene::set_mode(std::unique_ptr<SheetMode> mode)
{
    if (mode_)
        retired_.push_back(std::move(mode_));
    mode_ = std::move(mode);
    // Outside an event (a key filter, a menu, a test) the old mode may still
    // be running its own code: it goes a moment later.
    if (event_depth_ == 0)
        reaper_.start();
}

void SheetScene::leave_event()
{
    if (--event_depth_ == 0)
        retired_.clear();
}

void SheetScene::push_step(QUndoCommand* step)
{
    apply(std::unique_ptr<QUndoCommand>(step));
}

QGraphicsItem* SheetScene::thing_at(QPointF at) const
{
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

PointerOverlay& SheetScene::pointer_overlay()
{
    if (!overlay_)
        overlay_ = std::make_unique<PointerOverlay>(*this);
    return *overlay_;
}

// --- The attach dialogue -----------------------------------------------------

void SheetScene::start_attach(SheetRelation* relation, bool placed)
{
    if (AttachMode* attach = mode_as<AttachMode>()) {
        if (&attach->relation() == relation)
            return;
        attach->leave();
    }
    if (relation)
        set_mode(std::make_unique<AttachMode>(*this, *relation, placed));
}

bool SheetScene::attaching() const
{
    return mode_as<AttachMode>() != nullptr;
}

SheetRelation* SheetScene::attach_relation() const
{
    const AttachMode* attach = mode_as<AttachMode>();
    return attach ? &attach->relation() : nullptr;
}

QString SheetScene::attach_role_label() const
{
    const AttachMode* attach = mode_as<AttachMode>();
    return attach ? attach->role_label() : QString();
}

QGraphicsItem* SheetScene::attach_candidate() const
{
    const AttachMode* attach = mode_as<AttachMode>();
    return attach ? attach->candidate() : nullptr;
}

bool SheetScene::fits_attach(QGraphicsItem* item) const
{
    const AttachMode* attach = mode_as<AttachMode>();
    return attach && attach->fits(item);
}

void SheetScene::aim_attach(QGraphicsItem* item)
{
    if (AttachMode* attach = mode_as<AttachMode>())
        attach->aim(item);
}

bool SheetScene::attach_to(QGraphicsItem* item)
{
    AttachMode* attach = mode_as<AttachMode>();
    return attach && attach->attach_to(item);
}

// --- Menus -------------------------------------------------------------------

void SheetScene::popup(QMenu* menu, QPoint screen)
{
    delete menu_;
    menu_ = menu;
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
    if (thing && thing->type() == static_cast<int>(ItemType::Slider))
        thing = thing->parentItem();
    if (!thing || menu_)
        return;
    const QRectF r = thing->sceneBoundingRect();
    const bool object = thing->type() == static_cast<int>(ItemType::Object);
    const QRectF picture = object ? static_cast<ObjectItem*>(thing)->picture_rect() : r;
    const qreal corner_width = object ? 15 : 10;
    const bool on_corner = at.x() > picture.right() - corner_width && at.x() < picture.right()
        && at.y() >= picture.top() && at.y() < picture.top() + 12;
    if (!on_corner)
        return;
    QMenu* menu = nullptr;
    if (object) {
        SheetObject* o = &static_cast<ObjectItem*>(thing)->object();
        // "Delete" too: the window asks first.
        menu = make_sheet_menu(object_entries(*o), QStringLiteral("CornerMenu"), *this,
            [this, o](SheetAction action) { emit object_action(action, o); });
    } else {
        SheetRelation* rel = &static_cast<RelationItem*>(thing)->relation();
        menu = make_sheet_menu(relation_entries(*rel), QStringLiteral("CornerMenu"), *this,
            [this, rel](SheetAction action) { emit relation_action(action, rel); });
    }
    popup(menu, screen);
}

void SheetScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    if (logic_view())
        return;
    enter_event();
    const bool taken = mode_->context_menu(*event);
    leave_event();
    if (taken)
        return;
    QGraphicsItem* thing = thing_at(event->scenePos());
    if (thing && thing->type() == static_cast<int>(ItemType::Slider)) {
        Slider* slider = &static_cast<SliderItem*>(thing)->slider();
        popup(make_sheet_menu(slider_entries(*slider), QStringLiteral("SliderMenu"), *this,
                  [this, slider](SheetAction action) { emit slider_action(action, slider); }),
            event->screenPos());
        return;
    }
    if (thing && thing->type() == static_cast<int>(ItemType::Object)) {
        SheetObject* o = &static_cast<ObjectItem*>(thing)->object();
        popup(make_sheet_menu(object_entries(*o), QStringLiteral("ObjectMenu"), *this,
                  [this, o](SheetAction action) { emit object_action(action, o); }),
            event->screenPos());
        return;
    }
    if (thing && thing->type() == static_cast<int>(ItemType::Relation)) {
        SheetRelation* rel = &static_cast<RelationItem*>(thing)->relation();
        popup(make_sheet_menu(relation_entries(*rel), QStringLiteral("RelationMenu"), *this,
                  [this, rel](SheetAction action) { emit relation_action(action, rel); }),
            event->screenPos());
        return;
    }
    if (thing)
        return;
    const SheetMenuState state{paste_ready_, !background_.isNull()};
    popup(make_sheet_menu(sheet_entries(state), QStringLiteral("BackgroundMenu"), *this,
              [this](SheetAction action) { emit sheet_action(action); }),
        event->screenPos());
}

// --- Text editor -------------------------------------------------------------

void SheetScene::edit_text_of(QGraphicsItem* item)
{
    if (text_editing())
        return;
    std::unique_ptr<TextEditMode> editing = TextEditMode::open(*this, item);
    if (!editing)
        return;
    TextEditMode& mode = *editing;
    set_mode(std::move(editing));
    mode.focus();
}

bool SheetScene::text_editing() const
{
    return mode_as<TextEditMode>() != nullptr;
}

// --- Events: each goes to the mode under way ---------------------------------

void SheetScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    enter_event();
    const bool taken = mode_->press(*event);
    if (!taken)
        QGraphicsScene::mousePressEvent(event);
    leave_event();
}

void SheetScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    enter_event();
    const bool taken = mode_->move(*event);
    if (!taken)
        QGraphicsScene::mouseMoveEvent(event);
    leave_event();
}

void SheetScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    enter_event();
    const bool taken = mode_->release(*event);
    if (!taken)
        QGraphicsScene::mouseReleaseEvent(event);
    leave_event();
}

void SheetScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    enter_event();
    const bool taken = mode_->double_click(*event);
    if (!taken)
        QGraphicsScene::mouseDoubleClickEvent(event);
    leave_event();
}

void SheetScene::keyPressEvent(QKeyEvent* event)
{
    enter_event();
    const bool taken = mode_->key(*event);
    if (!taken)
        QGraphicsScene::keyPressEvent(event);
    leave_event();
}

} // namespace tessary
