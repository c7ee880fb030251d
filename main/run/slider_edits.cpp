/*
 * Captures a slider's position, value and flags, puts them back with the engine recomputing what
 * lies downstream, and turns an attribute choice into a step that can be undone and redone.
 * AttributeChoice applies the choice in its constructor; after that undo() and redo() must
 * alternate, starting with undo(), because each leaves behind the slider or the removed parts that
 * the other needs.
 */
#include "run/slider_edits.h"

#include "model/slider_mapping.h"
#include "run/sheet_model.h"

namespace tessary {

SliderState capture_slider(const Slider& slider)
{
    SliderState state;
    state.position = slider.position();
    if (const Attribute* a = slider.attribute()) {
        state.value = a->value;
        state.int_value = a->int_value;
    }
    state.moved = slider.moved;
    state.value_from_file = slider.value_from_file;
    return state;
}

void restore_slider(SheetModel& model, Slider& slider, const SliderState& state)
{
    Attribute* a = slider.attribute();
    if (a == nullptr) {
        return;
    }
    switch (slider.kind()) {
    case Slider::Kind::Numeric:
        slider.move_to_position(state.position, false);
        break;
    case Slider::Kind::Discrete:
        slider.set_slider_pos(state.position, false);
        break;
    case Slider::Kind::Eventual:
    case Slider::Kind::Empty:
        return;
    }
    // Written after the move, so the engine starts from the kept value whatever the move left in
    // the attribute.
    a->value = state.value;
    a->int_value = state.int_value;
    // The engine reads the restored position, as after a drag, and marks
    // the slider moved: the flags then return to what they were.
    slider.value_from_file = false;
    model.propagate_slider_change(slider);
    // An input's value is read from its position on the way: the value
    // kept is the one it had.
    a->value = state.value;
    a->int_value = state.int_value;
    slider.moved = state.moved;
    slider.value_from_file = state.value_from_file;
}

bool settle_after_drag(Slider& slider)
{
    const Attribute* a = slider.attribute();
    if (a == nullptr || slider.kind() != Slider::Kind::Numeric || slider.member_role() != MemberRole::Output) {
        return false;
    }
    // Positions are compared, not values: a difference too small to shift the thumb counts as
    // settled and starts no recomputation.
    const int computed = value_to_position(a->value, a->minimum, a->maximum);
    if (computed == slider.position()) {
        return false;
    }
    slider.move_to_position(computed, true);
    return true;
}

void choose_slider_value(Slider& slider, int row)
{
    if (slider.kind() != Slider::Kind::Discrete) {
        return;
    }
    SliderList::choose_value(slider, row);
}

AttributeChoice::AttributeChoice(SheetModel& model, SheetObject& object, Slider& slider, int row)
    : model_(&model)
    , object_(&object)
    , slider_(&slider)
    , from_attribute_(slider.attribute_index())
{
    SliderList& list = object.sliders();
    index_ = list.index_of(&slider);
    // Row 0 stands for no attribute, so rows run one ahead of attribute indexes: row 3 selects
    // attribute 2. An empty slider given row 0 has nothing to remove and goes through
    // choose_attribute() instead.
    if (row <= 0 && !slider.is_empty()) {
        // Removing: the slider and the relations that go with it are kept.
        removed_ = remove_slider(model, object, slider);
        result_ = removed_.slider_count() > 0 ? SliderList::ChoiceResult::Removed : SliderList::ChoiceResult::Unchanged;
    } else {
        result_ = list.choose_attribute(slider, row);
        to_attribute_ = row - 1;
        // The new slider is looked up by its attribute, since undo() must take that one off the
        // list and redo() must put it back at the same index.
        if (result_ == SliderList::ChoiceResult::Created) {
            slider_ = list.find_by_attribute(to_attribute_);
            index_ = list.index_of(slider_);
        }
    }
    object.sliders_changed();
}

void AttributeChoice::undo()
{
    SliderList& list = object_->sliders();
    switch (result_) {
    case SliderList::ChoiceResult::Created:
        kept_ = list.take(*slider_);
        break;
    case SliderList::ChoiceResult::Removed:
        restore_parts(*model_, removed_);
        break;
    case SliderList::ChoiceResult::Switched:
        slider_->set_attribute(from_attribute_);
        break;
    case SliderList::ChoiceResult::Unchanged:
        break;
    }
    object_->sliders_changed();
}

void AttributeChoice::redo()
{
    SliderList& list = object_->sliders();
    switch (result_) {
    case SliderList::ChoiceResult::Created:
        // Without an undo() before it there is nothing kept, and the list stays as it is.
        if (kept_) {
            list.put_back(std::move(kept_), index_);
        }
        break;
    case SliderList::ChoiceResult::Removed:
        // restore_parts() left removed_ empty, so the slider and its relations are captured afresh
        // for the next undo.
        removed_ = remove_slider(*model_, *object_, *slider_);
        break;
    case SliderList::ChoiceResult::Switched:
        slider_->set_attribute(to_attribute_);
        break;
    case SliderList::ChoiceResult::Unchanged:
        break;
    }
    object_->sliders_changed();
}

} // namespace tessary
