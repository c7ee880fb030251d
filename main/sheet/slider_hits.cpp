#include "sheet/slider_hits.h"

#include "model/slider_list.h"
#include "platform/language.h"
#include "run/slider_edits.h"

#include <cmath>

namespace tessary {

namespace {

void record(Slider& slider, const char* action)
{
    if (const Attribute* a = slider.attribute(); a != nullptr) {
        slider.owner().record_slider_action(
            text("History", action), a->name + " : " + slider.owner().slider_owner_name());
    }
}

} // namespace

void record_value_change(Slider& slider)
{
    const Attribute* a = slider.attribute();
    if (a == nullptr || !slider.owner().records_slider_actions())
        return;
    const QString value
        = a->is_discrete() ? a->value_text(slider.position()) : QString::number(capture_slider(slider).value, 'g', 6);
    slider.owner().record_slider_action(text("History", "Change Value"),
        a->name + " : " + slider.owner().slider_owner_name() + QLatin1Char('\t') + value);
}

SliderHit press_sliders(SliderList& sliders, QPoint at)
{
    const int x = at.x();
    const int y = at.y();
    int top = 0;
    for (int i = 0; i < sliders.count(); ++i) {
        Slider& s = *sliders.get(i);
        const int bottom = top + s.height();
        const double scale = s.scale();
        const Slider::Kind kind = s.kind();
        const bool discrete = kind == Slider::Kind::Discrete || kind == Slider::Kind::Eventual;

        if (!discrete && s.position() != -1) {
            // The thumb covers [position, position + 8) in unscaled pixels.
            const double nx = x - Slider::track_left * scale;
            if (top < y && y < bottom - 1 && scale * s.position() < nx
                && nx < scale * (s.position() + Slider::thumb_width)) {
                if (s.is_locked())
                    return {};
                record(s, "Begin Drag");
                s.begin_drag(nx / scale - s.position());
                return {SliderPress::BeginDrag, &s};
            }
        }
        if (top + 2 < y && y < bottom - 2) {
            if (kind == Slider::Kind::Numeric && 2 < x && x < 10) {
                s.lock(!s.is_locked());
                return {SliderPress::ToggleLock, &s};
            }
            const double button_left = Slider::width * scale;
            const double button_right = button_left + Slider::button_width * scale - 2;
            if (button_left < x && x < button_right && !s.is_locked()) {
                if (kind == Slider::Kind::Discrete && y > bottom - 18) {
                    s.press(true);
                    return {SliderPress::PressLowerButton, &s};
                }
                if (s.choice_open) {
                    s.choice_open = false;
                    return {SliderPress::CloseChoice, &s};
                }
                s.press(false);
                return {SliderPress::PressButton, &s};
            }
        }
        top = bottom;
    }
    return {};
}

void drag_thumb(SliderList& sliders, QPoint at)
{
    int top = 0;
    for (int i = 0; i < sliders.count(); ++i) {
        Slider& s = *sliders.get(i);
        const int height = s.height();
        if (s.dragging()) {
            const double scale = s.scale();
            const double ex = at.x() - Slider::track_left * scale;
            const int ey = at.y() - top;
            if (ey >= -49 && ey < height + 50 && ex >= -49 && ex < scale * Slider::width + 50) {
                // 78 pixels of track span the engine's resolution.
                const double steps = (ex / scale) * s.owner().engine_resolution() / 78.0 - s.grab_offset();
                s.set_slider_pos(static_cast<long long>(std::trunc(steps)), true);
            } else {
                s.move_to_position(s.drag_start(), true);
            }
        }
        top += height;
    }
}

SliderChoiceRequest release_sliders(SliderList& sliders)
{
    SliderChoiceRequest request;
    int top = 0;
    for (int i = 0; i < sliders.count(); ++i) {
        Slider& s = *sliders.get(i);
        const int bottom = top + s.height();
        if (s.pressed()) {
            request.slider = &s;
            request.kind = s.pressed_lower() ? SliderChoiceKind::Values : SliderChoiceKind::Attributes;
            request.top = bottom;
            s.release_button();
        }
        if (s.dragging()) {
            record(s, "Stop Drag");
            s.end_drag();
        }
        top = bottom;
    }
    return request;
}

} // namespace tessary
