/*
 * Keeps the graphics items in step with the sheet model and finds them again through maps keyed by
 * model pointer. rebuild() makes the items afresh and refresh() syncs the ones that exist, falling
 * back to rebuild() when the number of objects or relations has changed. The view toggles set
 * view_ first and then refresh; the logic view only gives items a layout position and leaves the
 * model's own positions alone. A palette drop adds a clone to the model, then its item, and then
 * either an undo step or the attach dialogue.
 */
#include "sheet/sheet_scene.h"

#include "library/palettes.h"
#include "model/library_object.h"
#include "model/object_list.h"
#include "platform/log.h"
#include "run/sheet_model.h"
#include "sheet/logic_rule_check.h"
#include "sheet/modes/attach_mode.h"
#include "sheet/modes/pointer_overlay.h"
#include "sheet/modes/select_mode.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"

#include <QMenu>
#include <QPainter>
#include <QUndoStack>

#include <algorithm>

namespace tessary {

const QColor SheetScene::normal_colour(199, 199, 199);
const QColor SheetScene::equation_colour(199, 255, 212);
const QColor SheetScene::reference_colour(152, 137, 184);

namespace {

// Free space kept to the right of and below the outermost items.
constexpr qreal sheet_margin = 400;

} // namespace

SheetScene::SheetScene(SheetModel& model, QObject* parent)
    : QGraphicsScene(parent)
    , model_(&model)
{
    setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    undo_ = new QUndoStack(this);
    mode_ = std::make_unique<SelectMode>(*this);
    // With interval 0 the timer fires once control is back in the event loop, so nothing in
    // retired_ is destroyed while its own code is still running. A nested loop can fire it too;
    // event_depth_ is then above zero and the contents stay for a later run.
    reaper_.setSingleShot(true);
    reaper_.setInterval(0);
    connect(&reaper_, &QTimer::timeout, this, [this] {
        if (event_depth_ == 0)
            retired_.clear();
    });
    rebuild();
}

SheetScene::~SheetScene()
{
    // The gestures let go of their items before the items go.
    retired_.clear();
    mode_.reset();
    // The steps keep objects alive that point into the model.
    undo_->clear();
    delete menu_;
    // Items go with the scene; the maps point at them only.
    sliders_.clear();
}

// The stack takes ownership and calls redo() inside push(), and it may merge the step and delete
// it at once, so the caller must not keep a pointer to it. A null command is ignored.
void SheetScene::apply(std::unique_ptr<QUndoCommand> command)
{
    if (command)
        undo_->push(command.release());
}

// The cache goes with the old loader, since even its null entries, the failed loads, would
// otherwise hide pictures the new loader can find.
void SheetScene::set_picture_loader(const LibraryPictureLoader* loader)
{
    loader_ = loader;
    pictures_.clear();
    refresh();
}

void SheetScene::register_slider(const Slider* slider, SliderItem* item)
{
    sliders_[slider] = item;
}

// Erasing a slider that is not in the map does nothing, so this may also come after rebuild() has
// emptied it.
void SheetScene::forget_slider(const Slider* slider)
{
    sliders_.erase(slider);
}

ObjectItem* SheetScene::item_of(const SheetObject* object) const
{
    const auto found = objects_.find(object);
    return found == objects_.end() ? nullptr : found->second;
}

RelationItem* SheetScene::item_of(const SheetRelation* relation) const
{
    const auto found = relations_.find(relation);
    return found == relations_.end() ? nullptr : found->second;
}

// rebuild() does not fill this map itself; it relies on register_slider() being called while the
// object items are built.
SliderItem* SheetScene::item_of(const Slider* slider) const
{
    const auto found = sliders_.find(slider);
    return found == sliders_.end() ? nullptr : found->second;
}

// Every item pointer held outside is invalid after this call, so whoever keeps one must ask
// item_of() again.
void SheetScene::rebuild()
{
    // The pointer's feedback outlives the items it points at.
    if (mode_)
        mode_->items_going();
    // clear() deletes every item still in the scene, so the overlay's are taken out first and put
    // back into the empty scene.
    if (overlay_)
        overlay_->take_out();
    sliders_.clear();
    objects_.clear();
    relations_.clear();
    lines_.clear();
    lines_of_.clear();
    clear();
    if (overlay_)
        overlay_->put_back();
    for (int i = 0; i < model_->objects().count(); ++i) {
        SheetObject* object = model_->objects().get(i);
        auto* item = new ObjectItem(*this, *object);
        addItem(item);
        objects_[object] = item;
    }
    for (int i = 0; i < model_->relations().count(); ++i) {
        SheetRelation* relation = model_->relations().get(i);
        auto* item = new RelationItem(*this, *relation);
        addItem(item);
        relations_[relation] = item;
    }
    // A second pass, because a relation can be a member of another one later in the list: now
    // item_of() answers for all of them.
    for (const auto& [relation, item] : relations_) {
        auto* lines = new MemberLinesItem(*this, *item);
        addItem(lines);
        lines_.push_back(lines);
        lines_of_[relation] = lines;
    }
    // The new items have not been given a layout position yet, so an open logic view must be laid
    // out again.
    if (logic_view())
        lay_out_rules();
    update_scene_rect();
    fit_index();
}

// May delete and replace every item when a count differs, so item pointers must not be held across
// it. Otherwise the lines sync last, after the objects and relations.
void SheetScene::refresh()
{
    const bool changed = static_cast<int>(objects_.size()) != model_->objects().count()
        || static_cast<int>(relations_.size()) != model_->relations().count();
    if (changed) {
        rebuild();
        return;
    }
    for (auto& [object, item] : objects_)
        item->sync();
    for (auto& [relation, item] : relations_)
        item->sync();
    for (MemberLinesItem* lines : lines_)
        lines->sync();
}

// The rectangle always contains the origin and reaches at least to (1200, 900). Items spanning
// (-50, 20) to (1000, 300) give left -50, top 0, right 1400 and bottom 900, as 300 + 400 stays
// below the minimum.
void SheetScene::update_scene_rect()
{
    const QRectF used = itemsBoundingRect();
    setSceneRect(QRectF(QPointF(std::min<qreal>(0, used.left()), std::min<qreal>(0, used.top())),
        QPointF(
            std::max<qreal>(used.right() + sheet_margin, 1200), std::max<qreal>(used.bottom() + sheet_margin, 900))));
}

// Reference mode wins over the view; the logic view shares the normal colour.
QColor SheetScene::background_colour() const
{
    if (reference_mode_)
        return reference_colour;
    if (view_ == View::Equation)
        return equation_colour;
    return normal_colour;
}

void SheetScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, background_colour());
    if (!background_.isNull() && view_ == View::Normal)
        painter->drawImage(QPointF(0, 0), background_);
}

void SheetScene::set_background_picture(const QImage& picture)
{
    background_ = picture;
    update();
}

void SheetScene::set_reference_mode(bool on)
{
    if (reference_mode_ == on)
        return;
    reference_mode_ = on;
    update();
    emit view_changed();
}

void SheetScene::toggle_equation_view()
{
    // The two toggles call each other, but only to leave the other view, which is Normal again
    // before the test is repeated, so the recursion ends after one step.
    if (view_ == View::Logic)
        toggle_logic_view();
    view_ = view_ == View::Equation ? View::Normal : View::Equation;
    // The engine switches before refresh(), so that the items sync with the values of the new
    // view.
    model_->engine().set_equation_view(view_ == View::Equation);
    refresh();
    update();
    emit view_changed();
}

QString SheetScene::toggle_logic_view()
{
    if (view_ == View::Equation)
        toggle_equation_view();
    if (view_ == View::Logic) {
        view_ = View::Normal;
        // Without a layout position the items go back to the places the model gives them.
        for (auto& [relation, item] : relations_)
            item->set_layout_position(std::nullopt);
        for (auto& [object, item] : objects_)
            item->set_layout_position(std::nullopt);
    } else {
        const QString refusal = logic_rule_refusal(count_logic_rules(model_->relations()));
        if (!refusal.isEmpty())
            return refusal;
        view_ = View::Logic;
        lay_out_rules();
    }
    refresh();
    update_scene_rect();
    update();
    emit view_changed();
    return {};
}

void SheetScene::lay_out_rules()
{
    // IF, THEN and ELSE one under the other from the top left. Beside each
    // rule its members: a connective it takes its result from (each further
    // one of a chain 17 pixels right and 52 lower), and the attribute
    // sliders of the rule and its connectives, which are all the logic view
    // shows of the objects.
    constexpr qreal left = 20;
    constexpr qreal gap = 40;
    std::vector<const SheetObject*> placed_objects;
    std::vector<const SheetRelation*> placed_relations;
    qreal y = 20;

    // Stacks the objects owning the relation's member sliders downwards from (x, top) and returns
    // the y below the last one, or top when there is none. An object is placed once only; a second
    // slider of it would pull it away from its first place.
    const auto place_sliders = [&](const SheetRelation& relation, qreal x, qreal top) {
        qreal bottom = top;
        for (int m = 0; m < relation.member_count; ++m) {
            const RelationMember* member = relation.member(m);
            if (!member || !member->slider)
                continue;
            SheetObject* owner = model_->objects().owner_of(member->slider);
            ObjectItem* object = owner ? item_of(owner) : nullptr;
            const SliderItem* slider = item_of(member->slider);
            if (!object || !slider
                || std::find(placed_objects.begin(), placed_objects.end(), owner) != placed_objects.end())
                continue;
            placed_objects.push_back(owner);
            // Subtracting the slider's offset puts the slider itself, not the object's corner, at
            // (x, bottom). With the slider at (10, 60), x 160 and bottom 20, the object goes to
            // (150, -40); if its bounds end at 130, the next one starts at 20 + 130 - 60 + 12 =
            // 102.
            object->set_layout_position(QPointF(x, bottom) - slider->pos());
            // The object's other sliders hang below this one.
            bottom += object->boundingRect().bottom() - slider->pos().y() + 12;
        }
        return bottom;
    };

    for (const char* rule : {"IF", "THEN", "ELSE"}) {
        for (int i = 0; i < model_->relations().count(); ++i) {
            SheetRelation* relation = model_->relations().get(i);
            if (!relation->prototype() || relation->prototype()->get_formula().trimmed() != QLatin1String(rule))
                continue;
            RelationItem* item = item_of(relation);
            if (!item)
                continue;
            placed_relations.push_back(relation);
            item->set_layout_position(QPointF(left, y));
            qreal x = left + relation->scaled_width + gap;
            qreal bottom = std::max(y + relation->scaled_height, place_sliders(*relation, x, y));
            qreal chain_y = y;
            // Follows the first member relation not placed yet, one link at a time. Skipping
            // placed ones also ends the walk when relations refer to each other in a circle.
            for (const SheetRelation* at = relation; at;) {
                const SheetRelation* next = nullptr;
                for (int m = 0; m < at->member_count && !next; ++m) {
                    const RelationMember* member = at->member(m);
                    if (member && member->relation
                        && std::find(placed_relations.begin(), placed_relations.end(), member->relation)
                            == placed_relations.end())
                        next = member->relation;
                }
                if (!next)
                    break;
                placed_relations.push_back(next);
                if (RelationItem* chain = item_of(next))
                    chain->set_layout_position(QPointF(x, chain_y));
                bottom = std::max(bottom, place_sliders(*next, x + next->scaled_width + gap, chain_y));
                bottom = std::max(bottom, chain_y + next->scaled_height);
                x += 17;
                // The step is 52 when the connective itself reaches lowest: top 20 and height 100
                // give bottom 120 and a next top of 72. A taller rule or taller sliders push the
                // next one further down.
                chain_y = bottom + 52 - next->scaled_height;
                at = next;
            }
            y = bottom + gap;
        }
    }
    // What belongs to no rule goes below the rules.
    qreal x = left;
    // All leftovers share one row, and x runs on from the relations to the objects. The maps are
    // unordered, so the order within the row is not fixed.
    for (auto& [relation, item] : relations_) {
        if (std::find(placed_relations.begin(), placed_relations.end(), relation) != placed_relations.end())
            continue;
        item->set_layout_position(QPointF(x, y));
        x += relation->scaled_width + gap;
    }
    for (auto& [object, item] : objects_) {
        if (std::find(placed_objects.begin(), placed_objects.end(), object) != placed_objects.end())
            continue;
        item->set_layout_position(QPointF(x, y));
        x += 150;
    }
}

// Failures are cached as null images too, so a missing file is tried and logged once until the
// loader is replaced.
QImage SheetScene::picture(const QString& stored_path)
{
    const auto found = pictures_.constFind(stored_path);
    if (found != pictures_.cend())
        return *found;
    QImage image = loader_ ? loader_->load(stored_path) : QImage();
    if (image.isNull()) {
        const QByteArray path = stored_path.toUtf8();
        trace(1, 0, "Sheet picture missing or damaged: %s", path.constData());
    }
    pictures_.insert(stored_path, image);
    return image;
}

QImage SheetScene::placeholder_picture()
{
    // Drawn on the first call and shared by all later ones.
    static const QImage picture = [] {
        QImage image(107, 107, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(245, 245, 245));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 150, 150), 2, Qt::DashLine));
        p.drawRect(QRectF(2, 2, 103, 103));
        p.setPen(QPen(QColor(190, 60, 60), 3));
        p.drawLine(QPointF(30, 30), QPointF(77, 77));
        p.drawLine(QPointF(77, 30), QPointF(30, 77));
        return image;
    }();
    return picture;
}

// All checks come before the first change, so a refused drop leaves the model and a running attach
// dialogue untouched.
bool SheetScene::drop(const QMimeData& data, QPointF at)
{
    if (logic_view() || !palettes_)
        return false;
    const std::optional<PrototypeRef> ref = read_prototype_mime(data);
    if (!ref)
        return false;
    ObjectList* group = palette_group_of(*palettes_, *ref);
    Prototype* prototype = group ? group->get(ref->index) : nullptr;
    if (!prototype)
        return false;
    const bool relation_group = group == palettes_->group(PaletteGroupKind::Qualitative)
        || group == palettes_->group(PaletteGroupKind::SemiQuantitative)
        || group == palettes_->group(PaletteGroupKind::Logical)
        || group == palettes_->group(PaletteGroupKind::Functional);
    // The drag data's own flag must agree with the kind of palette found, since it decides below
    // whether the clone is added as a relation or as an object.
    if (relation_group != ref->relation)
        return false;
    const int w = prototype->get_width() != 0 ? prototype->get_width() : Prototype::standard_picture_size;
    const int h = prototype->get_height() != 0 ? prototype->get_height() : Prototype::standard_picture_size;
    // Centres the picture on the drop point in whole units: x 200.7 with width 107 gives 200 - 53
    // = 147.
    const int x = static_cast<int>(at.x()) - w / 2;
    const int y = static_cast<int>(at.y()) - h / 2;
    if (AttachMode* attach = mode_as<AttachMode>())
        attach->leave();
    if (ref->relation) {
        SheetRelation& relation = model_->add_relation(prototype, x, y);
        relation_added(relation);
        update_scene_rect();
        // No undo step is pushed here for a relation; the dialogue takes over, and the flag marks
        // the relation as just dropped, to go again if it is cancelled.
        start_attach(&relation, true);
    } else {
        SheetObject& object = model_->add_object(prototype, x, y);
        object_added(object);
        update_scene_rect();
        apply(std::make_unique<PlaceObjectCommand>(*this, object));
    }
    emit model_changed();
    return true;
}

} // namespace tessary
