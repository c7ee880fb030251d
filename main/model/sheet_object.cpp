/*
 * Keeps the objects of a sheet: each SheetObject owns a clone of its prototype, a slider list over
 * the clone's attributes, and a bounding rectangle that has to be recomputed whenever position,
 * scale or sliders change. Slider changes come back to the object, which applies them to its
 * attributes and passes them to the host for propagation. SheetObjectList owns the objects in
 * order and holds their addresses in a second set for quick membership tests; both are changed
 * together, and a generation count rises with each change.
 */
#include "model/sheet_object.h"

#include "model/history_sink.h"
#include "model/modelling_globals.h"
#include "model/sheet_extent.h"
#include "platform/language.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {
// Shared by all sheets in the process; the first serial is 0.
unsigned object_counter = 0;

// Attribute 0 alone decides: a prototype without attributes, or whose first attribute is an object
// or a text, takes no sliders.
bool takes_sliders(const Prototype* prototype)
{
    if (prototype == nullptr) {
        return false;
    }
    const Attribute* a0 = prototype->get_attributes().get(0);
    return a0 != nullptr && a0->type != attribute_object && a0->type != attribute_text;
}
} // namespace

int SheetHost::engine_resolution() const
{
    return default_engine_resolution;
}

unsigned next_object_serial()
{
    return object_counter++;
}

// Objects that already exist keep their serials, so those made after a restart can carry the same
// numbers.
void restart_object_serials()
{
    object_counter = 0;
}

// A null prototype is allowed: the object still uses up a serial, but has no clone and its kind is
// None.
SheetObject::SheetObject(SheetHost& host, Prototype* prototype, int px, int py)
    : host_(&host)
{
    serial = next_object_serial();
    serial_text = QString::number(serial);
    if (prototype != nullptr) {
        // Runs before the clone is made, so the name is read from the prototype passed in;
        // serial_text must already be set.
        record_history(host_->history(), [&] {
            return text(QStringLiteral("History"), QStringLiteral("Insert Object")) + QLatin1Char('\t')
                + prototype->get_name() + QLatin1Char('(') + serial_text + QLatin1Char(')');
        });
        prototype_ = prototype->clone();
        if (!prototype_) {
            trace(0, 0, "Failed to clone a base object");
        }
    }
    x = clamp_to_sheet(px);
    y = clamp_to_sheet(py);
    if (prototype_) {
        // A prototype that reports 0 for a side gets the standard picture size for that side.
        width = prototype_->get_width() != 0 ? prototype_->get_width() : Prototype::standard_picture_size;
        height = prototype_->get_height() != 0 ? prototype_->get_height() : Prototype::standard_picture_size;
    }
    scaled_width = width * scale;
    scaled_height = height * scale;
    // The slider list asks for the owner's attributes, so it is made after
    // the clone; the empty slider comes only for entities that take sliders.
    sliders_ = std::make_unique<SliderList>(*this);
    update_bounds();
}

SheetObject::~SheetObject() = default;

SheetObject::Kind SheetObject::kind() const
{
    if (!prototype_) {
        return Kind::None;
    }
    const Attribute* a0 = prototype_->get_attributes().get(0);
    if (a0 == nullptr) {
        return Kind::None;
    }
    switch (a0->type) {
    case attribute_numeric:
        return Kind::Numeric;
    case attribute_discrete:
        return Kind::Discrete;
    case attribute_object:
        return Kind::Picture;
    case attribute_text:
        return Kind::Abstract;
    default:
        return Kind::None;
    }
}

// Only a library entity shows its name, as in "Tank (5)"; others give just " (5)", with the
// leading space.
QString SheetObject::display_name() const
{
    const QString name = is_library_entity() ? prototype_->get_name() : QString();
    return name + QStringLiteral(" (") + serial_text + QLatin1Char(')');
}

Slider* SheetObject::add_slider(int attribute)
{
    // Null tells the caller that no slider was added: the object takes none, the attribute does
    // not exist, or it already has a slider.
    if (!takes_sliders(prototype_.get()) || prototype_->get_attributes().get(attribute) == nullptr
        || has_slider_for(attribute)) {
        return nullptr;
    }
    Slider& slider = sliders_->insert(attribute);
    update_bounds();
    return &slider;
}

// The rectangle covers the scaled picture with the sliders below it; the height of the sliders is
// not multiplied by scale here.
void SheetObject::update_bounds()
{
    int sliders_height = 0;
    if (takes_sliders(prototype_.get())) {
        sliders_height = sliders_->total_height();
    }
    bounds = QRect(x, y, static_cast<int>(scaled_width), static_cast<int>(scaled_height) + sliders_height);
}

// One step of a drag. move_steps must be 0 when a drag begins, since only the first step fixes the
// offset between pointer and object.
void SheetObject::move_to(int px, int py, int scroll_x, int scroll_y)
{
    move_steps += 1;
    py += scroll_y;
    if (move_steps == 1) {
        trace(0, 0, "CSheetObject::MoveObject%d", move_steps);
        // With x = 100, px = 110 and scroll_x = 20 the offset is -30, so the first step leaves x
        // at 100 and a next px of 115 gives 105. py already includes its scroll, so anchor_dy does
        // not subtract it again.
        anchor_dx = x - px - scroll_x;
        anchor_dy = y - py;
    }
    // Summed as long long, so that a large sum is clamped to the sheet limit and does not overflow
    // int.
    x = clamp_to_sheet(static_cast<long long>(px) + scroll_x + anchor_dx);
    y = clamp_to_sheet(static_cast<long long>(py) + anchor_dy);
    update_bounds();
}

void SheetObject::place(int px, int py)
{
    x = clamp_to_sheet(px);
    y = clamp_to_sheet(py);
    update_bounds();
}

// Starting from 1.0 the scale moves in steps of 0.2 between 0.4 and 1.6; at either end the call
// changes nothing. A direction of 0 does nothing either.
void SheetObject::zoom(int direction)
{
    // Tenths keep the steps exact: 1.0 - 5 x 0.2 must come back to 1.0.
    int tenths = static_cast<int>(std::lround(scale * 10));
    if (tenths > 5 && direction < 0) {
        previous_scale = scale;
        tenths -= 2;
    } else if (tenths < 15 && direction > 0) {
        previous_scale = scale;
        tenths += 2;
    } else {
        return;
    }
    scale = tenths / 10.0;
    // Taken from the unscaled size, so repeated zooming does not pile up rounding in the size.
    scaled_width = width * scale;
    scaled_height = height * scale;
    // The position is scaled along with the size, so the layout shrinks or grows towards the sheet
    // origin: x = 100 going from 1.0 to 0.8 becomes 80.
    place(static_cast<int>(std::trunc(x / previous_scale * scale)),
        static_cast<int>(std::trunc(scale * (y / previous_scale))));
}

// Gives the picture of the first table entry whose states equal the current ones in any order;
// empty when there are no states, no table or no match.
QString SheetObject::picture_for_states(bool* out_of_range) const
{
    const std::vector<std::pair<std::int32_t, std::int32_t>> set = state_combination(out_of_range);
    if (set.empty()) {
        return {};
    }
    const auto& table = prototype_->get_state_pictures();
    if (!table) {
        return {};
    }
    for (const StatePicture& entry : *table) {
        // Equal sizes rule out partial matches: an entry with only (1,2) does not match the
        // current states (1,2) and (4,1).
        if (entry.attribute_states.size() != set.size()) {
            continue;
        }
        const bool all = std::all_of(entry.attribute_states.begin(), entry.attribute_states.end(),
            [&set](const auto& pair) { return std::find(set.begin(), set.end(), pair) != set.end(); });
        if (all) {
            return entry.picture_path;
        }
    }
    trace(0, 0, "NO IMAGE PATH");
    return {};
}

// Builds (attribute id, state) pairs from the attributes that have sliders; values are adjusted in
// a local copy, and the attributes stay as they are.
std::vector<std::pair<std::int32_t, std::int32_t>> SheetObject::state_combination(bool* out_of_range) const
{
    if (out_of_range != nullptr) {
        *out_of_range = false;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> set;
    if (!is_library_entity()) {
        return set;
    }
    const bool discrete = kind() == Kind::Discrete;
    for (int i = 0; i < sliders_->count(); ++i) {
        const Slider* slider = sliders_->get(i);
        const Attribute* a = slider->attribute();
        if (a == nullptr) {
            continue;
        }
        if (discrete) {
            if (a->is_eventual()) {
                // An eventual attribute gives one pair for each of its values, not just the
                // selected one: a maximum of 2 passes the numbers 1, 2 and 3, each with its
                // probability.
                for (int j = 0; j <= static_cast<int>(a->maximum) && j < Attribute::max_value_count; ++j) {
                    set.emplace_back(a->id, a->state_for(j + 1, a->probability(j)));
                }
            } else {
                // Slider positions count from 0 but state_for() is given numbers from 1, so
                // position 0 is passed as 1.
                set.emplace_back(a->id, a->state_for(slider->position() + 1, a->value));
            }
            continue;
        }
        double v = a->value;
        if (v > a->maximum || v < a->minimum) {
            // std::clamp needs its lower bound not above the upper one; with minimum 5 and maximum
            // 3 the inner max makes both bounds 5.
            v = std::clamp(v, a->minimum, std::max(a->minimum, a->maximum));
            if (out_of_range != nullptr) {
                *out_of_range = true;
            }
        }
        if (a->type == attribute_numeric && !a->real_valued) {
            // Cuts towards zero, so 3.9 becomes 3 and -3.9 becomes -3.
            v = std::trunc(v);
        }
        set.emplace_back(a->id, a->state_for(v));
    }
    return set;
}

AttributeList* SheetObject::slider_attributes()
{
    return prototype_ ? &prototype_->get_attributes() : nullptr;
}

QString SheetObject::slider_owner_name() const
{
    return display_name();
}

bool SheetObject::apply_slider_value(Slider& slider, int attribute, int position, bool from_user)
{
    Attribute* a = prototype_ ? prototype_->get_attributes().get(attribute) : nullptr;
    // The callback captures the slider by reference and is meant to run only within this call; it
    // lets the shared slider code ask the host to propagate the change.
    return apply_standard_slider_value(a, slider, position, from_user, is_library_entity(),
        [this, &slider] { return host_->propagate_slider_change(slider); });
}

void SheetObject::lock_attribute(int attribute, bool locked)
{
    if (Attribute* a = prototype_ ? prototype_->get_attributes().get(attribute) : nullptr) {
        a->locked = locked ? 1 : 0;
    }
}

bool SheetObject::records_slider_actions() const
{
    return history_recording(host_->history());
}

void SheetObject::record_slider_action(const QString& action, const QString& detail)
{
    // The line is put together before the sink is checked; records_slider_actions() lets a caller
    // skip the work beforehand.
    record_history(host_->history(), action + QLatin1Char('\t') + detail);
}

// --- SheetObjectList ------------------------------------------------------

void SheetObjectList::reserve(int n)
{
    // A negative count would turn into a huge size_t, so it is ignored like 0.
    if (n > 0) {
        objects_.reserve(static_cast<size_t>(n));
        present_.reserve(static_cast<size_t>(n));
    }
}

SheetObject& SheetObjectList::append(std::unique_ptr<SheetObject> object)
{
    // The address is noted before the move empties the pointer. The object must not be null, as
    // the return dereferences it.
    present_.insert(object.get());
    objects_.push_back(std::move(object));
    ++generation_;
    return *objects_.back();
}

// Hands ownership to the caller without a history line, unlike remove(); null when the list does
// not hold the object.
std::unique_ptr<SheetObject> SheetObjectList::take(SheetObject* object)
{
    const auto it
        = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    if (it == objects_.end()) {
        return nullptr;
    }
    std::unique_ptr<SheetObject> taken = std::move(*it);
    objects_.erase(it);
    present_.erase(taken.get());
    ++generation_;
    return taken;
}

void SheetObjectList::insert(int index, std::unique_ptr<SheetObject> object)
{
    if (!object) {
        return;
    }
    present_.insert(object.get());
    // An index outside the list goes to the nearer end: in a list of 4, -3 becomes 0 and 99
    // becomes 4, which appends.
    const auto at = std::clamp(index, 0, count());
    objects_.insert(objects_.begin() + at, std::move(object));
    ++generation_;
}

int SheetObjectList::index_of(const SheetObject* object) const
{
    const auto it
        = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    return it == objects_.end() ? -1 : static_cast<int>(it - objects_.begin());
}

void SheetObjectList::remove(SheetObject* object)
{
    const auto it
        = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    if (it == objects_.end()) {
        return;
    }
    // Written first, while the object is certain to exist and can still give its name.
    record_history(history_,
        text(QStringLiteral("History"), QStringLiteral("Delete Object")) + QLatin1Char('\t') + object->display_name());
    std::unique_ptr<SheetObject> going = std::move(*it);
    objects_.erase(it);
    present_.erase(object);
    ++generation_;
    // Without a keep_removed_ store the object is destroyed when this function returns, and the
    // caller's pointer dangles.
    if (keep_removed_ != nullptr) {
        keep_removed_->push_back(std::move(going));
    }
}

void SheetObjectList::remove_all()
{
    // Each address leaves the set before its object is destroyed, so contains() no longer reports
    // it by then. No history line is written and nothing goes to keep_removed_.
    while (!objects_.empty()) {
        present_.erase(objects_.back().get());
        objects_.pop_back();
    }
    ++generation_;
}

SheetObject* SheetObjectList::get(int i) const
{
    return i >= 0 && i < count() ? objects_[static_cast<size_t>(i)].get() : nullptr;
}

SheetObject* SheetObjectList::hit(int px, int py) const
{
    // Where objects overlap, the one earliest in the list wins.
    for (const auto& o : objects_) {
        if (o->bounds.contains(px, py)) {
            return o.get();
        }
    }
    return nullptr;
}

SheetObject* SheetObjectList::find_by_name(const QString& name) const
{
    for (const auto& o : objects_) {
        if (o->prototype() != nullptr && o->prototype()->get_name() == name) {
            return o.get();
        }
    }
    return nullptr;
}

bool SheetObjectList::contains(const SheetObject* object) const
{
    // Compares the address only and never dereferences it, so a pointer to an object already gone
    // may be asked about.
    return present_.count(object) != 0;
}

SheetObject* SheetObjectList::owner_of(const Slider* slider) const
{
    if (slider == nullptr) {
        return nullptr;
    }
    // A slider knows its owner; the list only confirms that it holds it.
    auto* owner = dynamic_cast<SheetObject*>(&slider->owner());
    // The owner may be of another class, or an object this list does not hold, such as one that
    // was taken out; both give null. The slider itself must still exist, because it is asked for
    // its owner.
    if (owner != nullptr && contains(owner) && owner->sliders().contains(slider)) {
        return owner;
    }
    return nullptr;
}

Slider* SheetObjectList::first_unlocked_numeric_slider() const
{
    // Goes by list order first, then by slider order within each object.
    for (const auto& o : objects_) {
        for (int i = 0; i < o->sliders().count(); ++i) {
            Slider* s = o->sliders().get(i);
            if (s->kind() == Slider::Kind::Numeric && !s->is_locked()) {
                return s;
            }
        }
    }
    return nullptr;
}

} // namespace tessary
