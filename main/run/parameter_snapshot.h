#pragma once
// What the sheet's dialogs change, taken before and after, so that each
// committed dialog becomes one undo step: a relation's parameters (its
// coefficients, constant values and position, conditions and formula) and
// a numeric attribute's range with its slider.

#include <QString>

#include <array>

namespace tessary {

class SheetModel;
class SheetRelation;
class Slider;

struct RelationParameters {
    std::array<int, 4> coefficients{};
    QString formula;
    QString activation;
    QString deactivation;
    int has_activation = 0;
    bool has_constant = false;
    std::array<double, 3> constant_values{};
    int constant_position = 1;
    // The position of the slider bound to the constant; -1 when none.
    int bound_slider_position = -1;
    bool operator==(const RelationParameters&) const = default;
};

RelationParameters capture_parameters(const SheetRelation& relation);
// Puts the parameters back and tells the run engine that they changed.
void restore_parameters(SheetModel& model, SheetRelation& relation, const RelationParameters& parameters);

struct AttributeRangeState {
    double minimum = 0;
    double maximum = 0;
    double start = 0;
    double value = 0;
    int position = -1;
    bool moved = false;
    bool operator==(const AttributeRangeState&) const = default;
};

AttributeRangeState capture_range(const Slider& slider);
void restore_range(Slider& slider, const AttributeRangeState& state);

} // namespace tessary
