#include "model/slider_list.h"

#include "platform/language.h"

#include <algorithm>
#include <cmath>

namespace tessary {

SliderList::SliderList(SliderOwner& owner)
    : owner_(&owner)
{
    sliders_.push_back(std::make_unique<Slider>(owner, -1));
}

Slider& SliderList::insert(int attribute)
{
    auto slider = std::make_unique<Slider>(*owner_, attribute);
    Slider& added = *slider;
    if (sliders_.size() == sliders_.capacity()) {
        // Room at once for a slider per attribute: an object's sliders are
        // usually added one after another, as a model file is read.
        const AttributeList* attributes = owner_->slider_attributes();
        const std::size_t room = attributes != nullptr ? static_cast<std::size_t>(attributes->count()) + 1 : 0;
        sliders_.reserve(std::max(room, sliders_.size() + 1));
    }
    sliders_.insert(sliders_.end() - 1, std::move(slider));
    return added;
}

bool SliderList::remove(Slider& slider)
{
    const auto it = std::find_if(sliders_.begin(), sliders_.end(), [&](const auto& s) { return s.get() == &slider; });
    if (it == sliders_.end() || it == sliders_.end() - 1) {
        return false;
    }
    slider.lock(false);
    owner_->slider_removing(slider);
    sliders_.erase(it);
    return true;
}

std::unique_ptr<Slider> SliderList::take(Slider& slider)
{
    const auto it = std::find_if(sliders_.begin(), sliders_.end(), [&](const auto& s) { return s.get() == &slider; });
    if (it == sliders_.end() || it == sliders_.end() - 1) {
        return nullptr;
    }
    std::unique_ptr<Slider> taken = std::move(*it);
    sliders_.erase(it);
    return taken;
}

Slider& SliderList::put_back(std::unique_ptr<Slider> slider, int index)
{
    const int last = count() - 1; // the empty slider stays last
    const int at = std::clamp(index, 0, last);
    Slider& back = *slider;
    sliders_.insert(sliders_.begin() + at, std::move(slider));
    return back;
}

int SliderList::index_of(const Slider* slider) const
{
    for (int i = 0; i < count(); ++i) {
        if (sliders_[static_cast<std::size_t>(i)].get() == slider) {
            return i;
        }
    }
    return -1;
}

Slider* SliderList::get(int index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return sliders_[static_cast<std::size_t>(index)].get();
}

bool SliderList::contains(const Slider* slider) const
{
    return std::any_of(sliders_.begin(), sliders_.end(), [&](const auto& s) { return s.get() == slider; });
}

bool SliderList::any_dragging() const
{
    return std::any_of(sliders_.begin(), sliders_.end(), [](const auto& s) { return s->dragging(); });
}

Slider* SliderList::find_by_attribute(int attribute) const
{
    if (attribute < 0) {
        return nullptr;
    }
    for (const auto& s : sliders_) {
        if (s->attribute_index() == attribute) {
            return s.get();
        }
    }
    return nullptr;
}

int SliderList::top_of(const Slider& slider) const
{
    int top = 0;
    for (const auto& s : sliders_) {
        if (s.get() == &slider) {
            break;
        }
        top += s->height();
    }
    return top;
}

int SliderList::total_height() const
{
    int total = 0;
    for (const auto& s : sliders_) {
        total += s->height();
    }
    return total;
}

SliderList::Hit SliderList::dispatch_l_button_down(int x, int y)
{
    int top = 0;
    for (const auto& item : sliders_) {
        Slider& s = *item;
        const int bottom = top + s.height();
        const double scale = s.scale();
        const Slider::Kind kind = s.kind();
        const bool discrete = kind == Slider::Kind::Discrete || kind == Slider::Kind::Eventual;

        if (!discrete && s.position() != -1) {
            // The thumb covers [position, position + 8) in unscaled pixels.
            const double nx = x - Slider::track_left * scale;
            if (top < y && y < bottom - 1 && scale * s.position() < nx
                && nx < scale * (s.position() + Slider::thumb_width)) {
                if (s.is_locked()) {
                    return {};
                }
                if (const Attribute* a = s.attribute(); a != nullptr) {
                    owner_->record_slider_action(
                        text("History", "Begin Drag"), a->name + " : " + owner_->slider_owner_name());
                }
                s.begin_drag(nx / scale - s.position());
                return {Action::BeginDrag, &s};
            }
        }
        if (top + 2 < y && y < bottom - 2) {
            if (kind == Slider::Kind::Numeric && 2 < x && x < 10) {
                s.lock(!s.is_locked());
                return {Action::ToggleLock, &s};
            }
            const double button_left = Slider::width * scale;
            const double button_right = button_left + Slider::button_width * scale - 2;
            if (button_left < x && x < button_right && !s.is_locked()) {
                if (kind == Slider::Kind::Discrete && y > bottom - 18) {
                    s.press(true);
                    return {Action::PressLowerButton, &s};
                }
                if (s.choice_open) {
                    s.choice_open = false;
                    return {Action::CloseChoice, &s};
                }
                s.press(false);
                return {Action::PressButton, &s};
            }
        }
        top = bottom;
    }
    return {};
}

SliderList::ChoiceRequest SliderList::dispatch_l_button_up()
{
    ChoiceRequest request;
    int top = 0;
    for (const auto& item : sliders_) {
        Slider& s = *item;
        const int bottom = top + s.height();
        if (s.pressed()) {
            request.slider = &s;
            request.kind = s.pressed_lower() ? ChoiceKind::Values : ChoiceKind::Attributes;
            request.top = bottom;
            s.release_button();
        }
        if (s.dragging()) {
            if (const Attribute* a = s.attribute(); a != nullptr) {
                owner_->record_slider_action(
                    text("History", "Stop Drag"), a->name + " : " + owner_->slider_owner_name());
            }
            s.end_drag();
        }
        top = bottom;
    }
    return request;
}

void SliderList::dispatch_mouse_move(int x, int y)
{
    int top = 0;
    for (const auto& item : sliders_) {
        Slider& s = *item;
        const int height = s.height();
        if (s.dragging()) {
            const double scale = s.scale();
            const double ex = x - Slider::track_left * scale;
            const int ey = y - top;
            const int resolution = owner_->engine_resolution();
            // Within 50 pixels of the slider the thumb follows the pointer;
            // further away it snaps back to where the drag began.
            if (ey >= -49 && ey < height + 50 && ex >= -49 && ex < scale * Slider::width + 50) {
                const double steps = (ex / scale) * resolution / 78.0 - s.grab_offset();
                s.set_slider_pos(static_cast<long long>(std::trunc(steps)), true);
            } else {
                s.move_to_position(s.drag_start(), true);
            }
        }
        top += height;
    }
}

Slider* SliderList::dispatch_r_button_down(int /*x*/, int y) const
{
    int top = 0;
    for (const auto& item : sliders_) {
        Slider& s = *item;
        const int bottom = top + s.height();
        if (top <= y && y < bottom) {
            const Slider::Kind kind = s.kind();
            if (kind == Slider::Kind::Discrete || kind == Slider::Kind::Eventual || s.position() != -1) {
                return &s;
            }
            return nullptr;
        }
        top = bottom;
    }
    return nullptr;
}

QStringList SliderList::attribute_choices() const
{
    QStringList rows{text("Tessary", "Nothing")};
    if (const AttributeList* list = owner_->slider_attributes(); list != nullptr) {
        for (int i = 0; i < list->count(); ++i) {
            rows << list->get(i)->name;
        }
    }
    return rows;
}

QStringList SliderList::value_choices(const Slider& slider)
{
    QStringList rows;
    if (const Attribute* a = slider.attribute(); a != nullptr && a->is_discrete()) {
        for (int i = 0; i < a->value_count(); ++i) {
            rows << a->value_text(i);
        }
    }
    return rows;
}

SliderList::ChoiceResult SliderList::choose_attribute(Slider& slider, int row)
{
    if (!contains(&slider)) {
        return ChoiceResult::Unchanged;
    }
    if (row <= 0) {
        return !slider.is_empty() && remove(slider) ? ChoiceResult::Removed : ChoiceResult::Unchanged;
    }
    const int attribute = row - 1;
    const AttributeList* list = owner_->slider_attributes();
    if (list == nullptr || list->get(attribute) == nullptr || attribute == slider.attribute_index()
        || find_by_attribute(attribute) != nullptr) {
        return ChoiceResult::Unchanged;
    }
    if (slider.is_empty()) {
        insert(attribute);
        return ChoiceResult::Created;
    }
    slider.set_attribute(attribute);
    owner_->slider_attribute_changed(slider);
    return ChoiceResult::Switched;
}

void SliderList::choose_value(Slider& slider, int row)
{
    slider.set_slider_pos(row, true);
}

ProbabilityEntry enter_probability(Attribute& attribute, int value_index, const QString& typed)
{
    bool ok = false;
    const double p = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(p) || p < 0.0 || p > 1.0 || value_index < 0 || value_index >= attribute.value_count()
        || !attribute.set_probability(value_index, p)) {
        return ProbabilityEntry::OutOfRange;
    }
    return ProbabilityEntry::Taken;
}

} // namespace tessary
