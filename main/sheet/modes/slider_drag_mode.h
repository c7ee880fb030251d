#pragma once
// SliderDragMode: a press on a slider held down. Either the thumb follows
// the pointer (every step of one drag merges into one undo step, one that
// ends where it began into none; Escape puts the thumb back), or a side
// button is held and its release opens the slider's choice list.

#include "run/slider_edits.h"
#include "sheet/modes/sheet_mode.h"

namespace tessary {

class Slider;

class SliderDragMode final : public SheetMode {
public:
    enum class Hold { Thumb, Button };
    SliderDragMode(SheetScene& scene, Slider& slider, Hold hold);
    Kind kind() const override { return Kind::SliderDrag; }
    bool move(QGraphicsSceneMouseEvent& event) override;
    bool release(QGraphicsSceneMouseEvent& event) override;
    bool key(QKeyEvent& event) override;

    // The slider whose thumb is dragged; null while a button is held.
    Slider* dragged() const { return hold_ == Hold::Thumb ? slider_ : nullptr; }

    // A press on a slider of an object: a thumb, a lock, a side button or a
    // probability box. Returns whether the slider took it; switches the
    // scene to the gesture it starts.
    static bool press_on_slider(SheetScene& scene, QPointF at);

private:
    void push_step();
    void cancel();

    Slider* slider_;
    Hold hold_;
    SliderState before_;
    SliderState last_;
    int gesture_;
};

} // namespace tessary
