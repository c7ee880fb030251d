/*
 * Keeps the state of one slider and turns its moves into changes of the owner's attribute. The
 * attribute is looked up through the owner at each use, and its kind decides how the slider is
 * placed and how tall it is. Numeric moves meet in set_numeric_position, which stores the
 * position, tells the watchers and then lets the owner apply or refuse it. A newly shown attribute
 * goes through update_bitmap, which reads attribute_ and so runs after it is set. The position is
 * stored before the owner is asked to apply it, so callbacks already see the new one.
 */
#include "model/slider.h"

#include "model/slider_mapping.h"
#include "platform/language.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

namespace tessary {

// The owner is called back from in here, before the caller holds the finished slider. An owner
// without an attribute list leaves the position at -1, meaning not yet placed.
Slider::Slider(SliderOwner& owner, int attribute)
    : owner_(&owner)
    , attribute_(attribute < 0 ? -1 : attribute)
{
    if (owner_->slider_attributes() != nullptr) {
        update_bitmap();
    }
}

Attribute* Slider::attribute() const
{
    AttributeList* list = owner_->slider_attributes();
    return list != nullptr ? list->get(attribute_) : nullptr;
}

Slider::Kind Slider::kind() const
{
    const Attribute* a = attribute();
    if (a == nullptr) {
        return Kind::Empty;
    }
    // Tested before is_discrete(), so an attribute that answers yes to both counts as Eventual.
    if (a->is_eventual()) {
        return Kind::Eventual;
    }
    return a->is_discrete() ? Kind::Discrete : Kind::Numeric;
}

int Slider::height() const
{
    switch (kind()) {
    case Kind::Discrete:
        return discrete_height;
    case Kind::Eventual:
        // Three values give 20 + 20 * 3 = 80.
        return 20 + 20 * attribute()->value_count();
    case Kind::Empty:
    case Kind::Numeric:
        break;
    }
    return numeric_height;
}

void Slider::set_slider_pos(long long a, bool from_user)
{
    in_set_position_ = true;
    switch (kind()) {
    case Kind::Numeric: {
        // With a resolution of 100, step 50 becomes 50 * 70 / 100 = position 35.
        const int p = engine_steps_to_position(a, owner_->engine_resolution());
        if (detail_tracing()) {
            trace(0, 0, "SetSliderPos(%d) to attribute %d", p, attribute_);
        }
        set_numeric_position(p, from_user);
        break;
    }
    case Kind::Discrete: {
        // Without values the upper bound would be -1, below the lower one, which std::clamp does
        // not allow. With four values, an index of 9 ends up as 3.
        const int last = std::max(0, attribute()->value_count() - 1);
        const int v = static_cast<int>(std::clamp(a, 0LL, static_cast<long long>(last)));
        position_ = v;
        if (detail_tracing()) {
            trace(0, 0, "SETSLIDERpos (%d)", v);
        }
        owner_->slider_changed(*this);
        owner_->apply_slider_value(*this, attribute_, v, from_user);
        break;
    }
    case Kind::Eventual:
        owner_->slider_changed(*this);
        break;
    case Kind::Empty:
        break;
    }
    in_set_position_ = false;
}

void Slider::move_to_position(int p, bool from_user)
{
    if (kind() != Kind::Numeric) {
        return;
    }
    in_set_position_ = true;
    set_numeric_position(clamp_slider_position(p), from_user);
    in_set_position_ = false;
}

void Slider::set_numeric_position(int p, bool from_user)
{
    const int old = position_;
    position_ = p;

    // Watchers hear of each move that lands in a zone, even if the slider was in that zone before.
    // Position 30 reports zone 2; 69 and 70 report nothing.
    if (const int zone = zone_for_position(p); zone != 0) {
        // A watcher may remove itself while being told.
        const std::vector<SliderWatcher*> told = watchers_;
        // A watcher removed by another one during this loop is still called from the copy, so it
        // must stay alive until the loop ends.
        for (SliderWatcher* watcher : told) {
            watcher->on_slider_zone(*this, zone);
        }
    }

    if (!owner_->apply_slider_value(*this, attribute_, p, from_user)) {
        // Back to where the slider was; an unplaced slider goes to its start
        // value. The engine is not asked again.
        int previous = old;
        if (previous < slider_first_position) {
            const Attribute* a = attribute();
            // A start value of 5 in 0..10 gives 5 * 70 / 10 = position 35.
            previous = a != nullptr ? value_to_position(a->start, a->minimum, a->maximum) : slider_first_position;
        }
        position_ = previous;
        owner_->apply_slider_value(*this, attribute_, previous, false);
    }
    // A refused move of a placed slider ends at its old position and needs no repaint; an unplaced
    // one has left -1 and does.
    if (position_ != old) {
        owner_->slider_changed(*this);
    }
}

void Slider::update_position_from_value()
{
    Attribute* a = attribute();
    if (a == nullptr || kind() != Kind::Numeric) {
        return;
    }
    double s = a->start;
    // Written as a negation so that a NaN start value also falls back to the minimum.
    if (!(s >= a->minimum)) {
        s = a->minimum;
    }
    if (s > a->maximum) {
        s = a->maximum;
    }
    // The exact start value is stored here because a position is too coarse to carry it: 7 in
    // 0..10 sits at position 49, which reads back as about 7.1.
    a->set_value(s);
    position_ = value_to_position(s, a->minimum, a->maximum);
    owner_->apply_slider_value(*this, attribute_, position_, false);
    owner_->slider_changed(*this);
}

void Slider::update_bitmap()
{
    eventual_ = kind() == Kind::Eventual;
    if (detail_tracing()) {
        trace(0, 0, "CSlider::UpdateBitmap() eventual (%d)", eventual_ ? 1 : 0);
    }
    pressed_ = false;
    pressed_lower_ = false;
    if (is_empty()) {
        owner_->slider_changed(*this);
        return;
    }
    if (const Attribute* a = attribute(); a != nullptr && owner_->records_slider_actions()) {
        owner_->record_slider_action(
            text("History", "Choose Attribute"), a->name + " : " + owner_->slider_owner_name());
    }
    switch (kind()) {
    case Kind::Numeric:
        position_ = -1;
        update_position_from_value();
        break;
    case Kind::Discrete:
        position_ = -1;
        // Passed as a user move, so the owner may consult the run engine even for this first
        // placing on value 0.
        set_slider_pos(0, true);
        break;
    case Kind::Eventual:
    case Kind::Empty:
        owner_->slider_changed(*this);
        break;
    }
}

void Slider::set_attribute(int attribute)
{
    // Unlock while attribute_ still names the old attribute; lock() passes that index to the owner
    // and writes that name to the history.
    if (locked_) {
        lock(false);
    }
    attribute_ = attribute < 0 ? -1 : attribute;
    dragging_ = false;
    update_bitmap();
}

bool Slider::lock(bool on)
{
    // The Numeric test also guarantees that attribute() is not null below.
    if (kind() != Kind::Numeric || locked_ == on) {
        return false;
    }
    const Attribute* a = attribute();
    owner_->record_slider_action(
        on ? text("History", "Lock") : text("History", "UnLock"), a->name + " : " + owner_->slider_owner_name());
    locked_ = on;
    if (on) {
        dragging_ = false;
    }
    owner_->lock_attribute(attribute_, on);
    owner_->slider_changed(*this);
    return true;
}

void Slider::zoom(int direction)
{
    // Whole tenths: repeated 0.2 steps in floating point would drift past
    // the limits.
    if (direction < 0 && scale_tenths_ > 5) {
        previous_scale_tenths_ = scale_tenths_;
        scale_tenths_ -= 2;
    } else if (direction > 0 && scale_tenths_ < 15) {
        previous_scale_tenths_ = scale_tenths_;
        scale_tenths_ += 2;
    }
}

void Slider::add_watcher(SliderWatcher* watcher)
{
    // The pointers are not owned, so a watcher must be removed before it is destroyed. One removal
    // is enough, since it is held once at most.
    if (watcher != nullptr && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end()) {
        watchers_.push_back(watcher);
    }
}

void Slider::remove_watcher(SliderWatcher* watcher)
{
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
}

void Slider::begin_drag(double grab_offset)
{
    dragging_ = true;
    // Later moves leave this value alone, so the position at the grab stays available during the
    // drag.
    drag_start_ = position_;
    grab_offset_ = grab_offset;
}

void Slider::press(bool lower)
{
    pressed_ = true;
    pressed_lower_ = lower;
}

void Slider::release_button()
{
    pressed_ = false;
    pressed_lower_ = false;
}

void trace_engine_refusal()
{
    trace(0, 0, "G_UpdateSliders RETURN FALSE");
}

void apply_position_to_attribute(Attribute& attribute, const Slider& slider, int position, bool library_entity)
{
    if (attribute.is_discrete()) {
        attribute.int_value = position;
        return;
    }
    if (!library_entity) {
        return;
    }
    const double v = position_to_value(position, attribute.minimum, attribute.maximum);
    const MemberRole role = slider.member_role();
    // Merely placing a slider must not replace the attribute's exact value with the rounded one of
    // its position.
    if (slider.dragging() && (role == MemberRole::None || is_further_variable(role))) {
        attribute.set_value(v);
    }
    // Converting a double outside the range of int is undefined, hence the bound. Position 35 in
    // 0..10 is about 5.07 and gives 5; a value of 3e9 gives 0.
    attribute.int_value = std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int>(std::trunc(v)) : 0;
}

} // namespace tessary
