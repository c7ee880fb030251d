/*
 * Answers a screen reader's questions about the sheet through Qt's accessibility interfaces. The
 * view's interface lists objects, sliders and relations straight from the model at each query and
 * hands out a child interface per thing, registered with Qt and remembered under the model
 * pointer. A child looks up its graphics item anew each time it is asked, so name, value,
 * rectangle and state follow the current scene. Focus travels the other way: announce_focus turns
 * the keyboard's focus into a child index and sends it as an event on the view. Qt reaches the
 * view's interface only after install_sheet_accessibility has registered the factory.
 */
#include "sheet/sheet_accessible.h"

#include "library/palettes.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"
#include "prototype/prototype.h"
#include "run/sheet_edits.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_keyboard.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QWindow>

#include <unordered_map>
#include <vector>

namespace tessary {

namespace {

QString number_text(double v)
{
    // Six significant digits hide rounding noise: 0.1 + 0.2 reads as 0.3, while 1234567 becomes
    // 1.23457e+06.
    return QString::number(v, 'g', 6);
}

QString slider_value(const Slider& slider)
{
    const Attribute* a = slider.attribute();
    if (!a)
        return {};
    if (slider.kind() == Slider::Kind::Numeric)
        return a->unit.isEmpty() ? number_text(a->value) : number_text(a->value) + QLatin1Char(' ') + a->unit;
    // A negative position is read as 0, so value_text never gets a negative index.
    return a->value_text(std::max(0, slider.position()));
}

// A thing of the sheet, kept by its model pointer: the scene remakes its
// items now and then, and the interface must outlive them safely.
struct Thing {
    // At most one of the three pointers is set; with none set the thing is empty and key() is
    // null.
    Slider* slider = nullptr;
    SheetObject* object = nullptr;
    SheetRelation* relation = nullptr;

    const void* key() const
    {
        return slider ? static_cast<const void*>(slider)
            : object  ? static_cast<const void*>(object)
                      : static_cast<const void*>(relation);
    }
    // Asked of the scene at each call and not stored, because a rebuilt scene has new items for
    // the same model things.
    QGraphicsItem* item(const SheetScene& scene) const
    {
        if (slider)
            return scene.item_of(slider);
        if (object)
            return scene.item_of(object);
        return relation ? scene.item_of(relation) : nullptr;
    }
    static Thing of(QGraphicsItem* item)
    {
        Thing t;
        if (!item)
            return t;
        switch (static_cast<ItemType>(item->type())) {
        case ItemType::Slider:
            t.slider = &static_cast<SliderItem*>(item)->slider();
            break;
        case ItemType::Object:
            t.object = &static_cast<ObjectItem*>(item)->object();
            break;
        case ItemType::Relation:
            t.relation = &static_cast<RelationItem*>(item)->relation();
            break;
        // Member lines are no thing of their own: they give an empty Thing, which callers
        // recognise by its null key.
        case ItemType::MemberLines:
            break;
        }
        return t;
    }
};

// A leaf of the accessibility tree standing for one object, slider or relation. It turns invalid,
// and answers with empty values, once the view is gone or the scene has no item for its thing.
class ThingAccessible final : public QAccessibleInterface {
public:
    ThingAccessible(SheetView& view, Thing thing)
        : view_(&view)
        , scene_(&view.sheet())
        , thing_(thing)
    {
    }

    bool isValid() const override { return view_ && item(); }
    // With no QObject behind a thing, events about it have to be sent on the view with a child
    // index, as announce_focus does.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const QGraphicsItem* it = item();
        if (!it)
            return {};
        switch (t) {
        case QAccessible::Name:
            return thing_name(*scene_, *it);
        case QAccessible::Value:
        // The description gives the value too, so a reader that asks only for descriptions still
        // hears it.
        case QAccessible::Description:
            return thing_value(*it);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        const QGraphicsItem* it = item();
        if (!it)
            return {};
        // Goes from scene to viewport to screen coordinates, since accessibility rectangles are
        // global. mapFromScene yields a polygon, hence the bounding rectangle.
        const QRect local = view_->mapFromScene(it->sceneBoundingRect()).boundingRect();
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        if (thing_.slider)
            return QAccessible::Slider;
        return thing_.object ? QAccessible::Graphic : QAccessible::Canvas;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QGraphicsItem* it = item();
        if (!it)
            return s;
        // Sliders are reported as neither focusable nor selectable; only objects and relations
        // are.
        s.focusable = !thing_.slider;
        s.selectable = !thing_.slider;
        s.selected = it->isSelected();
        const auto* keys = view_->findChild<SheetKeyboard*>();
        s.focused = keys && (keys->focus_item() == it || keys->candidate() == it);
        return s;
    }

    // The view is checked before scene_ is touched, and text() uses scene_ only after this has
    // returned an item.
    QGraphicsItem* item() const { return view_ ? thing_.item(*scene_) : nullptr; }

private:
    QPointer<SheetView> view_;
    SheetScene* scene_; // outlives the view, which outlives this
    Thing thing_;
};

// Replaces the widget's usual children with the things of the sheet. An index is valid only until
// the model changes, because the list behind it is rebuilt for each call.
class SheetViewAccessible final : public QAccessibleWidget {
public:
    explicit SheetViewAccessible(SheetView* view)
        : QAccessibleWidget(view, QAccessible::Client)
    {
    }
    ~SheetViewAccessible() override
    {
        // The children have no QObject whose destruction would remove them from Qt's registry, so
        // they are deleted by id here.
        for (const auto& [key, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(things().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<Thing> all = things();
        if (index < 0 || index >= static_cast<int>(all.size()))
            return nullptr;
        return interface_of(all[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An interface of another kind, such as a scroll bar's, is not among the things and has no
        // index.
        const auto* thing = dynamic_cast<const ThingAccessible*>(child);
        if (!thing)
            return -1;
        const std::vector<Thing> all = things();
        for (size_t i = 0; i < all.size(); ++i) {
            // Compares current scene items, so the answer doesn't depend on which interface
            // instance stands for the thing.
            if (all[i].item(view().sheet()) == thing->item())
                return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        const auto* keys = view().findChild<SheetKeyboard*>();
        if (!keys)
            return nullptr;
        // A candidate the keyboard is offering goes before the item that holds the focus.
        QGraphicsItem* focus = keys->candidate() ? keys->candidate() : keys->focus_item();
        return focus ? interface_of(Thing::of(focus)) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view().viewport()->mapFromGlobal(QPoint(x, y));
        // QGraphicsView lists the topmost item first, so the first one with a key is the thing
        // seen at that point; member lines lying above it are passed over.
        for (QGraphicsItem* item : view().items(at)) {
            if (const Thing t = Thing::of(item); t.key())
                return interface_of(t);
        }
        return nullptr;
    }

private:
    // The cast holds because the constructor accepts nothing but a SheetView.
    SheetView& view() const { return *static_cast<SheetView*>(widget()); }

    // Each entity with its shown sliders, then the relations.
    std::vector<Thing> things() const
    {
        // The order fixes the child indices. With a first object showing two sliders and a second
        // showing none, the objects are 0 and 3, the sliders 1 and 2, and the relations start at
        // 4.
        std::vector<Thing> all;
        SheetModel& model = view().sheet().model();
        for (int i = 0; i < model.objects().count(); ++i) {
            SheetObject* o = model.objects().get(i);
            all.push_back(Thing{nullptr, o, nullptr});
            for (int s = 0; s < o->sliders().count(); ++s) {
                if (Slider* slider = o->sliders().get(s); slider && !slider->is_empty())
                    all.push_back(Thing{slider, nullptr, nullptr});
            }
        }
        for (int i = 0; i < model.relations().count(); ++i)
            all.push_back(Thing{nullptr, nullptr, model.relations().get(i)});
        return all;
    }

    // Returns the same interface for the same thing as long as Qt still has it registered. The map
    // is mutable because the const queries above fill it.
    QAccessibleInterface* interface_of(const Thing& thing) const
    {
        if (!thing.key())
            return nullptr;
        const auto found = ids_.find(thing.key());
        if (found != ids_.end()) {
            // A remembered id can outlast its interface; Qt then returns null, and a new interface
            // takes over the entry below.
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(found->second))
                return known;
        }
        auto* made = new ThingAccessible(view(), thing);
        // Registering hands the interface to Qt's registry; the id is kept to find it again and to
        // delete it in the destructor.
        ids_[thing.key()] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    mutable std::unordered_map<const void*, QAccessible::Id> ids_;
};

QAccessibleInterface* sheet_factory(const QString& class_name, QObject* object)
{
    // Qt passes the class name from the meta-object, namespace included. If class or namespace is
    // renamed without this string, the view falls back to the stock widget interface. Null leaves
    // the object to other factories.
    if (class_name == QLatin1String("tessary::SheetView") && object && object->isWidgetType())
        return new SheetViewAccessible(static_cast<SheetView*>(object));
    return nullptr;
}

} // namespace

QString thing_name(const SheetScene& scene, const QGraphicsItem& item)
{
    switch (static_cast<ItemType>(item.type())) {
    case ItemType::Slider: {
        const Attribute* a = static_cast<const SliderItem&>(item).slider().attribute();
        return a ? a->name : QString();
    }
    case ItemType::Object: {
        const SheetObject& o = static_cast<const ObjectItem&>(item).object();
        // Abstract objects are read by the text written in them, others by their prototype's or
        // display name.
        if (o.kind() == SheetObject::Kind::Abstract)
            return object_text(o);
        return o.is_library_entity() && o.prototype() ? o.prototype()->get_name() : o.display_name().trimmed();
    }
    case ItemType::Relation: {
        const SheetRelation& r = static_cast<const RelationItem&>(item).relation();
        const Prototype* p = r.prototype();
        if (!p)
            return {};
        if (!p->get_caption().isEmpty())
            return p->get_caption();
        // Without a caption of its own, the relation borrows that of the palette prototype with
        // the same name; the bare name is the last resort.
        if (const Palettes* palettes = scene.palettes()) {
            if (const Prototype* shown = palettes->find_relation(p->get_name());
                shown && !shown->get_caption().isEmpty())
                return shown->get_caption();
        }
        return p->get_name();
    }
    case ItemType::MemberLines:
        break;
    }
    return {};
}

QString thing_value(const QGraphicsItem& item)
{
    switch (static_cast<ItemType>(item.type())) {
    case ItemType::Slider:
        return slider_value(static_cast<const SliderItem&>(item).slider());
    case ItemType::Object: {
        const SheetObject& o = static_cast<const ObjectItem&>(item).object();
        QStringList shown;
        for (int i = 0; i < o.sliders().count(); ++i) {
            const Slider* s = o.sliders().get(i);
            // Sliders without an attribute are left out. Two others might read "mass = 2 kg; speed
            // = 3 m/s".
            if (s && s->attribute())
                shown << s->attribute()->name + QStringLiteral(" = ") + slider_value(*s);
        }
        return shown.join(QStringLiteral("; "));
    }
    case ItemType::Relation: {
        const SheetRelation& r = static_cast<const RelationItem&>(item).relation();
        // A relation with one member attached out of two needed reads "1/2".
        return QStringLiteral("%1/%2").arg(r.member_count).arg(r.members_needed());
    }
    case ItemType::MemberLines:
        break;
    }
    return {};
}

// Call this after the keyboard has updated its focus: `item` only says whether there is one, while
// the child is taken from focusChild().
void announce_focus(SheetView& view, QGraphicsItem* item)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(&view);
    if (!sheet)
        return;
    QAccessibleEvent event(&view, QAccessible::Focus);
    if (item) {
        QAccessibleInterface* child = sheet->focusChild();
        const int index = child ? sheet->indexOfChild(child) : -1;
        // If no child is found, the event still goes out, for the view as a whole.
        if (index >= 0)
            event.setChild(index);
    }
    QAccessible::updateAccessibility(&event);
}

void install_sheet_accessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(sheet_factory);
}

} // namespace tessary
