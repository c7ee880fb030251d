/*
 * Turns string ids into names and bitmap ids into pictures by searching the catalogue tables in a
 * fixed order, with the clock and chronometer ids tried last. The first match wins, so an id has
 * to be unique among the tables of its kind. Pictures are drawn on every call and not cached, so a
 * caller that wants to share one must keep it.
 */
#include "primset_module.h"

#include "catalogue.h"
#include "pictures.h"

namespace primset {

// The instance is made on the first call and has one address for the whole run, so prototypes can
// hold a pointer to it.
const PrimsetModule& module()
{
    static const PrimsetModule instance;
    return instance;
}

QString PrimsetModule::load_string(int id) const
{
    for (const FunctionalFamily& f : functional_families) {
        if (f.string_id == id) {
            return QString::fromUtf8(f.name);
        }
    }
    for (const AbstractFamily& a : abstract_families) {
        if (a.string_id == id) {
            return QString::fromUtf8(a.name);
        }
    }
    for (const SemiQuantitativeFamily& f : semi_quantitative_families) {
        if (f.string_id == id) {
            return QString::fromUtf8(f.name);
        }
    }
    for (const LinkFamily& f : link_families) {
        if (f.string_id == id) {
            return QString::fromUtf8(f.name);
        }
    }
    for (const LogicalFamily& f : logical_families) {
        if (f.string_id == id) {
            return QString::fromUtf8(f.name);
        }
    }
    if (id == clock_string_id) {
        return QString::fromUtf8(clock_name);
    }
    if (id == chronometer_string_id) {
        return QString::fromUtf8(chronometer_name);
    }
    // An unknown id gives a null string, not an error.
    return {};
}

QImage PrimsetModule::load_bitmap(int id) const
{
    for (std::size_t i = 0; i < functional_families.size(); ++i) {
        if (functional_families[i].bitmap_id == id) {
            // The position in the table, not the id, selects the curve, so reordering the table
            // changes the pictures.
            return draw_function_symbol(static_cast<int>(i), function_picture_width, function_picture_height);
        }
    }
    for (std::size_t i = 0; i < abstract_families.size(); ++i) {
        const AbstractFamily& a = abstract_families[i];
        if (a.picture_id == id) {
            return draw_abstract_shape(static_cast<int>(i), a.width, a.height);
        }
        if (a.icon_id == id) {
            return draw_abstract_shape(static_cast<int>(i), abstract_icon_width, abstract_icon_height);
        }
    }
    for (const SemiQuantitativeFamily& f : semi_quantitative_families) {
        if (f.icon_id == id || f.picture_id == id) {
            // The id itself makes the dot pattern, so an icon and a picture with different ids can
            // look different.
            return draw_relation_symbol(id, relation_symbol_size, relation_symbol_size, false);
        }
    }
    for (const LinkFamily& f : link_families) {
        if (f.icon_id == id || f.picture_id == id) {
            return draw_relation_symbol(id, f.width, f.height, f.dotted);
        }
    }
    for (const LogicalFamily& f : logical_families) {
        if (f.icon_id == id || f.picture_id == id) {
            return draw_relation_symbol(id, f.width, f.height, false);
        }
    }
    switch (id) {
    case clock_strip_bitmap:
        return draw_clock_strip();
    case clock_icon_bitmap:
        // Cuts out frame 3, at y = 321, which shows 15 minutes. copy() makes a deep copy, so the
        // full strip is released.
        return draw_clock_strip().copy(0, 107 * 3, 107, 107);
    case chronometer_icon_bitmap:
    case chronometer_dial_bitmap:
        return draw_chronometer_dial();
    case chronometer_digits_bitmap:
        return draw_digit_strip();
    default:
        return {};
    }
}

} // namespace primset
