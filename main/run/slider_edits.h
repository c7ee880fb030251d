#pragma once
// Slider values set by hand, display-free: what an undo step keeps of a
// slider, putting it back with the engine carrying the change downstream,
// and the attribute choice as steps that keep the sliders they take away.

#include "model/slider_list.h"
#include "run/sheet_edits.h"

#include <memory>

namespace tessary {

class SheetModel;
class SheetObject;

// What a hand-set value changes on the slider and its attribute.
struct SliderState {
    int position = -1;
    double value = 0;
    int int_value = 0;
    bool moved = false;
    bool value_from_file = false;

    bool operator==(const SliderState&) const = default;
    // The same place and value, whatever the flags.
    bool same_value(const SliderState& other) const
    {
        return position == other.position && value == other.value && int_value == other.int_value;
    }
};

SliderState capture_slider(const Slider& slider);

// Puts `slider` back into `state` and lets the run engine recompute the
// relations downstream, as a move by hand would.
void restore_slider(SheetModel& model, Slider& slider, const SliderState& state);

// After a drag ends: the result of a relation keeps the value its relation
// computed (a drag never writes it), so its thumb returns to that value and
// the relations downstream are computed again from it. Returns whether the
// thumb moved.
bool settle_after_drag(Slider& slider);

// Sets the value index of a discrete slider by hand (the choice list).
void choose_slider_value(Slider& slider, int row);

// An attribute choice taken back and given again by undo and redo. A slider
// it removes or creates lives on in the step while it is off the list, so
// later steps that point at it stay valid; so do the relations that go with
// a removed slider.
class AttributeChoice {
public:
    // Applies row `row` of the attribute choice of `slider` on `object` of
    // `model`. Unchanged: nothing happened and the step is not needed.
    AttributeChoice(SheetModel& model, SheetObject& object, Slider& slider, int row);

    SliderList::ChoiceResult result() const { return result_; }
    // The slider that shows the chosen attribute (Created, Switched), or
    // the one removed.
    Slider* slider() const { return slider_; }
    void undo();
    void redo();

private:
    SheetModel* model_;
    SheetObject* object_;
    Slider* slider_ = nullptr;
    SliderList::ChoiceResult result_ = SliderList::ChoiceResult::Unchanged;
    int index_ = -1;
    int from_attribute_ = -1;
    int to_attribute_ = -1;
    std::unique_ptr<Slider> kept_;
    // A removed slider with the relations that went with it.
    RemovedParts removed_;
};

} // namespace tessary
