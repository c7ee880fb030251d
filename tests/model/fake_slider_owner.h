/*
 * Lets a slider be tested without a sheet. Calls from the slider arrive through the SliderOwner
 * interface and are noted in public lists and counters, while values still go through
 * apply_standard_slider_value, so attributes change by the real rules. A test adds attributes
 * first, sets the public switches, and reads the records afterwards.
 */
#pragma once
// A sheet object stand-in for slider tests: it owns an attribute list,
// applies slider values the standard way and records what it was told.

#include "model/modelling_globals.h"
#include "model/slider.h"

#include <tuple>
#include <vector>

namespace tessary::testing {

class FakeSliderOwner : public SliderOwner {
public:
    AttributeList attributes;
    bool refuse_user_changes = false;
    bool library_entity = true;
    int resolution = default_engine_resolution;
    int picture_height = 107;

    std::vector<std::tuple<int, int, bool>> applied; // attribute, position, from_user
    std::vector<QString> history;
    std::vector<std::pair<int, bool>> locks;
    std::vector<const Slider*> removing;
    int changes = 0;

    Attribute& add(std::int32_t type, const QString& name, double minimum, double maximum, double start = 0)
    {
        auto a = std::make_unique<Attribute>(type, name);
        a->minimum = minimum;
        a->maximum = maximum;
        a->start = start;
        return attributes.append(std::move(a));
    }

    // Positions run from 0 to the number of values less one, so three values give a maximum of 2.
    Attribute& add_discrete(const QString& name, const QStringList& values, bool eventual = false)
    {
        Attribute& a = add(attribute_discrete, name, 0, values.size() - 1);
        a.value_texts = std::make_shared<QStringList>(values);
        a.eventual = eventual ? 1 : 0;
        return a;
    }

    AttributeList* slider_attributes() override { return &attributes; }
    QString slider_owner_name() const override { return QStringLiteral("Barrel"); }
    bool apply_slider_value(Slider& slider, int attribute, int position, bool from_user) override
    {
        // Noted before the value is applied, so an attempt that is then refused is in the list
        // too.
        applied.emplace_back(attribute, position, from_user);
        // The lambda reads refuse_user_changes when it is called, so a test can flip the switch
        // between two changes.
        return apply_standard_slider_value(attributes.get(attribute), slider, position, from_user, library_entity,
            [this] { return !refuse_user_changes; });
    }
    void lock_attribute(int attribute, bool locked) override { locks.emplace_back(attribute, locked); }
    void slider_changed(Slider&) override { ++changes; }
    void slider_removing(Slider& slider) override { removing.push_back(&slider); }
    int slider_owner_picture_height() const override { return picture_height; }
    void record_slider_action(const QString& action, const QString& detail) override
    {
        history.push_back(action + " " + detail);
    }
    int engine_resolution() const override { return resolution; }
};

} // namespace tessary::testing
