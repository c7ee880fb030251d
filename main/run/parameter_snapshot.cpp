/*
 * Copies a relation's parameters, or a slider's range and position, into plain structs that can be
 * compared, and writes them back later. Restoring is more than a reverse copy: moving a slider can
 * change values that belong to the snapshot, so the order of the writes matters and some fields
 * are set after the move.
 */
#include "run/parameter_snapshot.h"

#include "model/sheet_relation.h"
#include "model/slider.h"
#include "run/sheet_model.h"

namespace tessary {

// Parts the relation lacks keep the struct's defaults, so snapshots of the same relation still
// compare equal when nothing has changed.
RelationParameters capture_parameters(const SheetRelation& relation)
{
    RelationParameters p;
    if (Prototype* prototype = relation.prototype()) {
        p.coefficients = {prototype->get_coefficient1(), prototype->get_coefficient2(), prototype->get_coefficient3(),
            prototype->get_coefficient4()};
        p.formula = prototype->get_formula();
        p.activation = prototype->get_activation_condition();
        p.deactivation = prototype->get_deactivation_condition();
        p.has_activation = prototype->has_activation_condition();
    }
    if (const ConstantControl* control = relation.constant_control()) {
        p.has_constant = true;
        p.constant_values = control->values;
        p.constant_position = control->position();
        if (const Slider* bound = control->bound_slider())
            p.bound_slider_position = bound->position();
    }
    return p;
}

void restore_parameters(SheetModel& model, SheetRelation& relation, const RelationParameters& parameters)
{
    if (Prototype* prototype = relation.prototype()) {
        // Only what differs: a prototype without coefficients or formula
        // is not asked to take them.
        const RelationParameters now = capture_parameters(relation);
        const auto& c = parameters.coefficients;
        // The four coefficients are written together, so a difference in one rewrites them all.
        if (now.coefficients != c)
            prototype->set_coefficients(c[0], c[1], c[2], c[3]);
        if (now.formula != parameters.formula)
            prototype->set_formula(parameters.formula);
        if (now.activation != parameters.activation)
            prototype->set_activation_condition(parameters.activation);
        if (now.deactivation != parameters.deactivation)
            prototype->set_deactivation_condition(parameters.deactivation);
        if (now.has_activation != parameters.has_activation)
            prototype->set_has_activation_condition(parameters.has_activation);
    }
    // A snapshot taken without a constant control leaves the present control alone, as its
    // constant fields hold only defaults.
    if (ConstantControl* control = relation.constant_control(); control != nullptr && parameters.has_constant) {
        control->values = parameters.constant_values;
        // The bound slider first: its zone moves the control, which then
        // takes its own position back.
        if (Slider* bound = control->bound_slider(); bound != nullptr && parameters.bound_slider_position > 0)
            bound->move_to_position(parameters.bound_slider_position, false);
        control->set_position(parameters.constant_position);
    }
    // The engine keeps compiled formulas and which relations have conditions.
    model.relations().touch();
}

AttributeRangeState capture_range(const Slider& slider)
{
    AttributeRangeState s;
    if (const Attribute* a = slider.attribute()) {
        s.minimum = a->minimum;
        s.maximum = a->maximum;
        s.start = a->start;
        s.value = a->value;
    }
    s.position = slider.position();
    s.moved = slider.moved;
    return s;
}

// Puts the range back before the position, because a move works within the attribute's range. Does
// nothing for a slider without an attribute.
void restore_range(Slider& slider, const AttributeRangeState& state)
{
    Attribute* a = slider.attribute();
    if (a == nullptr)
        return;
    a->minimum = state.minimum;
    a->maximum = state.maximum;
    a->start = state.start;
    a->value = state.value;
    // The recorded position is used rather than one worked out from the value, since that is not
    // always reversible: in a range of 0..100, position 69 gives the value 100, which maps to
    // position 70.
    if (state.position > 0)
        slider.move_to_position(state.position, false);
    else
        slider.update_position_from_value();
    // Stored a second time, because the move may replace the value with that of the position. In
    // 0..100 the value 50 sits at position 35, which reads back as about 50.7. The moved flag
    // follows for the same reason.
    a->value = state.value;
    slider.moved = state.moved;
}

} // namespace tessary
