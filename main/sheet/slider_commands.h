#pragma once
// The undo steps of sliders set by hand: a value (one step per drag, the
// moves of one drag merge), an attribute shown or removed by the choice
// list, a probability typed into an EVENTUAL slider's box, and the lock.

#include "run/slider_edits.h"

#include <QUndoCommand>

#include <memory>

namespace tessary {

class SheetScene;

// A slider's value set by a drag or the value list. The state after is
// already in place when the step is pushed.
class SliderValueCommand final : public QUndoCommand {
public:
    // `gesture` tells the drags apart: steps of the same slider and the same
    // gesture merge into one.
    SliderValueCommand(
        SheetScene& scene, Slider& slider, const SliderState& before, const SliderState& after, int gesture);
    int id() const override { return 1501; }
    bool mergeWith(const QUndoCommand* other) override;
    void undo() override;
    void redo() override;

private:
    SheetScene* scene_;
    Slider* slider_;
    SliderState before_;
    SliderState after_;
    int gesture_;
    bool first_ = true;
};

// An attribute chosen for a slider, or "Nothing" removing one.
class AttributeChoiceCommand final : public QUndoCommand {
public:
    AttributeChoiceCommand(SheetScene& scene, std::unique_ptr<AttributeChoice> choice, const QString& name);
    void undo() override;
    void redo() override;

private:
    SheetScene* scene_;
    std::unique_ptr<AttributeChoice> choice_;
    bool first_ = true;
};

// A numeric slider locked or unlocked by its lock icon. The slider is
// already in its new state when the step is pushed.
class SliderLockCommand final : public QUndoCommand {
public:
    SliderLockCommand(SheetScene& scene, Slider& slider);
    void undo() override;
    void redo() override;

private:
    // The slider's relations are drawn grey while one of their numeric
    // members is locked.
    void follow_lock();

    SheetScene* scene_;
    Slider* slider_;
    bool locked_;
    bool first_ = true;
};

// A probability of one value of an EVENTUAL attribute.
class ProbabilityCommand final : public QUndoCommand {
public:
    ProbabilityCommand(SheetScene& scene, Attribute& attribute, int value_index, double before, double after);
    void undo() override;
    void redo() override;

private:
    SheetScene* scene_;
    Attribute* attribute_;
    int value_index_;
    double before_;
    double after_;
    bool first_ = true;
};

} // namespace tessary
