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
    std::vector<const CSlider*> removing;
    int changes = 0;

    Attribute& add(std::int32_t type, const QString& name, double minimum, double maximum, double start = 0)
    {
        auto a = std::make_unique<Attribute>(type, name);
        a->minimum = minimum;
        a->maximum = maximum;
        a->start = start;
        return attributes.append(std::move(a));
    }

    Attribute& add_discrete(const QString& name, const QStringList& values, bool eventual = false)
    {
        Attribute& a = add(attribute_discrete, name, 0, values.size() - 1);
        a.value_texts = std::make_shared<QStringList>(values);
        a.eventual = eventual ? 1 : 0;
        return a;
    }

    AttributeList* SliderAttributes() override { return &attributes; }
    QString SliderOwnerName() const override { return QStringLiteral("Barrel"); }
    bool ApplySliderValue(CSlider& slider, int attribute, int position, bool from_user) override
    {
        applied.emplace_back(attribute, position, from_user);
        return apply_slider_value(attributes.get(attribute), slider, position, from_user, library_entity,
            [this] { return !refuse_user_changes; });
    }
    void LockAttribute(int attribute, bool locked) override { locks.emplace_back(attribute, locked); }
    void SliderChanged(CSlider&) override { ++changes; }
    void SliderRemoving(CSlider& slider) override { removing.push_back(&slider); }
    int SliderOwnerPictureHeight() const override { return picture_height; }
    void RecordSliderAction(const QString& action, const QString& detail) override
    {
        history.push_back(action + " " + detail);
    }
    int EngineResolution() const override { return resolution; }
};

} // namespace tessary::testing
