/*
 * Converts the definitions read from entity files into prototypes that a palette can hold.
 * make_library_prototype creates the object, sends each attribute through make_library_attribute,
 * and then copies the state pictures. A picture and an attribute's state table are tied together
 * only by the numbers in a combination, the attribute id and the state, so both conversions must
 * carry these across unchanged. The definition is only read, while the module and the loader are
 * passed on as plain pointers.
 */
#include "library/library_prototypes.h"

#include "library/entity_library_reader.h"
#include "model/library_object.h"
#include "platform/log.h"
#include "prototype/attribute.h"

#include <cmath>

namespace tessary {

namespace {

// Keeps one row per state, in the order of the source. A state with id 2 and range 5 to 9 becomes
// {2, 2, 5, 9} for a discrete attribute and {-1, 2, 5, 9} for any other type. An attribute without
// states still gets an empty table, not a null pointer.
std::shared_ptr<StateTable> state_table(const LibraryAttribute& source)
{
    auto table = std::make_shared<StateTable>();
    table->reserve(source.states.size());
    for (const LibraryState& state : source.states) {
        if (source.type == LibraryAttribute::Discrete) {
            // The pictures of a logical entity are chosen by value index:
            // its combinations name (attribute id, value index), so the
            // state a value's range gives is that value index. (The editor
            // writes one range per value, so its range index carries
            // nothing the value index does not.)
            table->push_back({state.id, state.id, state.low, state.high});
        } else {
            table->push_back({-1, state.id, state.low, state.high});
        }
    }
    return table;
}

// Colours and weights belong to values by position: entry k of either vector goes to value k. A
// refused entry is traced and skipped, and the entries after it are still tried.
void copy_values(const LibraryAttribute& source, Attribute& attribute)
{
    attribute.value_texts = std::make_shared<QStringList>(source.value_names);
    for (std::size_t k = 0; k < source.value_colours.size(); ++k) {
        const int index = static_cast<int>(k);
        if (!attribute.set_colour(index, static_cast<std::int32_t>(source.value_colours[k])))
            trace(1, 2, "Value %d of %s has no room for a colour", index, qUtf8Printable(source.name));
    }
    for (std::size_t k = 0; k < source.value_weights.size(); ++k) {
        const int index = static_cast<int>(k);
        // A weight is the value's probability; one outside [0, 1] is left at 0
        // rather than handed to the run engine.
        if (!attribute.set_probability(index, source.value_weights[k]))
            trace(1, 2, "Weight %g of value %d of %s refused", source.value_weights[k], index,
                qUtf8Printable(source.name));
    }
}

} // namespace

QString LibraryEntityModule::load_string(int) const
{
    return {};
}

QImage LibraryEntityModule::load_bitmap(int) const
{
    return {};
}

std::unique_ptr<Attribute> make_library_attribute(const LibraryAttribute& source)
{
    auto attribute = std::make_unique<Attribute>(source.type, source.name);
    // State pictures refer to an attribute by this id and not by its position, so it has to stay
    // the id of the entity file.
    attribute->id = source.id;
    attribute->info = source.information;
    attribute->unit = source.unit;
    attribute->minimum = source.minimum;
    attribute->maximum = source.maximum;
    // The displayed range starts out as the attribute's whole range.
    attribute->display_minimum = source.minimum;
    attribute->display_maximum = source.maximum;
    attribute->start = source.start;
    attribute->real_valued = source.real_valued ? 1 : 0;
    attribute->eventual = source.eventual ? 1 : 0;
    attribute->frame_base = source.frame_base;
    attribute->int_value = source.int_value;
    attribute->states = state_table(source);
    // For other types the value names, colours and weights of the source are ignored.
    if (source.type == LibraryAttribute::Discrete)
        copy_values(source, *attribute);
    return attribute;
}

std::unique_ptr<LibraryObject> make_library_prototype(
    const LibraryEntityDefinition& definition, const PrototypeModule* module, const LibraryPictureLoader* loader)
{
    auto prototype = std::make_unique<LibraryObject>(module, loader);
    prototype->set_picture_kind(1);
    prototype->set_source_file(definition.source_file);
    prototype->set_guid(definition.guid);
    prototype->set_name(definition.name);
    prototype->set_description(definition.description);
    prototype->set_icon_path(definition.picture_path);
    // The attributes keep the order of the entity file.
    for (const LibraryAttribute& source : definition.attributes)
        prototype->get_attributes().append(make_library_attribute(source));

    StatePictureList& pictures = *prototype->get_state_pictures();
    pictures.reserve(definition.state_pictures.size());
    for (const LibraryStatePicture& source : definition.state_pictures) {
        StatePicture entry;
        entry.attribute_states.reserve(source.combination.size());
        // Pairs are copied as they are; no check is made here that the attribute id or the state
        // exists in the prototype.
        for (const StatePair& pair : source.combination)
            entry.attribute_states.emplace_back(pair.attribute_id, pair.state);
        entry.picture_path = source.path;
        pictures.push_back(std::move(entry));
    }
    return prototype;
}

} // namespace tessary
