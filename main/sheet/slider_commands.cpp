/*
 * Undo steps for slider edits that are already in place when the step is pushed.
 * QUndoStack::push() calls redo() at once, so each class skips that first call by way of first_
 * and acts from the second on. The steps hold plain pointers to the scene and to a slider or
 * attribute, which must outlive them.
 */
#include "sheet/slider_commands.h"

#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"

namespace tessary {

namespace {

// Puts the name where the translated pattern has %1, or after a space when it has none: "Set %1"
// gives "Set speed", "Set value" gives "Set value speed".
QString named(const char* key, const QString& name)
{
    const QString pattern = text(QStringLiteral("SheetEditing"), QString::fromLatin1(key));
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(name) : pattern + QLatin1Char(' ') + name;
}

// Empty when the slider has no attribute.
QString attribute_name(const Slider& slider)
{
    const Attribute* a = slider.attribute();
    return a != nullptr ? a->name : QString();
}

} // namespace

SliderValueCommand::SliderValueCommand(
    SheetScene& scene, Slider& slider, const SliderState& before, const SliderState& after, int gesture)
    : scene_(&scene)
    , slider_(&slider)
    , before_(before)
    , after_(after)
    , gesture_(gesture)
{
    setText(named(slider.kind() == Slider::Kind::Numeric ? "Set value" : "Choose value", attribute_name(slider)));
}

// The stack calls this on the step already on top, with the new one as `other`. Only after_ is
// taken over, so moves 10 to 12 and 12 to 15 become one step from 10 to 15. The id test comes
// first because the cast depends on it.
bool SliderValueCommand::mergeWith(const QUndoCommand* other)
{
    if (other->id() != id())
        return false;
    const auto* later = static_cast<const SliderValueCommand*>(other);
    if (later->slider_ != slider_ || later->gesture_ != gesture_)
        return false;
    after_ = later->after_;
    // A drag that ends where it began leaves no step.
    setObsolete(after_ == before_);
    return true;
}

void SliderValueCommand::undo()
{
    restore_slider(scene_->model(), *slider_, before_);
    scene_->refresh();
}

void SliderValueCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    restore_slider(scene_->model(), *slider_, after_);
    scene_->refresh();
}

AttributeChoiceCommand::AttributeChoiceCommand(
    SheetScene& scene, std::unique_ptr<AttributeChoice> choice, const QString& name)
    : scene_(&scene)
    , choice_(std::move(choice))
{
    // The parameter has been moved from by now, so the result is read through the member.
    setText(
        named(choice_->result() == SliderList::ChoiceResult::Removed ? "Remove property" : "Choose property", name));
}

void AttributeChoiceCommand::undo()
{
    choice_->undo();
    scene_->refresh();
}

void AttributeChoiceCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    choice_->redo();
    scene_->refresh();
}

// Reads the new state from the slider, so the lock must be switched before the step is made. The
// look is updated here because the first redo() does nothing.
SliderLockCommand::SliderLockCommand(SheetScene& scene, Slider& slider)
    : scene_(&scene)
    , slider_(&slider)
    , locked_(slider.is_locked())
{
    setText(named(locked_ ? "Lock value" : "Unlock value", attribute_name(slider)));
    follow_lock();
}

// Works from the slider's present state, so it must come after lock().
void SliderLockCommand::follow_lock()
{
    scene_->model().relations().update_lock_look(slider_, !slider_->is_locked());
}

void SliderLockCommand::undo()
{
    slider_->lock(!locked_);
    follow_lock();
    scene_->refresh();
}

void SliderLockCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    slider_->lock(locked_);
    follow_lock();
    scene_->refresh();
}

ProbabilityCommand::ProbabilityCommand(
    SheetScene& scene, Attribute& attribute, int value_index, double before, double after)
    : scene_(&scene)
    , attribute_(&attribute)
    , value_index_(value_index)
    , before_(before)
    , after_(after)
{
    setText(named("Probability", attribute.value_text(value_index)));
}

void ProbabilityCommand::undo()
{
    attribute_->set_probability(value_index_, before_);
    // The value lives in the attribute, so a repaint is asked for and no item is synced.
    scene_->update();
}

void ProbabilityCommand::redo()
{
    if (first_) {
        first_ = false;
        return;
    }
    attribute_->set_probability(value_index_, after_);
    scene_->update();
}

} // namespace tessary
