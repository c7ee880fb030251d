#pragma once
// SliderList: the sliders under one sheet object, top to bottom. The last
// slider is always the empty one, which offers the attribute choice; new
// sliders go in before it. The list applies the choices of the choice list;
// the pointer's hits in the slider area are the sheet's (slider_hits.h).

#include "model/slider.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tessary {

class SliderList {
public:
    // Creates the empty slider.
    explicit SliderList(SliderOwner& owner);

    // Inserts a new slider for `attribute` before the empty slider.
    Slider& insert(int attribute);
    // Unlinks and destroys a slider, after telling the owner; the empty
    // slider cannot be removed. Call it outside the slider's own handlers.
    bool remove(Slider& slider);
    // Unlinks a slider without destroying it or telling the owner, for an
    // undo step that may put it back; null for the empty slider or a
    // stranger. put_back() returns it to `index`, never after the empty
    // slider.
    std::unique_ptr<Slider> take(Slider& slider);
    Slider& put_back(std::unique_ptr<Slider> slider, int index);
    // Where a slider stands from the top; -1 when it is not in the list.
    int index_of(const Slider* slider) const;
    Slider* get(int index) const;
    int count() const { return static_cast<int>(sliders_.size()); }
    bool contains(const Slider* slider) const;
    bool any_dragging() const;
    // The slider that shows `attribute`; null when none.
    Slider* find_by_attribute(int attribute) const;
    // Top of a slider within the slider area (heights of those above it).
    int top_of(const Slider& slider) const;
    // Sum of all slider heights.
    int total_height() const;

    // Rows of the choice list: "Nothing" and the owner's attribute names,
    // or the texts of the slider's values.
    QStringList attribute_choices() const;
    static QStringList value_choices(const Slider& slider);

    enum class ChoiceResult { Unchanged, Created, Switched, Removed };
    // Applies row `row` of the attribute choice to `slider`: 0 removes a
    // slider that shows an attribute, r >= 1 shows attribute r - 1. An
    // attribute that another slider already shows changes nothing.
    ChoiceResult choose_attribute(Slider& slider, int row);
    // Applies row `row` of the value list: the slider moves to that value.
    static void choose_value(Slider& slider, int row);

private:
    SliderOwner* owner_;
    std::vector<std::unique_ptr<Slider>> sliders_;
};

// Reads a probability typed for value `value_index` of an EVENTUAL
// attribute. Anything that is not a number in [0, 1], or a value the
// attribute does not have, is refused and changes nothing.
enum class ProbabilityEntry { Taken, OutOfRange };
ProbabilityEntry enter_probability(Attribute& attribute, int value_index, const QString& typed);

} // namespace tessary
