#pragma once
// The sliders under an object as the pointer meets them: which part of
// which slider a press hits (thumb, lock, side buttons), where a dragged
// thumb goes for a pointer position (and its snap-back when the pointer
// strays far away), and which choice list the release asks for. Points are
// in pixels from the top-left corner of the object's slider area; the
// model is handed positions and values only.

#include <QPoint>

namespace tessary {

class Slider;
class SliderList;

enum class SliderPress { None, BeginDrag, ToggleLock, PressButton, PressLowerButton, CloseChoice };
struct SliderHit {
    SliderPress action = SliderPress::None;
    Slider* slider = nullptr;
};
// Starts what the press at `at` asks for: the drag, the lock, the side
// button held, or the open choice list closed.
SliderHit press_sliders(SliderList& sliders, QPoint at);

// While a thumb is dragged: within 50 pixels of its slider it follows the
// pointer; further away it goes back to where the drag began.
void drag_thumb(SliderList& sliders, QPoint at);

enum class SliderChoiceKind { Attributes, Values };
struct SliderChoiceRequest {
    Slider* slider = nullptr; // null: nothing to open
    SliderChoiceKind kind = SliderChoiceKind::Attributes;
    int top = 0; // where the list opens: the bottom of that slider
};
// The button is let go: ends a drag, and tells which list a side button
// that was held opens.
SliderChoiceRequest release_sliders(SliderList& sliders);

// A value the pupil set by hand goes into the history: the attribute, its
// owner and the value now shown ("rain", "12.5").
void record_value_change(Slider& slider);

} // namespace tessary
