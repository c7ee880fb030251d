/*
 * Checks how a slider and the attribute it shows keep each other in step: placing, dragging,
 * clamping, locking, zooming, and the list that holds the sliders. Each test works against a fake
 * owner, which hands out attributes by index and records what the slider asks of it, so the
 * expectations read both the slider's state and the owner's records. Building a slider already
 * places it and writes to the attribute, so tests set the attribute up before construction and
 * clear the records afterwards where only later calls count. The last tests need no slider and
 * cover typed probabilities directly on an attribute.
 */
#include "fake_slider_owner.h"
#include "model/slider_list.h"
#include "model/slider_mapping.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessary {
namespace {

using testing::FakeSliderOwner;

// Compares whole lines, not parts of them, walking the ring from its oldest entry to its newest.
bool log_contains(const QString& line)
{
    const LogRing& ring = log_ring();
    for (int i = 0; i < ring.count(); ++i) {
        if (ring.line_from_oldest(i).text == line) {
            return true;
        }
    }
    return false;
}

// Keeps the zones in the order they arrive, so a test can tell one message from several and from
// none.
class ZoneRecorder : public SliderWatcher {
public:
    void on_slider_zone(Slider&, int zone) override { zones.push_back(zone); }
    std::vector<int> zones;
};

// One owner with a numeric, a discrete and an EVENTUAL attribute.
class SliderTest : public ::testing::Test {
protected:
    // The order of these calls fixes the indexes used throughout: 0 is Level, 1 is Colour with
    // value indexes 0 to 3, and 2 is Dice, the eventual one.
    SliderTest()
    {
        owner.add(attribute_numeric, QStringLiteral("Level"), 0, 100, 50);
        owner.add_discrete(QStringLiteral("Colour"), {"red", "green", "blue", "white"});
        owner.add_discrete(QStringLiteral("Dice"), {"one", "two", "three"}, true);
        init_log();
    }

    FakeSliderOwner owner;
};

TEST_F(SliderTest, NumericSliderIsPlacedFromItsStartValue)
{
    Slider slider(owner, 0);
    EXPECT_EQ(slider.position(), 35);
    EXPECT_EQ(owner.attributes.get(0)->value, 50);
    // back() on an empty vector is undefined, so the test has to stop here if nothing was applied.
    ASSERT_FALSE(owner.applied.empty());
    // The three parts are the attribute index, the position, and whether the user made the change;
    // placing a slider at its start is not a user change.
    EXPECT_EQ(owner.applied.back(), std::make_tuple(0, 35, false));
    EXPECT_EQ(owner.history.front(), text("History", "Choose Attribute") + " Level : Barrel");
}

TEST_F(SliderTest, StartOutsideTheRangeIsClampedFirst)
{
    // The start is read when a slider is built, so each new slider sees the value set just before
    // it. 150 is cut to 100 and lands on 70, the top; -20 is raised to 0 and lands on 1, the
    // lowest position of a numeric slider.
    owner.attributes.get(0)->start = 150;
    Slider high(owner, 0);
    EXPECT_EQ(high.position(), 70);
    EXPECT_EQ(owner.attributes.get(0)->value, 100);
    owner.attributes.get(0)->start = -20;
    Slider low(owner, 0);
    EXPECT_EQ(low.position(), 1);
    EXPECT_EQ(owner.attributes.get(0)->value, 0);
}

TEST_F(SliderTest, ZoneMessagesFollowThePosition)
{
    owner.resolution = 70; // one engine step per position
    Slider slider(owner, 0);
    ZoneRecorder watcher;
    slider.add_watcher(&watcher);
    // The steps sit on both sides of each border: positions 1 to 22 are zone 1, 23 to 45 zone 2,
    // 46 to 68 zone 3. From 69 on no message is sent, and 0 still reports zone 1.
    const std::pair<int, std::vector<int>> cases[]
        = {{0, {1}}, {1, {1}}, {22, {1}}, {23, {2}}, {45, {2}}, {46, {3}}, {68, {3}}, {69, {}}, {70, {}}, {500, {}}};
    for (const auto& [steps, zones] : cases) {
        watcher.zones.clear();
        slider.set_slider_pos(steps, false);
        EXPECT_EQ(watcher.zones, zones) << "steps " << steps;
    }
    slider.remove_watcher(&watcher);
    watcher.zones.clear();
    slider.set_slider_pos(10, false);
    EXPECT_TRUE(watcher.zones.empty());
}

TEST_F(SliderTest, EngineStepsAreScaledByTheResolution)
{
    Slider slider(owner, 0);
    ZoneRecorder watcher;
    slider.add_watcher(&watcher);
    slider.set_slider_pos(60, false);
    EXPECT_EQ(slider.position(), 35);
    EXPECT_EQ(watcher.zones, std::vector<int>{2});
    // The expected numbers fit 120 steps spread over 70 positions with the fraction dropped: 60 *
    // 70 / 120 is 35, and 119 * 70 / 120 is 69.4, so 69.
    slider.set_slider_pos(119, false);
    EXPECT_EQ(slider.position(), 69);
    owner.resolution = 0; // never divides by zero
    slider.set_slider_pos(60, false);
    EXPECT_EQ(slider.position(), 35);
}

TEST_F(SliderTest, RefusedUserChangeGoesBackWithoutAskingAgain)
{
    Slider slider(owner, 0);
    slider.set_slider_pos(60, false);
    ASSERT_EQ(slider.position(), 35);
    owner.refuse_user_changes = true;
    // Placing the slider and the first move were recorded too; clearing them leaves just the calls
    // caused by the refused change.
    owner.applied.clear();
    slider.set_slider_pos(100, true);
    EXPECT_EQ(slider.position(), 35);
    ASSERT_EQ(owner.applied.size(), 2U);
    // The user's 100 steps become position 58 and are offered to the owner as a user change. After
    // the refusal the slider returns to 35 with the flag off, so the way back is not put to the
    // owner as a second user change.
    EXPECT_EQ(owner.applied[0], std::make_tuple(0, 58, true));
    EXPECT_EQ(owner.applied[1], std::make_tuple(0, 35, false));
    EXPECT_TRUE(log_contains("G_UpdateSliders RETURN FALSE"));
}

// Two fields follow different rules. The int_value is written whenever the library flag is set,
// whatever the role or dragging; the value also needs a drag in progress and a role of None,
// FirstFurtherVariable or LastFurtherVariable. A further variable between those two, such as
// number 10, leaves the value alone.
TEST_F(SliderTest, ValueChangesOnlyWhileDraggingAndForConstantsOrFreeSliders)
{
    struct Case {
        MemberRole role;
        bool dragging;
        bool library;
        bool value_changes;
    };
    const Case cases[] = {{MemberRole::None, true, true, true}, {MemberRole::FirstFurtherVariable, true, true, true},
        {MemberRole::LastFurtherVariable, true, true, true}, {MemberRole::Output, true, true, false},
        {MemberRole::Input, true, true, false}, {further_variable(10), true, true, false},
        {MemberRole::None, false, true, false}, {MemberRole::None, true, false, false}};
    for (const Case& c : cases) {
        FakeSliderOwner o;
        o.add(attribute_numeric, QStringLiteral("Level"), 0, 100, 0);
        o.library_entity = c.library;
        Slider slider(o, 0);
        slider.set_member_role(c.role);
        if (c.dragging) {
            slider.begin_drag(0);
        }
        Attribute& a = *o.attributes.get(0);
        // -1 lies outside the range 0 to 100, so finding it afterwards proves the field was not
        // written. It is set after the slider is built because building one writes the value
        // itself.
        a.value = -1;
        a.int_value = -1;
        apply_position_to_attribute(a, slider, 69, c.library);
        EXPECT_EQ(a.value, c.value_changes ? 100 : -1) << "role " << role_number(c.role) << " dragging " << c.dragging;
        EXPECT_EQ(a.int_value, c.library ? 100 : -1) << "role " << role_number(c.role);
    }
}

TEST_F(SliderTest, EmptyRangeStaysAtPositionOneWithTheMinimum)
{
    FakeSliderOwner o;
    // Minimum and maximum are equal, so the range has no width to divide by. The start of 9 is
    // clamped to 5 and the position falls back to 1.
    o.add(attribute_numeric, QStringLiteral("Fixed"), 5, 5, 9);
    Slider slider(o, 0);
    EXPECT_EQ(slider.position(), 1);
    EXPECT_EQ(o.attributes.get(0)->value, 5);
}

TEST_F(SliderTest, DiscreteSliderClampsTheValueIndex)
{
    Slider slider(owner, 1);
    EXPECT_EQ(slider.kind(), Slider::Kind::Discrete);
    EXPECT_EQ(slider.position(), 0);
    // Discrete positions are value indexes and are not scaled by the resolution. The last case
    // does not fit in 32 bits: narrowing it before clamping would leave 0 instead of the expected
    // 3.
    const std::pair<long long, int> cases[] = {{2, 2}, {3, 3}, {7, 3}, {-4, 0}, {1LL << 40, 3}};
    for (const auto& [given, index] : cases) {
        slider.set_slider_pos(given, true);
        EXPECT_EQ(slider.position(), index) << given;
        EXPECT_EQ(owner.attributes.get(1)->int_value, index) << given;
    }
}

// An eventual slider adds a row of 20 for each value to a base of 20, so three values give 80. An
// index with no attribute behind it, -1 or 9, gets the plain height of 25.
TEST_F(SliderTest, HeightsByKind)
{
    Slider numeric(owner, 0);
    Slider discrete(owner, 1);
    Slider eventual(owner, 2);
    Slider empty(owner, -1);
    Slider missing(owner, 9);
    EXPECT_EQ(numeric.height(), 25);
    EXPECT_EQ(discrete.height(), 40);
    EXPECT_EQ(eventual.height(), 80);
    EXPECT_EQ(empty.height(), 25);
    EXPECT_EQ(missing.height(), 25);
    EXPECT_EQ(missing.attribute(), nullptr);
    // The slider already exists, so the height has to be worked out from the attribute at each
    // call and not stored at construction.
    owner.attributes.get(2)->maximum = 1000; // never more rows than values a slider can show
    EXPECT_EQ(eventual.height(), 20 + 20 * Attribute::max_value_count);
}

TEST_F(SliderTest, ZoomStepsStopAtTheirLimits)
{
    Slider slider(owner, 0);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i) {
        slider.zoom(-1);
        seen.push_back(slider.scale());
    }
    // Comparing vectors of doubles is exact. Subtracting 0.2 from 0.8 does not give the double
    // nearest to 0.6, so scales reached by repeated subtraction would fail here.
    EXPECT_EQ(seen, (std::vector<double>{0.8, 0.6, 0.4, 0.4, 0.4}));
    // The two calls made at the limit did not count as changes; otherwise the previous scale would
    // be 0.4.
    EXPECT_DOUBLE_EQ(slider.previous_scale(), 0.6);
    seen.clear();
    for (int i = 0; i < 8; ++i) {
        slider.zoom(1);
        seen.push_back(slider.scale());
    }
    EXPECT_EQ(seen, (std::vector<double>{0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.6, 1.6}));
}

TEST_F(SliderTest, OnlyNumericSlidersLock)
{
    Slider numeric(owner, 0);
    Slider discrete(owner, 1);
    EXPECT_TRUE(numeric.lock(true));
    EXPECT_TRUE(numeric.is_locked());
    EXPECT_FALSE(numeric.lock(true)) << "already locked";
    EXPECT_FALSE(discrete.lock(true));
    EXPECT_FALSE(discrete.is_locked());
    EXPECT_TRUE(numeric.lock(false));
    // Only real changes reach the owner: neither the repeated lock nor the attempt on the discrete
    // slider is recorded.
    EXPECT_EQ(owner.locks, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
    EXPECT_EQ(owner.history.back(), text("History", "UnLock") + " Level : Barrel");
}

// The slider area of an owner with one numeric slider over the empty one.
class SliderListTest : public SliderTest {
protected:
    SliderListTest()
        : list(owner)
    {
        // Tests use this pointer after further inserts, so the list must not move its sliders in
        // memory when it grows.
        numeric = &list.insert(0);
    }

    SliderList list;
    Slider* numeric = nullptr;
};

TEST_F(SliderListTest, EmptySliderStaysLast)
{
    for (int i = 0; i < 5; ++i) {
        // Inserting accepts an attribute that is already shown, unlike choosing one. Five inserts
        // on top of the first numeric slider and the empty one make 7.
        list.insert(i % 3);
        ASSERT_TRUE(list.get(list.count() - 1)->is_empty()) << "after insert " << i;
    }
    EXPECT_EQ(list.count(), 7);
    EXPECT_FALSE(list.remove(*list.get(list.count() - 1))) << "the empty slider cannot go";
    EXPECT_TRUE(list.remove(*list.get(0)));
    EXPECT_TRUE(list.get(list.count() - 1)->is_empty());
    EXPECT_EQ(list.get(list.count()), nullptr);
}

TEST_F(SliderListTest, AttributeChoice)
{
    // Entry 0 stands for no attribute, so entry n means attribute n - 1: choosing 2 below shows
    // attribute 1, Colour.
    EXPECT_EQ(list.attribute_choices(), (QStringList{text("Tessary", "Nothing"), "Level", "Colour", "Dice"}));
    Slider& empty = *list.get(1);
    EXPECT_EQ(list.choose_attribute(empty, 1), SliderList::ChoiceResult::Unchanged) << "Level is shown already";
    EXPECT_EQ(list.choose_attribute(*numeric, 1), SliderList::ChoiceResult::Unchanged);
    EXPECT_EQ(list.choose_attribute(empty, 9), SliderList::ChoiceResult::Unchanged) << "no such attribute";
    EXPECT_EQ(list.choose_attribute(empty, 0), SliderList::ChoiceResult::Unchanged) << "empty slider stays";
    EXPECT_EQ(list.count(), 2);

    EXPECT_EQ(list.choose_attribute(empty, 2), SliderList::ChoiceResult::Created);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(1)->attribute_index(), 1);
    EXPECT_TRUE(list.get(2)->is_empty());

    // The slider changes its attribute in place, so the same object is now eventual and the list
    // keeps its length.
    EXPECT_EQ(list.choose_attribute(*numeric, 3), SliderList::ChoiceResult::Switched);
    EXPECT_EQ(numeric->kind(), Slider::Kind::Eventual);
    EXPECT_EQ(numeric->height(), 80);

    Slider* colour = list.get(1);
    EXPECT_EQ(list.choose_attribute(*colour, 0), SliderList::ChoiceResult::Removed);
    // The owner is told which slider goes; just the address is compared, as the list has dropped
    // the slider by now.
    EXPECT_EQ(owner.removing, std::vector<const Slider*>{colour});
    EXPECT_EQ(list.count(), 2);
}

TEST_F(SliderListTest, ValueChoiceMovesTheSlider)
{
    Slider& colour = list.insert(1);
    SliderList::choose_value(colour, 2);
    EXPECT_EQ(owner.attributes.get(1)->int_value, 2);
    SliderList::choose_value(colour, 40);
    EXPECT_EQ(owner.attributes.get(1)->int_value, 3);
}

TEST(Probability, EntryAcceptsOnlyNumbersFromZeroToOne)
{
    struct Case {
        const char* typed;
        bool accepted;
        double stored;
    };
    // Spaces around the number are trimmed and an exponent is accepted, but a decimal comma is
    // not. "nan" needs care because each comparison with it is false, so a test for below 0 or
    // above 1 alone would let it through.
    const Case cases[] = {{"0", true, 0}, {"1", true, 1}, {"0.25", true, 0.25}, {" 0.5 ", true, 0.5}, {"1.5", false, 0},
        {"-0.1", false, 0}, {"abc", false, 0}, {"nan", false, 0}, {"inf", false, 0}, {"", false, 0}, {"0,5", false, 0},
        {"1e-1", true, 0.1}};
    for (const Case& c : cases) {
        // A fresh attribute for each case makes the stored 0 of a refused entry mean that nothing
        // was written.
        Attribute a(attribute_discrete, QStringLiteral("Dice"));
        a.eventual = 1;
        a.maximum = 2;
        const ProbabilityEntry expected = c.accepted ? ProbabilityEntry::Taken : ProbabilityEntry::OutOfRange;
        EXPECT_EQ(enter_probability(a, 1, QString::fromUtf8(c.typed)), expected) << c.typed;
        EXPECT_DOUBLE_EQ(a.probability(1), c.stored) << c.typed;
    }
}

TEST(Probability, ValueOutsideTheAttributeIsRefused)
{
    Attribute a(attribute_discrete, QStringLiteral("Dice"));
    a.eventual = 1;
    // The maximum is the highest value index, so 0 to 2 are valid and 3 is the first one outside.
    a.maximum = 2;
    EXPECT_EQ(enter_probability(a, 3, "0.5"), ProbabilityEntry::OutOfRange);
    EXPECT_EQ(enter_probability(a, -1, "0.5"), ProbabilityEntry::OutOfRange);
    EXPECT_EQ(a.probability(3), 0.0);
}

} // namespace
} // namespace tessary
