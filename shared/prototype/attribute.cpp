/*
 * Holds the values, limits, texts and picture states of one attribute, and the owning list that
 * looks attributes up by position, id or name. Probabilities and colours go through two helpers:
 * slot grows the table for a write, while slot_or_empty answers a read beyond its end with zeros
 * and leaves it as it is. The setters check the index before they call slot, which does no check
 * itself.
 */
#include "attribute.h"

#include <algorithm>
#include <cmath>

namespace tessary {

Attribute::Attribute(std::int32_t kind, QString attribute_name)
    : type(kind)
    , name(std::move(attribute_name))
{
    // Both tables in one heap block: a model makes thousands of attributes
    // (every relation makes its own), and most tables stay empty.
    struct Tables {
        StateTable states;
        StateTable aux_list;
    };
    auto tables = std::make_shared<Tables>();
    // Each pointer refers to one table but keeps the whole block alive. This one is made first
    // because the next line moves tables away.
    aux_list = std::shared_ptr<StateTable>(tables, &tables->aux_list);
    states = std::shared_ptr<StateTable>(std::move(tables), &tables->states);
}

std::unique_ptr<Attribute> Attribute::clone() const
{
    // The probability and colour table is copied, so writing it in the clone leaves the original
    // alone; a change inside a shared state table shows in both.
    return std::make_unique<Attribute>(*this);
}

void Attribute::set_value(double v)
{
    value = real_valued != 0 ? v : std::trunc(v);
}

QString Attribute::value_text(int i) const
{
    if (!value_texts || i < minimum || i > maximum || i < 0 || i >= value_texts->size()) {
        return QStringLiteral("-unknown-");
    }
    return value_texts->at(i);
}

double Attribute::probability(int i) const
{
    return slot_or_empty(i).probability;
}

bool Attribute::set_probability(int i, double p)
{
    if (i < 0 || i >= value_slots || !(p >= 0.0 && p <= 1.0)) {
        return false;
    }
    slot(i).probability = p;
    return true;
}

std::int32_t Attribute::colour(int i) const
{
    return slot_or_empty(i).colour;
}

bool Attribute::set_colour(int i, std::int32_t c)
{
    if (i < 0 || i >= value_slots) {
        return false;
    }
    slot(i).colour = c;
    return true;
}

Attribute::ValueSlot Attribute::slot_or_empty(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < value_slots_.size() ? value_slots_[static_cast<std::size_t>(i)]
                                                                       : ValueSlot{};
}

Attribute::ValueSlot& Attribute::slot(int i)
{
    const auto index = static_cast<std::size_t>(i);
    if (index >= value_slots_.size()) {
        value_slots_.resize(index + 1);
    }
    return value_slots_[index];
}

int Attribute::value_count() const
{
    if (!is_discrete() || !(maximum >= 0)) {
        return 0;
    }
    // The limit is applied before the cast, so a huge maximum cannot overflow int: 500 gives 99 +
    // 1 = 100 and 3.7 gives 3 + 1 = 4.
    return static_cast<int>(std::min(maximum, static_cast<double>(max_value_count - 1))) + 1;
}

int Attribute::state_for(double v) const
{
    if (!states) {
        return -1;
    }
    for (const StateRange& range : *states) {
        // Both ends are inclusive, so a value on the border of two ranges takes the earlier entry.
        // NaN matches none.
        if (range.low <= v && v <= range.high) {
            return range.state;
        }
    }
    return -1;
}

int Attribute::state_for(int value_index, double v) const
{
    if (!states) {
        return -1;
    }
    for (const StateRange& range : *states) {
        if (range.value_index == value_index && range.low <= v && v <= range.high) {
            return range.state;
        }
    }
    return -1;
}

Attribute& AttributeList::append(std::unique_ptr<Attribute> attribute)
{
    // The pointer must not be null, since the result and the searches dereference it. The returned
    // reference stays valid while the list grows, because the vector moves pointers and not the
    // attributes.
    items_.push_back(std::move(attribute));
    return *items_.back();
}

Attribute* AttributeList::get(int index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)].get();
}

Attribute* AttributeList::find_by_id(std::int32_t id) const
{
    for (const auto& item : items_) {
        if (item->id == id) {
            return item.get();
        }
    }
    return nullptr;
}

Attribute* AttributeList::find_by_name(const QString& name) const
{
    for (const auto& item : items_) {
        if (item->name == name) {
            return item.get();
        }
    }
    return nullptr;
}

AttributeList AttributeList::clone() const
{
    AttributeList copy;
    copy.items_.reserve(items_.size());
    for (const auto& item : items_) {
        copy.items_.push_back(item->clone());
    }
    return copy;
}

} // namespace tessary
