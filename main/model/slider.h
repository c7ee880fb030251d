#pragma once
// Slider: the display-free state and behaviour of the control that shows
// one attribute of a sheet object. A numeric slider has positions 1..70; a
// discrete slider's position is the chosen value index; an EVENTUAL slider
// shows one row per value with its probability. The sheet paints sliders
// from this state; it never decides anything itself.

#include "model/member_role.h"
#include "prototype/attribute.h"

#include <QString>

#include <vector>

namespace tessary {

class Slider;

// What a slider needs from the sheet object that owns it. The sheet object
// implements it; tests use a small fake.
class SliderOwner {
public:
    virtual ~SliderOwner() = default;

    // The owner's attribute list; null when it has none.
    virtual AttributeList* slider_attributes() = 0;
    // The owner's name, for history lines.
    virtual QString slider_owner_name() const = 0;
    // Turns the slider's position into the attribute's value. For a numeric
    // slider `position` is 1..70, for a discrete one the value index. When
    // from_user is set the owner first lets the run engine propagate the
    // change and returns false when the engine refuses it; the slider then
    // goes back to its previous position. apply_standard_slider_value() below is the
    // standard implementation of the value side.
    virtual bool apply_slider_value(Slider& slider, int attribute, int position, bool from_user) = 0;
    // The slider was locked or unlocked: store the flag in the attribute
    // and reset the graph records that show the slider.
    virtual void lock_attribute(int attribute, bool locked) = 0;
    // The slider's look changed; repaint it.
    virtual void slider_changed(Slider& slider) = 0;
    // The slider is about to be removed: drop it from relations and graph
    // records.
    virtual void slider_removing(Slider& slider) = 0;
    // The owner's picture height at its current zoom: the drag area's
    // vertical reach.
    virtual int slider_owner_picture_height() const = 0;
    // Appends a user action to the history when it is recording. `action`
    // is already translated; `detail` is "attribute : owner".
    virtual void record_slider_action(const QString& action, const QString& detail) = 0;
    // Whether record_slider_action would write anything: the slider builds
    // no line when not (every slider of a model being read).
    virtual bool records_slider_actions() const { return true; }
    // The engine resolution R: slider positions given in engine steps.
    virtual int engine_resolution() const = 0;
    // The slider now shows another attribute (the attribute choice).
    virtual void slider_attribute_changed(Slider&) { }
};

// Told when a slider's position enters a zone (1, 2 or 3). Stands for the
// window message WM_USER+5 with wParam 1 and lParam = zone.
class SliderWatcher {
public:
    virtual ~SliderWatcher() = default;
    virtual void on_slider_zone(Slider& slider, int zone) = 0;
};

class Slider {
public:
    enum class Kind { Empty, Numeric, Discrete, Eventual };

    static constexpr int width = 90;
    static constexpr int button_width = 17;
    static constexpr int thumb_width = 8;
    static constexpr int track_left = 12; // room for the lock icon
    static constexpr int numeric_height = 25;
    static constexpr int discrete_height = 40;

    // attribute -1 makes the empty slider. A slider with an attribute takes
    // its place at once (update_bitmap).
    Slider(SliderOwner& owner, int attribute);
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    SliderOwner& owner() const { return *owner_; }
    int attribute_index() const { return attribute_; }
    // The owner's attribute this slider shows; null for the empty slider or
    // an index outside the owner's list.
    Attribute* attribute() const;
    Kind kind() const;
    bool is_empty() const { return attribute_ < 0; }

    // Moves the slider. Numeric: `a` is in engine steps (0..R). Discrete:
    // `a` is the value index, clamped into the attribute's values.
    void set_slider_pos(long long a, bool from_user);
    // Moves a numeric slider to position p (1..70) itself, not in engine
    // steps: the snap-back of a drag.
    void move_to_position(int p, bool from_user);
    // Places a numeric slider from the attribute's start value.
    void update_position_from_value();
    // Takes up the attribute afresh: flags, history line and first position.
    void update_bitmap();
    // Shows another attribute (from the attribute choice).
    void set_attribute(int attribute);

    // Only numeric sliders can be locked; returns whether the lock changed.
    bool lock(bool on);
    bool is_locked() const { return locked_; }

    // Height in pixels: 25 numeric or empty, 40 discrete, 20 + 20 per value
    // for an EVENTUAL slider.
    int height() const;

    // One 0.2 step smaller (direction < 0, down to 0.4) or larger
    // (direction > 0, up to 1.6).
    void zoom(int direction);
    double scale() const { return scale_tenths_ / 10.0; }
    double previous_scale() const { return previous_scale_tenths_ / 10.0; }

    void add_watcher(SliderWatcher* watcher);
    void remove_watcher(SliderWatcher* watcher);

    int position() const { return position_; }
    bool dragging() const { return dragging_; }
    int drag_start() const { return drag_start_; }
    double grab_offset() const { return grab_offset_; }
    bool pressed() const { return pressed_; }
    bool pressed_lower() const { return pressed_lower_; }
    bool in_set_position() const { return in_set_position_; }

    // Drag and side-button state, driven by SliderList.
    void begin_drag(double grab_offset);
    void end_drag() { dragging_ = false; }
    void press(bool lower);
    void release_button();

    // The role of the relation member this slider is attached to.
    MemberRole member_role() const { return member_role_; }
    void set_member_role(MemberRole role) { member_role_ = role; }

    // Flags read by the run engine and the model file.
    bool moved = false;
    bool value_from_file = false;
    bool show_values = false;
    bool choice_open = false; // this slider's choice list is showing
    int save_id = 0;
    int drawn_x = 0;
    int drawn_y = 0;

private:
    void set_numeric_position(int p, bool from_user);
    void record(const char* action_key);

    SliderOwner* owner_;
    int attribute_;
    int position_ = -1;
    int drag_start_ = -1;
    double grab_offset_ = 0;
    bool pressed_ = false;
    bool pressed_lower_ = false;
    bool dragging_ = false;
    bool locked_ = false;
    bool eventual_ = false;
    bool in_set_position_ = false;
    MemberRole member_role_ = MemberRole::None;
    int scale_tenths_ = 10;
    int previous_scale_tenths_ = 10;
    std::vector<SliderWatcher*> watchers_;
};

// The standard value side of SliderOwner::apply_slider_value for a sheet
// object. `engine_accepts` is asked first when from_user is set; a refusal
// is traced and returns false. Numeric attributes of library entities take
// the value of the position (written to `value` only while the slider is
// dragged and shows no relation member other than a constant); built-in
// entities keep their value. Discrete attributes take the value index.
template <typename EngineGate>
bool apply_standard_slider_value(Attribute* attribute, const Slider& slider, int position, bool from_user,
    bool library_entity, EngineGate&& engine_accepts);

// Non-template part of apply_standard_slider_value.
void apply_position_to_attribute(Attribute& attribute, const Slider& slider, int position, bool library_entity);
void trace_engine_refusal();

template <typename EngineGate>
bool apply_standard_slider_value(Attribute* attribute, const Slider& slider, int position, bool from_user,
    bool library_entity, EngineGate&& engine_accepts)
{
    if (from_user && !engine_accepts()) {
        trace_engine_refusal();
        return false;
    }
    if (attribute != nullptr) {
        apply_position_to_attribute(*attribute, slider, position, library_entity);
    }
    return true;
}

} // namespace tessary
