/*
 * Gives model tests a SheetModel whose surroundings they can inspect, since the notifier, history
 * and timer it is built on belong to the fixture. A prototype goes to the sheet as a raw pointer
 * and is then kept in a vector of the fixture, so it lives as long as the test. The sliders that
 * entity() makes are what relate() attaches, x before y. The prototypes' clone() methods rebuild
 * through their constructors and then copy over what the constructors do not take.
 */
#pragma once
// Models built in code: library-like entities with numeric attributes and
// relations with a formula, on a SheetModel with a recording notifier and
// history.

#include "model/history_sink.h"
#include "platform/log.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessary::testing {

// add_line does not look at the recording flag, so a line sent while it is false still lands in
// lines and a test can notice it.
class RecordingHistory final : public HistorySink {
public:
    bool is_recording() const override { return recording; }
    void add_line(const QString& line) override { lines.push_back(line); }
    bool recording = true;
    std::vector<QString> lines;
};

// Never fires by itself. Set can_start to false before the model starts the timer to play a timer
// that fails: start() then returns false and running stays false, yet period still holds the value
// asked for.
class RecordingTimer final : public RunTimer {
public:
    bool start(int period_ms) override
    {
        period = period_ms;
        running = can_start;
        return can_start;
    }
    void stop() override { running = false; }
    bool can_start = true;
    bool running = false;
    int period = 0;
};

// An entity read from a library: picture kind 1, attribute 0 numeric.
class TestEntity final : public Prototype {
public:
    explicit TestEntity(const QString& name, int attribute0_type = attribute_numeric)
        : Prototype(nullptr)
    {
        name_ = name;
        picture_kind_ = 1;
        auto a0 = std::make_unique<Attribute>(attribute0_type, QStringLiteral("kind"));
        // The id equals the position in the list; add() keeps this up.
        a0->id = 0;
        attributes_.append(std::move(a0));
    }
    Attribute& add(const QString& name, double minimum, double maximum, double start = 0, bool real = true)
    {
        auto a = std::make_unique<Attribute>(attribute_numeric, name);
        a->minimum = minimum;
        a->maximum = maximum;
        a->start = start;
        a->real_valued = real ? 1 : 0;
        // Taken before the append, so it is the index the new attribute will get. The constructor
        // has already filled index 0, so the first add() gives id 1.
        a->id = attributes_.count();
        return attributes_.append(std::move(a));
    }
    std::unique_ptr<Prototype> clone() override
    {
        auto clone = std::make_unique<TestEntity>(name_);
        // Replaces the attribute 0 that the constructor has just made, so a type other than
        // attribute_numeric is not lost in the clone.
        clone->attributes_ = attributes_.clone();
        clone->picture_kind_ = picture_kind_;
        clone->state_pictures_ = state_pictures_;
        clone->source_file_ = source_file_;
        clone->width_ = width_;
        clone->height_ = height_;
        return clone;
    }
};

// A relation with a fixed formula and members given as (type, name, role).
class TestRelation final : public Prototype {
public:
    // The name is a bare pointer that clone() reads again later, so it must outlive the relation;
    // string literals do.
    struct MemberRole {
        int type;
        const char* name;
        int role;
    };
    TestRelation(const QString& name, const QString& formula, std::vector<MemberRole> members, int constant_scale = 0)
        : Prototype(nullptr)
        , formula_(formula)
        , members_(std::move(members))
        , constant_scale_(constant_scale)
    {
        name_ = name;
        for (const MemberRole& m : members_) {
            auto a = std::make_unique<Attribute>(m.type, QString::fromUtf8(m.name));
            a->member_role = m.role;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override
    {
        // The constructor rebuilds the attributes from the member list; free_result_ is no
        // constructor argument and has to be copied afterwards.
        auto clone = std::make_unique<TestRelation>(name_, formula_, members_, constant_scale_);
        clone->free_result_ = free_result_;
        return clone;
    }
    QString get_formula() override { return formula_; }
    QString get_activation_condition() override { return activation_; }
    void set_activation_condition(const QString& t) override { activation_ = t; }
    QString get_deactivation_condition() override { return deactivation_; }
    void set_deactivation_condition(const QString& t) override { deactivation_ = t; }
    int has_activation_condition() override { return has_condition_; }
    void set_has_activation_condition(int on) override { has_condition_ = on; }
    void toggle_inverted() override { inverted_ = inverted_ != 0 ? 0 : 1; }
    int is_inverted() override { return inverted_; }
    int get_constant_scale() override { return constant_scale_; }
    int has_free_result() override { return free_result_; }
    void set_free_result(int on) override { free_result_ = on; }

private:
    QString formula_;
    std::vector<MemberRole> members_;
    int constant_scale_;
    QString activation_;
    QString deactivation_;
    int has_condition_ = 0;
    int inverted_ = 0;
    int free_result_ = 0;
};

// The formula is written in x, y and a, which become attributes 0, 1 and 2 in that order.
inline std::unique_ptr<TestRelation> semi_quantitative(const QString& formula, int constant_scale = 0)
{
    return std::make_unique<TestRelation>(QStringLiteral("semi"), formula,
        std::vector<TestRelation::MemberRole>{
            {attribute_numeric, "x", 1}, {attribute_numeric, "y", 0}, {attribute_numeric, "a", 2}},
        constant_scale);
}

// Searches from the oldest line to the newest for text as a case-sensitive part of a line; an
// empty ring gives false.
inline bool traced(const char* text)
{
    const LogRing& ring = log_ring();
    for (int i = 0; i < ring.count(); ++i) {
        if (ring.line_from_oldest(i).text.contains(QString::fromUtf8(text))) {
            return true;
        }
    }
    return false;
}

class ModelTest : public ::testing::Test {
protected:
    ModelTest()
        : sheet(notifier, &history, &timer)
    {
    }

    // An object with numeric attributes (one per range), a slider for each.
    SheetObject& entity(std::vector<std::array<double, 3>> ranges, bool real = true)
    {
        auto prototype = std::make_unique<TestEntity>(QStringLiteral("thing"));
        for (size_t i = 0; i < ranges.size(); ++i) {
            // Range i becomes "p" with i + 1. With ranges {{0, 10, 5}}, p1 is attribute 1, runs
            // from 0 to 10 and starts at 5; attribute 0 stays "kind" and gets no slider.
            prototype->add(QStringLiteral("p%1").arg(i + 1), ranges[i][0], ranges[i][1], ranges[i][2], real);
        }
        SheetObject& o = sheet.add_object(prototype.get());
        for (size_t i = 0; i < ranges.size(); ++i) {
            o.add_slider(static_cast<int>(i) + 1);
        }
        prototypes.push_back(std::move(prototype));
        return o;
    }

    // The attribute must already have a slider, because the lookup result is dereferenced
    // unchecked. For entity() the numbers start at 1.
    static Slider& slider(SheetObject& o, int attribute) { return *o.sliders().find_by_attribute(attribute); }
    static Attribute& attr(SheetObject& o, int attribute) { return *slider(o, attribute).attribute(); }

    // A relation "formula" from x to y (constant from its control).
    SheetRelation& relate(const QString& formula, Slider& x, Slider& y)
    {
        SheetRelation& r = relation(semi_quantitative(formula));
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. A refused
        // member fails the test but the body runs on.
        EXPECT_EQ(sheet.attach(r, {&x}), AttachOutcome::Attached);
        EXPECT_EQ(sheet.attach(r, {&y}), AttachOutcome::Attached);
        return r;
    }

    SheetRelation& relation(std::unique_ptr<Prototype> prototype)
    {
        SheetRelation& r = sheet.add_relation(prototype.get());
        // Moving the owner leaves the prototype at its address, so the pointer given to the sheet
        // stays good, also when the vector grows.
        prototypes.push_back(std::move(prototype));
        return r;
    }

    RecordingNotifier notifier;
    RecordingHistory history;
    RecordingTimer timer;
    std::vector<std::unique_ptr<Prototype>> prototypes;
    // Keep this last: it is built from the members above and must be destroyed before them.
    SheetModel sheet;
};

} // namespace tessary::testing
