#pragma once
// SheetObject: one entity placed on the model sheet, with its own clone of
// the entity prototype and its sliders; SheetObjectList keeps the sheet's
// objects in order. Display-free: the sheet paints from this state.

#include "model/slider_list.h"
#include "prototype/prototype.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessary {

class HistorySink;

// What objects need from the sheet that holds them. Every hook has a
// harmless default so that models can be built in code and tests.
class SheetHost {
public:
    virtual ~SheetHost() = default;
    // Asked before a user's slider change is accepted (the run engine's
    // immediate propagation). Returns whether the change is accepted.
    virtual bool propagate_slider_change(Slider&) { return true; }
    // A slider is about to go away: relations must let go of it.
    virtual void slider_going(Slider&) { }
    virtual int engine_resolution() const;
    virtual HistorySink* history() { return nullptr; }
    // A slider now shows another attribute: relations that hold it as a
    // discrete member follow.
    virtual void slider_attribute_changed(Slider&) { }
};

// The process-wide object counter behind `serial`.
unsigned next_object_serial();
// Numbers objects from 0 again: for a sheet that was just emptied, so that a
// new model's first object is "(0)" whatever came before.
void restart_object_serials();

class SheetObject final : public SliderOwner {
public:
    enum class Kind { None = 0, Numeric = 1, Discrete = 2, Picture = 3, Abstract = 5 };

    // `prototype` may be null; otherwise the object takes its own clone.
    SheetObject(SheetHost& host, Prototype* prototype, int x, int y);
    ~SheetObject() override;
    SheetObject(const SheetObject&) = delete;
    SheetObject& operator=(const SheetObject&) = delete;

    Prototype* prototype() const { return prototype_.get(); }
    SliderList& sliders() { return *sliders_; }
    const SliderList& sliders() const { return *sliders_; }
    Kind kind() const;
    // False for a plain picture and an abstract object (a frame, a cloud):
    // they show no slider at all, not even the empty one.
    bool shows_sliders() const { return kind() != Kind::Picture && kind() != Kind::Abstract; }
    bool is_library_entity() const { return prototype_ && prototype_->get_picture_kind() == 1; }
    QString display_name() const;

    // A new slider for `attribute`, before the empty slider; null when the
    // object takes no sliders or already shows the attribute.
    Slider* add_slider(int attribute);
    // Sliders were added, removed or resized through sliders() directly:
    // the bounds take up the new height.
    void sliders_changed() { update_bounds(); }
    bool has_slider_for(int attribute) const { return sliders_->find_by_attribute(attribute) != nullptr; }

    void move_to(int px, int py, int scroll_x = 0, int scroll_y = 0);
    void end_move() { move_steps = 0; }
    void place(int x, int y);
    void zoom(int direction);

    // The picture file the current attribute states select, or a null
    // QString when the prototype's own picture stays. `out_of_range` tells
    // whether a value lay outside its attribute's range (inverted look).
    QString picture_for_states(bool* out_of_range = nullptr) const;
    // The (attribute id, state index) pairs of the current attribute values
    // of a library entity (empty for other objects), as its pictures and the
    // entity editor's grid know them.
    std::vector<std::pair<std::int32_t, std::int32_t>> state_combination(bool* out_of_range = nullptr) const;

    // SliderOwner
    AttributeList* slider_attributes() override;
    QString slider_owner_name() const override;
    bool apply_slider_value(Slider& slider, int attribute, int position, bool from_user) override;
    void lock_attribute(int attribute, bool locked) override;
    void slider_changed(Slider&) override { }
    void slider_removing(Slider& slider) override { host_->slider_going(slider); }
    int slider_owner_picture_height() const override { return static_cast<int>(scaled_height); }
    bool records_slider_actions() const override;
    void record_slider_action(const QString& action, const QString& detail) override;
    int engine_resolution() const override { return host_->engine_resolution(); }
    void slider_attribute_changed(Slider& slider) override { host_->slider_attribute_changed(slider); }

    int id = 0;
    int anchor_dx = 0;
    int anchor_dy = 0;
    int move_steps = 0;
    int x = 0;
    int y = 0;
    QRect bounds;
    double scale = 1.0;
    double previous_scale = 1.0;
    int width = 0;
    int height = 0;
    double scaled_width = 0;
    double scaled_height = 0;
    unsigned serial = 0;
    QString serial_text;

    bool selected() const { return selected_; }
    void set_selected(bool selected) { selected_ = selected; }

private:
    void update_bounds();

    SheetHost* host_;
    std::unique_ptr<Prototype> prototype_;
    std::unique_ptr<SliderList> sliders_;
    bool selected_ = false;
};

class SheetObjectList {
public:
    explicit SheetObjectList(HistorySink* history = nullptr)
        : history_(history)
    {
    }

    SheetObject& append(std::unique_ptr<SheetObject> object);
    // Destroys the object; `on_remove` runs first so relations can let go.
    void remove(SheetObject* object);
    void remove_all();
    // Takes the object out as it stands (nothing recorded); insert() puts
    // such an object back at its place.
    std::unique_ptr<SheetObject> take(SheetObject* object);
    void insert(int index, std::unique_ptr<SheetObject> object);
    int index_of(const SheetObject* object) const;
    // While set, remove() hands the objects over instead of destroying them.
    void set_keep_removed(std::vector<std::unique_ptr<SheetObject>>* keep) { keep_removed_ = keep; }
    int count() const { return static_cast<int>(objects_.size()); }
    // Raised whenever an object joins or leaves the list, so that what is
    // kept about its objects can tell whether it is stale.
    unsigned generation() const { return generation_; }
    // Room for `n` objects in all: a model file says how many it holds.
    void reserve(int n);
    SheetObject* get(int i) const;
    SheetObject* hit(int x, int y) const;
    SheetObject* find_by_name(const QString& name) const;
    bool contains(const SheetObject* object) const;
    // The object whose slider list holds `slider`; null when none.
    SheetObject* owner_of(const Slider* slider) const;
    Slider* first_unlocked_numeric_slider() const;
    void set_history(HistorySink* history) { history_ = history; }

    // First library entity read from the entity file `path`; null when none.
    SheetObject* find_by_file(const QString& path) const;
    // Whether `rect` meets the bounds of no object other than `except`.
    bool is_free(const QRect& rect, const SheetObject* except = nullptr) const;
    // Moves are over: the next move_to() of each object captures new anchors.
    void end_move();
    // One zoom step of every object and of each of its sliders.
    void zoom_all(int direction);

private:
    HistorySink* history_;
    std::vector<std::unique_ptr<SheetObject>> objects_;
    // The objects of the list, for lookups that must not walk it.
    std::unordered_set<const SheetObject*> present_;
    std::vector<std::unique_ptr<SheetObject>>* keep_removed_ = nullptr;
    unsigned generation_ = 0;
};

} // namespace tessary
