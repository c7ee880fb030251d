#pragma once
// One property of an entity or one member of a relation, and the ordered
// list of them that every prototype carries. Attribute 0 of a list tells the
// kind of the whole entity or relation.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace tessary {

// Kind codes of Attribute::type.
enum AttributeType : std::int32_t {
    attribute_numeric = 1,
    attribute_discrete = 2,
    attribute_object = 3,
    attribute_result_link = 4,
    attribute_text = 5,
    attribute_function_member = 31,
};

// One entry of a picture-state table: values in [low, high] show `state`.
// Entries of a discrete attribute also name the value index they belong to;
// numeric entries keep -1 there.
struct StateRange {
    int value_index = -1;
    int state = 0;
    double low = 0;
    double high = 0;
};

using StateTable = std::vector<StateRange>;

class Attribute {
public:
    // Per-value arrays hold value indices 0..100; a slider shows at most
    // max_value_count values, so a discrete attribute has indices 0..99.
    static constexpr int value_slots = 101;
    static constexpr int max_value_count = 100;

    Attribute(std::int32_t type, QString name);

    // Copies every field; value_texts, states and aux_list stay shared.
    std::unique_ptr<Attribute> clone() const;

    // value = v, truncated toward zero unless the attribute is real-valued.
    void set_value(double v);

    // The text of value i, or "-unknown-" outside [minimum, maximum] or
    // without a text table.
    QString value_text(int i) const;

    // Out-of-range indices read 0 and are not written; set_probability also
    // refuses p outside [0, 1] and NaN. The setters report whether they wrote.
    double probability(int i) const;
    bool set_probability(int i, double p);
    std::int32_t colour(int i) const;
    bool set_colour(int i, std::int32_t c);

    // Number of discrete values (maximum + 1), limited to max_value_count;
    // 0 for a non-discrete attribute or a negative maximum.
    int value_count() const;

    bool is_discrete() const { return type == attribute_discrete; }
    bool is_eventual() const { return is_discrete() && eventual != 0; }

    // The state of the first entry whose range holds v; -1 when none. The
    // second form also requires the entry's value index.
    int state_for(double v) const;
    int state_for(int value_index, double v) const;

    // What a run step, a slider move and a save read of an attribute comes
    // first, in 64 bytes: in a large model each attribute met costs the
    // cache lines it spans, and the texts are rarely read on those paths.
    std::int32_t type;
    std::int32_t eventual = 0;
    std::int32_t real_valued = 0;
    std::int32_t run_reset = 0;
    std::int32_t locked = 0;
    // Numeric: the value truncated by the last slider change; discrete: the
    // chosen value index; plain-picture placeholder: 1.
    std::int32_t int_value = 0;
    double value = 0;
    double minimum = 0;
    double maximum = 1.0;
    double start = 0;
    double run_value = 0;

    std::int32_t id = 0;
    std::int32_t frame_base = 0;
    std::int32_t member_role = -1;
    double display_minimum = 0;
    double display_maximum = 1.0;
    QString name;
    QString info;
    QString unit;
    // The text of an abstract object (type 5); null otherwise.
    QString text;
    std::shared_ptr<QStringList> value_texts;
    std::shared_ptr<StateTable> states;
    std::shared_ptr<StateTable> aux_list;

private:
    // The probability and the colour of each value, in one table grown only
    // as far as the highest index written: most attributes are numeric and
    // never hold any, and a model keeps thousands of attributes.
    struct ValueSlot {
        double probability = 0;
        std::int32_t colour = 0;
    };
    std::vector<ValueSlot> value_slots_;

    // Slot i, grown with empty slots up to i (i already checked).
    ValueSlot& slot(int i);
    // Slot i, or an empty one outside the table.
    ValueSlot slot_or_empty(int i) const;
};

// An ordered list that owns its attributes.
class AttributeList {
public:
    AttributeList() = default;
    AttributeList(AttributeList&&) noexcept = default;
    AttributeList& operator=(AttributeList&&) noexcept = default;
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;

    Attribute& append(std::unique_ptr<Attribute> attribute);
    // Null when index is outside 0..count-1.
    Attribute* get(int index) const;
    Attribute* find_by_id(std::int32_t id) const;
    // Exact, case-sensitive match.
    Attribute* find_by_name(const QString& name) const;
    int count() const { return static_cast<int>(items_.size()); }
    // Clones every attribute in order.
    AttributeList clone() const;

private:
    std::vector<std::unique_ptr<Attribute>> items_;
};

} // namespace tessary
