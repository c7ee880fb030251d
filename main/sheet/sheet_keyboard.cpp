/*
 * Turns the keys caught on the view into focus moves, selection moves, attach steps and menus.
 * eventFilter() hands each press to key_press(), which picks the action by the key and by whether
 * the scene is attaching. Focus and attach candidate are kept as model pointers and looked up as
 * items through the scene when needed, so a remade item is still found. Arrow presses place things
 * in the model directly and gather in run_; end_move_run() turns them into one command, so the run
 * must end before the focus walks on or another command starts.
 */
#include "sheet/sheet_keyboard.h"

#include "library/palettes.h"
#include "model/object_list.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "platform/language.h"
#include "prototype/prototype.h"
#include "run/sheet_model.h"
#include "sheet/modes/probability_mode.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_actions.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/slider_commands.h"

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUndoStack>

#include <algorithm>
#include <iterator>
#include <memory>

namespace tessary {

// The dashed frame around the thing with the keyboard focus. A QObject, so
// that the keyboard notices when the scene clears it away with the items.
class FocusFrame final : public QGraphicsObject {
public:
    // The pen is 2 wide and centred on the line, so half of it lies outside rect_; without this
    // margin a moved frame would leave traces behind.
    QRectF boundingRect() const override { return rect_.adjusted(-2, -2, 2, 2); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setPen(QPen(QColor(0, 90, 200), 2, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect_);
    }
    void set_rect(const QRectF& rect)
    {
        if (rect == rect_)
            return;
        // Must come before rect_ changes: the scene still needs the old bounds to repaint the area
        // the frame leaves.
        prepareGeometryChange();
        rect_ = rect;
    }

private:
    QRectF rect_;
};

namespace {

// Room kept around a placed thing, and the step of the search for it.
constexpr qreal free_margin = 12;
constexpr qreal free_step = 16;
// A key press moves by this much; with Shift by one point.
constexpr int move_step = 10;
// The height of the empty slider below a new entity.
constexpr int empty_slider_height = 25;

// Tells what occupies the sheet for free_spot(). Member lines and item types outside ItemType, the
// focus frame among them, do not, so a thing may be placed over them.
bool is_thing(const QGraphicsItem* item)
{
    switch (static_cast<ItemType>(item->type())) {
    case ItemType::Object:
    case ItemType::Slider:
    case ItemType::Relation:
        return true;
    case ItemType::MemberLines:
        break;
    }
    return false;
}

bool is_arrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

SheetKeyboard::SheetKeyboard(SheetScene& scene, QGraphicsView& view)
    : QObject(&view)
    , scene_(&scene)
    , view_(&view)
{
    view.installEventFilter(this);
    view.setFocusPolicy(Qt::StrongFocus);
    // An undo, a redo or a remade sheet may move or remove what has the focus.
    connect(&scene.undo_stack(), &QUndoStack::indexChanged, this, [this] { follow(); });
    connect(&scene, &SheetScene::view_changed, this, [this] { follow(); });
}

// frame_ is a QPointer: when the scene has already deleted the frame with its items it reads null,
// and the delete does nothing.
SheetKeyboard::~SheetKeyboard()
{
    // The frame belongs to the scene, which may outlive the view.
    delete frame_.data();
}

// set_focus() leaves at most one of the two pointers set. The result can be null although one is
// set, when the scene has no item for it; follow() then forgets the pointer.
QGraphicsItem* SheetKeyboard::focus_item() const
{
    if (object_)
        return scene_->item_of(object_);
    if (relation_)
        return scene_->item_of(relation_);
    return nullptr;
}

std::vector<QGraphicsItem*> SheetKeyboard::focus_order() const
{
    std::vector<QGraphicsItem*> order;
    SheetModel& model = scene_->model();
    for (int i = 0; i < model.objects().count(); ++i) {
        // Things the scene has no item for are left out, so Tab cannot stop at something the frame
        // could not surround.
        if (QGraphicsItem* item = scene_->item_of(model.objects().get(i)))
            order.push_back(item);
    }
    for (int i = 0; i < model.relations().count(); ++i) {
        if (QGraphicsItem* item = scene_->item_of(model.relations().get(i)))
            order.push_back(item);
    }
    return order;
}

// Items of another type, sliders and member lines among them, count as null and take the focus
// away. A null item leaves the selection as it is; a caller that wants it gone has to clear it.
void SheetKeyboard::set_focus(QGraphicsItem* item)
{
    object_ = nullptr;
    relation_ = nullptr;
    if (item && item->type() == static_cast<int>(ItemType::Object))
        object_ = &static_cast<ObjectItem*>(item)->object();
    else if (item && item->type() == static_cast<int>(ItemType::Relation))
        relation_ = &static_cast<RelationItem*>(item)->relation();
    else
        item = nullptr;
    // The arrows move the selection, not the focus, so the focused thing has to become the only
    // selected one.
    if (item && !scene_->logic_view()) {
        scene_->clearSelection();
        item->setSelected(true);
    }
    show_frame(item);
    emit focus_moved(item);
}

bool SheetKeyboard::focus_next(bool backwards)
{
    // run_ holds the things of the old selection; left open, the next arrow press would go on
    // moving them instead of the newly focused one.
    end_move_run();
    const std::vector<QGraphicsItem*> order = focus_order();
    QGraphicsItem* now = focus_item();
    const auto at = std::find(order.begin(), order.end(), now);
    int next = 0;
    if (at == order.end())
        next = backwards ? static_cast<int>(order.size()) - 1 : 0;
    else
        next = static_cast<int>(at - order.begin()) + (backwards ? -1 : 1);
    // With three things, no focus starts at index 0, or at 2 when going backwards; from index 2
    // forwards, next is 3 and the focus is dropped. An empty sheet fails here in both directions,
    // with 0 or -1.
    if (next < 0 || next >= static_cast<int>(order.size())) {
        set_focus(nullptr);
        return false;
    }
    set_focus(order[static_cast<size_t>(next)]);
    return true;
}

void SheetKeyboard::show_frame(QGraphicsItem* item)
{
    if (!item) {
        if (frame_)
            frame_->hide();
        return;
    }
    // Null on first use and again after the scene has deleted the frame with its items; a new one
    // is then made.
    if (!frame_) {
        frame_ = new FocusFrame;
        frame_->setZValue(11);
        scene_->addItem(frame_);
    }
    const QRectF area = item->sceneBoundingRect().adjusted(-4, -4, 4, 4);
    frame_->set_rect(area);
    frame_->show();
    // Runs on every call with an item, so an undo that reaches follow() also scrolls the focused
    // thing back into view.
    view_->ensureVisible(area, 20, 20);
}

void SheetKeyboard::follow()
{
    // During the attach dialogue the frame marks the candidate, while the focus pointers still
    // name the relation.
    if (scene_->attaching()) {
        show_frame(candidate());
        return;
    }
    QGraphicsItem* item = focus_item();
    // The thing is gone from the sheet, for instance after an undo; its pointer is dropped so that
    // later keys do not use it.
    if (!item) {
        object_ = nullptr;
        relation_ = nullptr;
    }
    show_frame(item);
}

// --- The attach dialogue -------------------------------------------------------

bool SheetKeyboard::start_attach()
{
    // Needed before the dialogue opens, since move_by() does nothing while attaching.
    end_move_run();
    if (!relation_ || !scene_->item_of(relation_) || scene_->logic_view())
        return false;
    scene_->start_attach(relation_);
    // With no current candidate, next_candidate() starts at the first one that fits. The result is
    // true even when none does, because the dialogue is open either way.
    candidate_ = {};
    next_candidate(false);
    return true;
}

QGraphicsItem* SheetKeyboard::candidate() const
{
    if (candidate_.slider)
        return scene_->item_of(candidate_.slider);
    if (candidate_.object)
        return scene_->item_of(candidate_.object);
    if (candidate_.relation)
        return scene_->item_of(candidate_.relation);
    return nullptr;
}

bool SheetKeyboard::next_candidate(bool backwards)
{
    if (!scene_->attaching())
        return false;
    // Every thing in the sheet's order, each entity followed by its sliders.
    std::vector<QGraphicsItem*> things;
    for (QGraphicsItem* item : focus_order()) {
        things.push_back(item);
        if (item->type() == static_cast<int>(ItemType::Object)) {
            for (SliderItem* slider : static_cast<ObjectItem*>(item)->slider_items())
                things.push_back(slider);
        }
    }
    std::vector<QGraphicsItem*> fitting;
    std::copy_if(things.begin(), things.end(), std::back_inserter(fitting),
        [this](QGraphicsItem* item) { return scene_->fits_attach(item); });
    // Read before candidate_ is cleared, or the walk would begin from the start at each Tab.
    QGraphicsItem* now = candidate();
    candidate_ = {};
    // Nothing fits the next member: the frame goes and listeners are told, but the dialogue stays
    // open.
    if (fitting.empty()) {
        show_frame(nullptr);
        emit focus_moved(nullptr);
        return false;
    }
    const auto at = std::find(fitting.begin(), fitting.end(), now);
    int next = 0;
    const int n = static_cast<int>(fitting.size());
    if (at == fitting.end())
        next = backwards ? n - 1 : 0;
    else
        next = (static_cast<int>(at - fitting.begin()) + (backwards ? n - 1 : 1)) % n;
    QGraphicsItem* item = fitting[static_cast<size_t>(next)];
    switch (static_cast<ItemType>(item->type())) {
    case ItemType::Slider:
        candidate_.slider = &static_cast<SliderItem*>(item)->slider();
        break;
    case ItemType::Object:
        candidate_.object = &static_cast<ObjectItem*>(item)->object();
        break;
    case ItemType::Relation:
        candidate_.relation = &static_cast<RelationItem*>(item)->relation();
        break;
    case ItemType::MemberLines:
        break;
    }
    scene_->aim_attach(item);
    show_frame(item);
    emit focus_moved(item);
    return true;
}

void SheetKeyboard::attach_candidate()
{
    if (!scene_->attaching())
        return;
    QGraphicsItem* item = candidate();
    // Taken before attach_to(), which may end the dialogue; the focus needs the relation
    // afterwards.
    SheetRelation* relation = scene_->attach_relation();
    candidate_ = {};
    // True while the dialogue goes on: the search for the next member then starts from the first
    // fitting thing.
    if (scene_->attach_to(item)) {
        next_candidate(false);
        return;
    }
    // The dialogue ended: the focus goes back to its relation.
    if (relation && scene_->item_of(relation))
        set_focus(scene_->item_of(relation));
    else
        set_focus(nullptr);
}

// --- Placing -----------------------------------------------------------------

QRectF SheetKeyboard::visible_area() const
{
    return view_->mapToScene(view_->viewport()->rect()).boundingRect();
}

// Tries a grid of corners. For a 100 by 100 thing in a visible area of 400 by 300 from the origin,
// x runs 12, 28 and so on to 284, y from 12 to 188. A thing too large for the inner area skips the
// loops and gets the middle, where it may cover others.
QPointF SheetKeyboard::free_spot(QSizeF size, const QRectF& visible) const
{
    const QRectF inner = visible.adjusted(free_margin, free_margin, -free_margin, -free_margin);
    for (qreal y = inner.top(); y + size.height() <= inner.bottom(); y += free_step) {
        for (qreal x = inner.left(); x + size.width() <= inner.right(); x += free_step) {
            const QRectF wanted
                = QRectF(QPointF(x, y), size).adjusted(-free_margin, -free_margin, free_margin, free_margin);
            // Compares bounding rectangles, grown by the margin, so empty corners of a neighbour
            // count as taken too.
            const QList<QGraphicsItem*> found = scene_->items(wanted, Qt::IntersectsItemBoundingRect);
            if (std::none_of(found.begin(), found.end(), is_thing))
                return QPointF(x, y);
        }
    }
    return visible.center() - QPointF(size.width() / 2, size.height() / 2);
}

bool SheetKeyboard::place(const PrototypeRef& ref)
{
    end_move_run();
    Palettes* palettes = scene_->palettes();
    ObjectList* group = palettes ? palette_group_of(*palettes, ref) : nullptr;
    Prototype* prototype = group ? group->get(ref.index) : nullptr;
    if (!prototype || scene_->logic_view())
        return false;
    // A width or height of 0 means that the prototype names none, and the standard size stands in.
    const int w = prototype->get_width() != 0 ? prototype->get_width() : Prototype::standard_picture_size;
    const int h = prototype->get_height() != 0 ? prototype->get_height() : Prototype::standard_picture_size;
    const QSizeF size(w, h + (ref.relation ? 0 : empty_slider_height));
    const QPointF top_left = free_spot(size, visible_area());
    const std::unique_ptr<QMimeData> data(make_prototype_mime(ref));
    // The drop point is the middle of the picture, without the slider strip: a 60 by 40 entity
    // reserves 60 by 65, but drops at (30, 20) from the corner.
    if (!scene_->drop(*data, top_left + QPoint(w / 2, h / 2)))
        return false;
    SheetModel& model = scene_->model();
    if (ref.relation) {
        SheetRelation* placed = scene_->attach_relation();
        set_focus(placed ? scene_->item_of(placed) : nullptr);
        candidate_ = {};
        // Comes after set_focus(), so that the frame ends on the first candidate and not on the
        // relation itself.
        next_candidate(false);
    } else if (model.objects().count() > 0) {
        // Relies on the drop having appended the new object at the end of the list.
        set_focus(scene_->item_of(model.objects().get(model.objects().count() - 1)));
    }
    view_->setFocus(Qt::OtherFocusReason);
    return true;
}

// --- Moving ------------------------------------------------------------------

void SheetKeyboard::move_by(QPoint delta)
{
    if (scene_->logic_view() || scene_->attaching())
        return;
    // Start positions are noted at the first press only. Three presses to the right from x = 50
    // leave the start at 50 and the object at 80, which later makes one move from 50 to 80.
    if (run_.empty()) {
        for (SheetObject* o : scene_->selected_objects())
            run_.push_back({o, nullptr, QPoint(o->x, o->y)});
        for (SheetRelation* r : scene_->selected_relations())
            run_.push_back({nullptr, r, QPoint(r->x, r->y)});
    }
    QRectF moved;
    for (const Start& s : run_) {
        if (s.object) {
            s.object->place(s.object->x + delta.x(), s.object->y + delta.y());
            if (ObjectItem* item = scene_->item_of(s.object)) {
                item->sync();
                moved |= item->sceneBoundingRect();
            }
        } else {
            s.relation->place(s.relation->x + delta.x(), s.relation->y + delta.y());
            if (RelationItem* item = scene_->item_of(s.relation)) {
                item->sync();
                moved |= item->sceneBoundingRect();
            }
        }
    }
    // Done after the loop, when all moved things are in place, so that each line is worked out
    // once from final positions.
    for (MemberLinesItem* lines : scene_->member_lines())
        lines->sync();
    // The scene rectangle only grows here; moving a thing back does not shrink it.
    if (!moved.isNull())
        scene_->setSceneRect(scene_->sceneRect().united(moved.adjusted(-40, -40, 40, 40)));
    // A selection can exist without a keyboard focus; the view then scrolls to the moved things
    // instead.
    if (QGraphicsItem* item = focus_item())
        show_frame(item);
    else if (!moved.isNull())
        view_->ensureVisible(moved, 20, 20);
}

void SheetKeyboard::end_move_run()
{
    if (run_.empty())
        return;
    std::vector<MoveCommand::Move> moves;
    for (const Start& s : run_) {
        const QPoint now = s.object ? QPoint(s.object->x, s.object->y) : QPoint(s.relation->x, s.relation->y);
        // Things that came back to where they started are left out; if that holds for all, the run
        // leaves no undo step.
        if (now != s.at)
            moves.push_back({s.object, s.relation, s.at, now});
    }
    // Emptied before apply(), so that moving() is already false for whatever the command sets off
    // and a nested call returns at once.
    run_.clear();
    if (moves.empty())
        return;
    scene_->apply(std::make_unique<MoveCommand>(*scene_, std::move(moves)));
    emit scene_->model_changed();
}

// --- Enter -------------------------------------------------------------------

QMenu* SheetKeyboard::property_menu(QWidget* parent)
{
    if (!object_ || !scene_->item_of(object_) || !object_->shows_sliders() || object_->sliders().count() == 0)
        return nullptr;
    SliderList& sliders = object_->sliders();
    // The empty slider is looked for in the last place only; when the last one shows a property
    // there is no menu.
    Slider* empty = sliders.get(sliders.count() - 1);
    if (!empty || !empty->is_empty())
        return nullptr;
    const QStringList choices = sliders.attribute_choices();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PropertyMenu"));
    // Row 0 ("Nothing") only removes a shown slider: the empty one keeps it.
    for (int row = 1; row < choices.size(); ++row) {
        QAction* a = menu->addAction(choices.at(row));
        // Row 0 is "Nothing", so row 3 stands for attribute 2. A property that already has a
        // slider cannot be chosen again.
        a->setEnabled(!sliders.find_by_attribute(row - 1));
        SheetObject* object = object_;
        connect(a, &QAction::triggered, this, [this, object, row] {
            // The sheet may change while the menu is open, so the object is looked up again and
            // its last slider is fetched anew instead of being captured.
            if (!scene_->item_of(object) || object->sliders().count() == 0)
                return;
            SliderList& list = object->sliders();
            auto choice = std::make_unique<AttributeChoice>(scene_->model(), *object, *list.get(list.count() - 1), row);
            if (choice->result() == SliderList::ChoiceResult::Unchanged)
                return;
            const QString name = object->sliders().attribute_choices().value(row);
            scene_->apply(std::make_unique<AttributeChoiceCommand>(*scene_, std::move(choice), name));
            // Looked up only after apply(), since the scene may have remade its items by then.
            if (ObjectItem* item = scene_->item_of(object))
                item->sync();
            for (MemberLinesItem* lines : scene_->member_lines())
                lines->sync();
            follow();
            emit scene_->model_changed();
        });
    }
    return menu;
}

void SheetKeyboard::activate()
{
    QGraphicsItem* item = focus_item();
    if (!item)
        return;
    // Abstract objects and relations skip the property menu and go to the text editor below.
    if (object_ && object_->kind() != SheetObject::Kind::Abstract) {
        QMenu* menu = property_menu(view_);
        if (!menu)
            return;
        // popup() returns at once, so the menu has to remove itself. deleteLater is needed because
        // Qt hides the menu before it triggers the chosen entry; an immediate delete would lose
        // the choice.
        connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
        const QPoint corner = view_->mapFromScene(item->sceneBoundingRect().bottomLeft());
        menu->popup(view_->viewport()->mapToGlobal(corner));
        if (!menu->actions().isEmpty())
            menu->setActiveAction(menu->actions().first());
        return;
    }
    scene_->edit_text_of(item);
}

QMenu* SheetKeyboard::command_menu(QWidget* parent)
{
    if (!focus_item() || scene_->logic_view())
        return nullptr;
    // The corner menu's entries; as there, "Delete" goes to the window,
    // which asks first.
    SheetObject* o = object_;
    SheetRelation* r = o ? nullptr : relation_;
    return make_sheet_menu(
        keyboard_entries(o, r), QStringLiteral("KeyboardMenu"), *this,
        [this, o, r](SheetAction action) {
            // Attach goes through start_attach() here, so that the first candidate is picked and
            // framed; the other actions are passed on as signals.
            if (action == SheetAction::Attach)
                start_attach();
            else if (o)
                emit scene_->object_action(action, o);
            else if (r)
                emit scene_->relation_action(action, r);
        },
        parent);
}

void SheetKeyboard::open_command_menu()
{
    QGraphicsItem* item = focus_item();
    QMenu* menu = command_menu(view_);
    if (!item || !menu)
        return;
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    const QPoint corner = view_->mapFromScene(item->sceneBoundingRect().topRight());
    menu->popup(view_->viewport()->mapToGlobal(corner));
    menu->setActiveAction(menu->actions().first());
}

// --- Keys --------------------------------------------------------------------

bool SheetKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_)
        return false;
    // True swallows the key; false lets the view and the scene handle it.
    if (event->type() == QEvent::KeyPress)
        return key_press(static_cast<QKeyEvent&>(*event));
    if (event->type() == QEvent::KeyRelease) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        // A held key sends repeated releases marked as auto-repeat; skipping them keeps the whole
        // hold in one undo step.
        if (is_arrow(key.key()) && !key.isAutoRepeat())
            end_move_run();
        return false;
    }
    // The frame shows only while the sheet has the keys, so that it is never
    // mistaken for where the keys go.
    if (event->type() == QEvent::FocusOut) {
        // The key's release may now go to another widget, so the run is closed here.
        end_move_run();
        if (frame_ && !scene_->attaching())
            frame_->hide();
    }
    if (event->type() == QEvent::FocusIn)
        follow();
    return false;
}

bool SheetKeyboard::key_press(QKeyEvent& event)
{
    // A box open on the sheet takes its own keys, Enter among them.
    if (scene_->text_editing() || scene_->mode_as<ProbabilityMode>() || scene_->open_menu())
        return false;
    const int key = event.key();
    // Keypad keys carry an extra modifier; without dropping it the exact comparison for Shift+F10
    // could fail.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    // Any other key ends the run, Shift itself included, so changing between large and small steps
    // begins a new undo step.
    if (!is_arrow(key))
        end_move_run();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Qt usually reports Shift+Tab as Key_Backtab; the Shift test covers a plain Key_Tab with
        // the modifier.
        const bool backwards = key == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        if (scene_->attaching()) {
            next_candidate(backwards);
            return true;
        }
        // Past the last thing the focus leaves the sheet, as Tab does.
        return focus_next(backwards);
    }
    if ((key == Qt::Key_Menu || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) && !scene_->attaching()) {
        open_command_menu();
        return focus_item() != nullptr;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (scene_->attaching())
            attach_candidate();
        else
            activate();
        return true;
    }
    if (key == Qt::Key_Escape && scene_->attaching()) {
        // Leaves the dialogue as the scene's Escape does, keeping what was
        // attached; the focus goes back to the relation when it stays.
        SheetRelation* relation = scene_->attach_relation();
        candidate_ = {};
        scene_->start_attach(nullptr);
        // Null when the relation did not stay on the sheet, which clears the focus.
        set_focus(scene_->item_of(relation));
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (!focus_item())
            return false;
        set_focus(nullptr);
        scene_->clearSelection();
        return false; // the scene also leaves the move mode
    }
    if (is_arrow(key) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (scene_->attaching() || (scene_->selected_objects().empty() && scene_->selected_relations().empty())) {
            // Arrows skipped the call above, so a run still open is closed here.
            end_move_run();
            return false; // the view scrolls
        }
        const int step = (mods & Qt::ShiftModifier) ? 1 : move_step;
        // Scene y grows downwards, so Up is the negative step.
        const QPoint delta = key == Qt::Key_Left ? QPoint(-step, 0)
            : key == Qt::Key_Right               ? QPoint(step, 0)
            : key == Qt::Key_Up                  ? QPoint(0, -step)
                                                 : QPoint(0, step);
        move_by(delta);
        return true;
    }
    return false;
}

} // namespace tessary
