/*
 * Keeps an object's sliders in display order and carries out what is picked in their choice lists.
 * The empty slider is created first and stays last, so the code can use end() - 1 without testing
 * for an empty vector. A picked attribute row leads to insert, remove or a switch of the slider in
 * place, while a picked value goes straight to the slider. Each slider has its own allocation, so
 * references to it survive growth and reordering of the vector until it is destroyed.
 */
#include "model/slider_list.h"

#include "platform/language.h"

#include <algorithm>
#include <cmath>

namespace tessary {

// Building the empty slider already calls owner.slider_attributes(), so the owner must be able to
// answer by then.
SliderList::SliderList(SliderOwner& owner)
    : owner_(&owner)
{
    sliders_.push_back(std::make_unique<Slider>(owner, -1));
}

Slider& SliderList::insert(int attribute)
{
    // The constructor calls the owner back before the slider is in the list, so index_of() would
    // return -1 for it at that moment. Duplicates are not checked here; choose_attribute() does
    // that.
    auto slider = std::make_unique<Slider>(*owner_, attribute);
    Slider& added = *slider;
    if (sliders_.size() == sliders_.capacity()) {
        // Room at once for a slider per attribute: an object's sliders are
        // usually added one after another, as a model file is read.
        const AttributeList* attributes = owner_->slider_attributes();
        // Five attributes reserve six places, the extra one for the empty slider.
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
    // Unlocking and telling the owner come before the erase, while the slider still exists and has
    // its place. Neither callback may change the list, because the iterator is used again
    // afterwards.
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
    // A lock is left in place and travels with the slider. Read index_of() beforehand if the
    // slider is to return to the same place.
    std::unique_ptr<Slider> taken = std::move(*it);
    sliders_.erase(it);
    return taken;
}

Slider& SliderList::put_back(std::unique_ptr<Slider> slider, int index)
{
    const int last = count() - 1; // the empty slider stays last
    // With four sliders an index of 9 becomes 3, right before the empty slider. The pointer must
    // not be null.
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
    // Without this test -1 would match the empty slider.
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

// Below sliders of 25 and 40 the next one starts at 65. For a slider that is not in the list the
// result equals total_height().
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

QStringList SliderList::attribute_choices() const
{
    // This row shifts the attributes by one: attribute i is row i + 1, which choose_attribute()
    // undoes.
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
        // After Removed the slider is destroyed, and the caller's reference must not be used
        // again.
        return !slider.is_empty() && remove(slider) ? ChoiceResult::Removed : ChoiceResult::Unchanged;
    }
    const int attribute = row - 1;
    const AttributeList* list = owner_->slider_attributes();
    if (list == nullptr || list->get(attribute) == nullptr || attribute == slider.attribute_index()
        || find_by_attribute(attribute) != nullptr) {
        return ChoiceResult::Unchanged;
    }
    if (slider.is_empty()) {
        // The empty slider itself is not changed; a new one goes in above it, so there is still
        // one to choose from.
        insert(attribute);
        return ChoiceResult::Created;
    }
    slider.set_attribute(attribute);
    owner_->slider_attribute_changed(slider);
    return ChoiceResult::Switched;
}

void SliderList::choose_value(Slider& slider, int row)
{
    // Meant for rows from value_choices(); a numeric slider would take the number as engine steps.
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
