// Scripted models run by the engine: timed runs, single steps and the
// propagation of a slider moved by hand.

#include "model_fixture.h"

#include "model/modelling_globals.h"
#include "platform/language.h"
#include "run/run_engine.h"

#include <array>
#include <cmath>

namespace tessary::testing {
namespace {

class RunTest : public ModelTest {
protected:
    // Two relations that feed each other. The attach rules refuse the second
    // (the same two objects twice), but a model file can hold it.
    void ring(Slider& a, Slider& b)
    {
        relate(QStringLiteral("y=a*x"), a, b);
        SheetRelation& back = relation(semi_quantitative(QStringLiteral("y=a*x")));
        back.add_member({&b}, true);
        back.add_member({&a}, true);
    }
};

TEST_F(RunTest, FreeInputsSweepTheirRangeStepByStep)
{
    struct Case {
        double minimum, maximum, start;
        bool real;
        // Values at steps 0, 1, 60, 107, 108 and 119 of 120, by hand.
        std::array<double, 6> values;
    };
    const std::vector<Case> cases{
        {0, 100, 0, true, {0, 100.0 / 119, 6000.0 / 119, 10700.0 / 119, 10800.0 / 119, 100}},
        // Offset by the start, clamped at the maximum from step 108 on.
        {0, 100, 10, true, {10, 10 + 100.0 / 119, 10 + 6000.0 / 119, 10 + 10700.0 / 119, 100, 100}},
        {0, 100, 0, false, {0, 0, 50, 89, 90, 100}}, // an integer input takes truncated values
        // Above zero the sweep crosses the width of the range once.
        {10, 20, 10, true, {10, 10 + 10.0 / 119, 10 + 600.0 / 119, 10 + 1070.0 / 119, 10 + 1080.0 / 119, 20}},
        {-50, 50, -50, true,
            {-50, -50 + 100.0 / 119, -50 + 6000.0 / 119, -50 + 10700.0 / 119, -50 + 10800.0 / 119, 50}},
        {-50, 50, 50, true, {50, 50, 50, 50, 50, 50}}, // starting at the maximum stays there
    };
    const std::array<int, 6> steps{0, 1, 60, 107, 108, 119};
    std::vector<SheetObject*> inputs;
    for (const Case& c : cases) {
        SheetObject& o = entity({{c.minimum, c.maximum, c.start}, {-1000, 1000, 0}}, c.real);
        relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
        inputs.push_back(&o);
    }
    size_t checked = 0;
    std::vector<int> first_at_maximum(cases.size(), -1);
    for (int k = 0; k < 120; ++k) {
        sheet.engine().Step();
        ASSERT_EQ(sheet.engine().current_step(), k);
        for (size_t i = 0; i < cases.size(); ++i) {
            const double v = attr(*inputs[i], 1).value;
            if (first_at_maximum[i] < 0 && v == cases[i].maximum) {
                first_at_maximum[i] = k;
            }
            EXPECT_DOUBLE_EQ(attr(*inputs[i], 2).value, v) << "case " << i << " step " << k; // y = 1 * x
        }
        if (checked < steps.size() && steps[checked] == k) {
            for (size_t i = 0; i < cases.size(); ++i) {
                EXPECT_DOUBLE_EQ(attr(*inputs[i], 1).value, cases[i].values[checked]) << "case " << i << " step " << k;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, steps.size());
    EXPECT_EQ(first_at_maximum, (std::vector<int>{119, 108, 119, 119, 119, 0}));
    EXPECT_EQ(slider(*inputs[0], 1).position(), 70);
    EXPECT_EQ(slider(*inputs[3], 1).position(), 70);
    sheet.engine().Step(); // the step after the last one ends the run
    EXPECT_EQ(sheet.engine().current_step(), -1);
}

TEST_F(RunTest, OutputsSumLockedSlidersHoldAndOverflowIsStoredUnclamped)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}, {0, 100, 0}, {0, 100, 0}, {0, 3, 0}});
    attr(o, 1).value = 2;
    attr(o, 2).value = 3;
    attr(o, 4).value = 4;
    for (int i : {1, 2, 4}) {
        slider(o, i).lock(true);
    }
    relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 3));
    relate(QStringLiteral("y=10*a*x"), slider(o, 2), slider(o, 3));
    // A locked output keeps its value.
    attr(o, 5).value = 7;
    slider(o, 5).lock(true);
    relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 5));
    // A locked input keeps its value and its slider stays where it is.
    const int input_position = slider(o, 4).position();
    relate(QStringLiteral("y=a*x"), slider(o, 4), slider(o, 6));

    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 3).value, 2 + 30); // both relations add up, above the maximum 10
    EXPECT_EQ(slider(o, 3).position(), 70);
    EXPECT_DOUBLE_EQ(attr(o, 5).value, 7);
    EXPECT_DOUBLE_EQ(attr(o, 4).value, 4);
    EXPECT_EQ(slider(o, 4).position(), input_position);
    EXPECT_DOUBLE_EQ(attr(o, 6).value, 4); // stored although the maximum is 3
}

TEST_F(RunTest, FormulaResultsAndTheirFailures)
{
    struct Case {
        const char* formula;
        double x;
        bool invert;
        double expected;
    };
    const std::vector<Case> cases{
        {"y=a*x", 4, false, 4}, {"y=a*x", 4, true, -4}, // inverted relation
        {"", 4, false, 1}, // no formula gives 1
        {"y=a/x", 0, false, 0}, // division by zero gives 0
        {"y=x+a*2", 4, false, 6}, // constant a = 1 at the control's first position
    };
    std::vector<SheetObject*> objects;
    for (const Case& c : cases) {
        SheetObject& o = entity({{-10, 10, 0}, {-100, 100, 0}});
        attr(o, 1).value = c.x;
        attr(o, 2).value = 9;
        slider(o, 1).lock(true);
        SheetRelation& r = relate(QString::fromUtf8(c.formula), slider(o, 1), slider(o, 2));
        if (c.invert) {
            r.toggle_inverted();
        }
        objects.push_back(&o);
    }
    sheet.engine().Step();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].formula);
        EXPECT_DOUBLE_EQ(attr(*objects[i], 2).value, cases[i].expected);
    }
    EXPECT_TRUE(traced("GET REULT EXEPTION IN EVALUATE"));
}

TEST_F(RunTest, NotANumberKeepsThePreviousValue)
{
    SheetObject& o = entity({{-10, 10, 0}, {-100, 100, 0}});
    attr(o, 1).value = -4;
    attr(o, 2).value = 5;
    slider(o, 1).lock(true);
    relate(QStringLiteral("y=a*sqrt(x)"), slider(o, 1), slider(o, 2));
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 2).value, 5);
    EXPECT_TRUE(traced("IS NOT A NUMBER"));
}

TEST_F(RunTest, ActivationConditionGatesTheOutput)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 100, 0}});
    slider(o, 1).lock(true);
    attr(o, 1).value = 5;
    attr(o, 2).value = 0;
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    r.set_activation_condition(QStringLiteral(">5"));
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 2).value, 0);
    attr(o, 1).value = 6;
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 2).value, 6);
}

TEST_F(RunTest, MultiplierScalesTheRelationItPointsAt)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}, {0, 1000, 0}});
    attr(o, 1).value = 3;
    attr(o, 2).value = 4;
    slider(o, 1).lock(true);
    slider(o, 2).lock(true);
    SheetRelation& target = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 3));
    SheetRelation& multiplier = relation(semi_quantitative(QStringLiteral("y=a*x")));
    ASSERT_EQ(sheet.attach(multiplier, {&slider(o, 2)}), AttachOutcome::Attached);
    ASSERT_EQ(sheet.attach(multiplier, {nullptr, nullptr, &target}), AttachOutcome::Attached);
    EXPECT_TRUE(multiplier.result_linked());
    ASSERT_EQ(target.outer_relations.size(), 1u);

    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 3).value, 12);

    // Deleting the multiplier leaves no pointer to it behind.
    sheet.relations().remove(&multiplier);
    EXPECT_TRUE(target.outer_relations.empty());
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 3).value, 3);
}

TEST_F(RunTest, RelationsOfOneFormulaKeepTheirOwnInputsWhenOneComputesAnother)
{
    // The first relation's input is the second one's output: gathering its
    // constant and then its input evaluates the second relation, with
    // another constant, on the way.
    SheetObject& o = entity({{0, 10, 0}, {0, 100, 0}, {0, 100, 0}});
    attr(o, 1).value = 4;
    slider(o, 1).lock(true);
    SheetRelation& downstream = relate(QStringLiteral("y=a*x+1"), slider(o, 2), slider(o, 3));
    SheetRelation& upstream = relate(QStringLiteral("y=a*x+1"), slider(o, 1), slider(o, 2));
    ASSERT_NE(downstream.constant_control(), nullptr);
    ASSERT_NE(upstream.constant_control(), nullptr);
    downstream.constant_control()->set_position(2);
    upstream.constant_control()->set_position(3);

    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 2).value, 3 * 4 + 1);
    EXPECT_DOUBLE_EQ(attr(o, 3).value, 2 * 13 + 1);
}

TEST_F(RunTest, SlidersSwitchedToAnotherAttributeAreReadAndWrittenThere)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}, {0, 100, 0}, {0, 100, 0}});
    Slider& input = slider(o, 1);
    Slider& output = slider(o, 3);
    const auto value = [&o](int attribute) -> double& { return o.prototype()->get_attributes().get(attribute)->value; };
    value(1) = 2;
    input.lock(true);
    relate(QStringLiteral("y=a*x"), input, output);
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(value(3), 2);

    // Between steps the input slider turns to the second attribute and the
    // output slider to the fourth (each taking its start value): the next
    // step reads and writes those.
    input.set_attribute(2);
    output.set_attribute(4);
    value(2) = 5;
    value(3) = 0;
    input.lock(true);
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(value(4), 5);
    EXPECT_DOUBLE_EQ(value(3), 0);
}

class TimedRunTest : public ModelTest {
protected:
    TimedRunTest()
        : input(entity({{0, 100, 10}, {0, 1000, 0}}))
    {
        relate(QStringLiteral("y=a*x"), slider(input, 1), slider(input, 2));
        EXPECT_TRUE(sheet.engine().set_resolution(5));
    }
    double x() { return attr(input, 1).value; }
    SheetObject& input;
};

TEST_F(TimedRunTest, PlayPauseStopAndTheirHistory)
{
    attr(input, 1).value = 77;
    ASSERT_EQ(sheet.engine().play(), RunEngine::PlayOutcome::Started);
    EXPECT_DOUBLE_EQ(x(), 10); // back to the start value
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.period, 100);
    sheet.engine().tick();
    sheet.engine().tick();
    EXPECT_EQ(sheet.engine().current_step(), 1);
    const double at_step_1 = x();

    sheet.engine().pause();
    sheet.engine().tick();
    EXPECT_EQ(sheet.engine().current_step(), 1);
    sheet.engine().play(); // continues without resetting
    EXPECT_DOUBLE_EQ(x(), at_step_1);
    sheet.engine().tick();
    EXPECT_EQ(sheet.engine().current_step(), 2);
    EXPECT_DOUBLE_EQ(x(), 10 + 100 * 2 / 4.0);

    sheet.engine().stop();
    EXPECT_DOUBLE_EQ(x(), 10);
    EXPECT_EQ(sheet.engine().current_step(), -1);
    EXPECT_FALSE(timer.running);

    std::vector<QString> keys;
    for (const char* key : {"Run Model", "Pause", "Run Model", "Stop Model"}) {
        keys.push_back(text(QStringLiteral("History"), QString::fromUtf8(key)));
    }
    std::vector<QString> run_lines;
    for (const QString& line : history.lines) {
        if (std::find(keys.begin(), keys.end(), line) != keys.end()) {
            run_lines.push_back(line);
        }
    }
    EXPECT_EQ(run_lines, keys);
}

TEST_F(TimedRunTest, RunEndsAfterTheLastStepUnlessRepeating)
{
    sheet.engine().play();
    for (int k = 0; k < 5; ++k) {
        sheet.engine().tick();
    }
    EXPECT_EQ(sheet.engine().current_step(), 4);
    sheet.engine().tick();
    EXPECT_EQ(sheet.engine().current_step(), -1);
    EXPECT_FALSE(timer.running);

    sheet.engine().loop_on();
    sheet.engine().play();
    for (int k = 0; k < 5; ++k) {
        sheet.engine().tick();
    }
    const double last = x();
    sheet.engine().tick(); // wraps to 0 and computes nothing
    EXPECT_EQ(sheet.engine().current_step(), 0);
    EXPECT_DOUBLE_EQ(x(), last);
    sheet.engine().tick();
    EXPECT_EQ(sheet.engine().current_step(), 1);
    EXPECT_TRUE(timer.running);

    // Step does not repeat: at the end it stops.
    for (int k = 0; k < 3; ++k) {
        sheet.engine().Step();
    }
    EXPECT_EQ(sheet.engine().current_step(), 4);
    sheet.engine().Step();
    EXPECT_EQ(sheet.engine().current_step(), -1);
}

TEST_F(TimedRunTest, StepWhileIdleComputesStepZero)
{
    attr(input, 1).value = 55;
    sheet.engine().Step();
    EXPECT_EQ(sheet.engine().current_step(), 0);
    EXPECT_DOUBLE_EQ(x(), 10);
    EXPECT_DOUBLE_EQ(attr(input, 2).value, 10);
    EXPECT_FALSE(timer.running);
}

TEST_F(TimedRunTest, MissingTimerIsReported)
{
    timer.can_start = false;
    EXPECT_EQ(sheet.engine().play(), RunEngine::PlayOutcome::TimerRefused);
    EXPECT_FALSE(sheet.engine().timer_running());
    EXPECT_TRUE(notifier.messages.empty()); // the window says it
}

TEST_F(RunTest, PlayNeedsAComputingRelation)
{
    SheetObject& o = entity({{0, 10, 0}});
    (void)o;
    relation(std::make_unique<TestRelation>(QStringLiteral("link"), QString(),
        std::vector<TestRelation::MemberRole>{{attribute_object, "Generic-ContLine", -1}}));
    EXPECT_EQ(sheet.engine().play(), RunEngine::PlayOutcome::NoComputingRelation);
    EXPECT_TRUE(notifier.messages.empty()); // the window says it
    EXPECT_FALSE(timer.running);
}

TEST_F(RunTest, RingOfTwoRelationsStopsTheRun)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}});
    ring(slider(o, 1), slider(o, 2));
    int loops = 0;
    sheet.engine().set_loop_found([&] { ++loops; });
    ASSERT_EQ(sheet.engine().play(), RunEngine::PlayOutcome::Started);
    sheet.engine().tick();
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(sheet.engine().loop_found());
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(sheet.engine().current_step(), -1);
}

TEST_F(RunTest, DraggedSliderPropagatesThroughAChain)
{
    SheetObject& o = entity({{0, 100, 0}, {0, 100, 0}, {0, 100, 0}, {0, 100, 0}});
    relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    relate(QStringLiteral("y=2*a*x"), slider(o, 2), slider(o, 3));
    relate(QStringLiteral("y=a*x+1"), slider(o, 3), slider(o, 4));

    Slider& dragged = slider(o, 1);
    dragged.begin_drag(0);
    dragged.move_to_position(20, true);
    dragged.end_drag();
    const double x = 2000.0 / 69; // position 20 of 0..100
    EXPECT_DOUBLE_EQ(attr(o, 2).value, x);
    EXPECT_DOUBLE_EQ(attr(o, 3).value, 2 * x);
    EXPECT_DOUBLE_EQ(attr(o, 4).value, 2 * x + 1);
    EXPECT_GT(slider(o, 4).position(), slider(o, 2).position());
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(RunTest, PropagationInARingIsOnlyTraced)
{
    SheetObject& o = entity({{0, 100, 0}, {0, 100, 0}});
    ring(slider(o, 1), slider(o, 2));
    Slider& dragged = slider(o, 1);
    dragged.begin_drag(0);
    dragged.move_to_position(30, true);
    EXPECT_TRUE(traced("AND WE HAVE INFINITIVE LOOP"));
    EXPECT_TRUE(notifier.messages.empty());
}

TEST(EngineMath, ResolutionAndConversionsGuardZero)
{
    RecordingNotifier notifier;
    SheetModel sheet(notifier);
    for (const auto& [r, accepted] :
        std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {10000, true}, {10001, false}, {-5, false}}) {
        EXPECT_EQ(sheet.engine().set_resolution(r), accepted) << r;
    }
    EXPECT_DOUBLE_EQ(engine_math::sweep_value(3, 0, 10, 0, 2), 10); // clamped beyond the run
    EXPECT_DOUBLE_EQ(engine_math::sweep_value(3, 10, 20, 10, 1), 20); // a resolution below 2 divides by 1
    EXPECT_DOUBLE_EQ(engine_math::sweep_value(0, 5, 5, 5, 120), 5); // an empty range
}

// An accumulating attribute starts every step with a run value of 0, which
// keeps it out of the sweep; objects placed or removed between steps are
// seen at the next one.
TEST_F(RunTest, AccumulatingAttributesStartEveryStepAfresh)
{
    SheetObject& first = entity({{0, 100, 10}});
    attr(first, 1).run_reset = 1;
    sheet.engine().Step();
    SheetObject& placed = entity({{0, 100, 10}});
    attr(placed, 1).run_reset = 1;
    SheetObject& plain = entity({{0, 100, 10}});
    for (SheetObject* o : {&first, &placed, &plain}) {
        attr(*o, 1).run_value = 1.0;
    }
    sheet.engine().Step();
    EXPECT_EQ(attr(first, 1).run_value, 0);
    EXPECT_EQ(attr(placed, 1).run_value, 0);
    EXPECT_EQ(attr(plain, 1).run_value, 1.0);

    // The engine must let go of a removed object's attributes (the
    // sanitizer run catches a write to them).
    sheet.objects().remove(&placed);
    attr(first, 1).run_value = 1.0;
    sheet.engine().Step();
    EXPECT_EQ(attr(first, 1).run_value, 0);
}

} // namespace
} // namespace tessary::testing
