// The run driver behind "tessary-cli run": play without a timer, one row per
// computed step, and the rows written as comma-separated values.

#include "model_fixture.h"

#include "platform/language.h"
#include "run/run_csv.h"
#include "run/run_rows.h"

#include <cmath>

namespace tessary::testing {
namespace {

// Checks run_rows and the CSV helpers against sheets small enough to work out by hand. Most run
// tests build one relation with sweep_model, play it through collect, and compare the rows and the
// RunRowsOutcome with the state the engine is left in. collect takes its columns from run_columns
// on the sheet it plays, so row.values follow the order of the sliders. The CSV test at the end
// needs no sheet and feeds fixed fields and numbers to the formatting functions.
class RunRowsTest : public ModelTest {
protected:
    RunRowsTest()
        : sheet_without_timer(notifier)
    {
    }

    // x sweeps 0..100 and y = a*x with the constant at its first value (1).
    SheetObject& sweep_model(SheetModel& on)
    {
        auto prototype = std::make_unique<TestEntity>(QStringLiteral("tank"));
        prototype->add(QStringLiteral("inflow"), 0, 100, 0);
        // The range is far wider than the results, which stay within 0..100 while the constant is
        // 1, so no value of y comes near a bound.
        prototype->add(QStringLiteral("level"), -1000, 1000, 0);
        SheetObject& o = on.add_object(prototype.get());
        o.add_slider(1);
        o.add_slider(2);
        // The object keeps using the raw pointer it was given, so the prototype has to live on in
        // the fixture. Moving the unique_ptr does not move the entity itself.
        prototypes.push_back(std::move(prototype));
        auto relation_prototype = semi_quantitative(QStringLiteral("y=a*x"));
        SheetRelation& r = on.add_relation(relation_prototype.get());
        // This must stay the last push: the loop test takes prototypes.back() as the prototype for
        // its second relation.
        prototypes.push_back(std::move(relation_prototype));
        // The order decides the roles: inflow, attached first, is the x that sweeps, and level
        // becomes the y. These are EXPECT checks because ASSERT needs a function that returns
        // void.
        EXPECT_EQ(on.attach(r, {&slider(o, 1)}), AttachOutcome::Attached);
        EXPECT_EQ(on.attach(r, {&slider(o, 2)}), AttachOutcome::Attached);
        return o;
    }

    std::vector<RunRow> collect(SheetModel& on, int steps, RunRowsOutcome* outcome = nullptr)
    {
        std::vector<RunRow> rows;
        // The row is only lent to the callback by reference, so a copy is kept.
        const RunRowsOutcome result
            = run_rows(on, run_columns(on), steps, [&](const RunRow& row) { rows.push_back(row); });
        if (outcome != nullptr)
            *outcome = result;
        // Each test that goes through collect also checks the reported count, including a run that
        // gives no rows, where both sides are 0.
        EXPECT_EQ(result.rows, static_cast<int>(rows.size()));
        return rows;
    }

    SheetModel sheet_without_timer;
};

TEST_F(RunRowsTest, OneRowPerStepWithTheValuesTheEngineComputed)
{
    sweep_model(sheet_without_timer);
    RunRowsOutcome outcome;
    const std::vector<RunRow> rows = collect(sheet_without_timer, 120, &outcome);
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.stopped_early);
    ASSERT_EQ(rows.size(), 120u);
    for (int k = 0; k < 120; ++k) {
        const RunRow& row = rows[static_cast<size_t>(k)];
        EXPECT_EQ(row.step, k);
        ASSERT_EQ(row.values.size(), 2u);
        // 120 steps leave 119 gaps, hence the divisor: step 0 gives 0, step 7 about 5.88 and step
        // 119 exactly 100.
        EXPECT_DOUBLE_EQ(row.values[0], 100.0 * k / 119.0) << "step " << k;
        EXPECT_DOUBLE_EQ(row.values[1], row.values[0]) << "step " << k;
    }
    // The run is over; the attributes keep the last step.
    EXPECT_FALSE(sheet_without_timer.engine().timer_running());
    // With no run under way the step is -1, which cannot be mistaken for step 0.
    EXPECT_EQ(sheet_without_timer.engine().current_step(), -1);
    EXPECT_DOUBLE_EQ(sheet_without_timer.objects().get(0)->prototype()->get_attributes().get(2)->value, 100.0);
}

TEST_F(RunRowsTest, StepCountsBelowAndBeyondTheResolution)
{
    struct Case {
        int resolution;
        int steps;
        std::vector<int> expected_steps; // empty: 0, 1, 2 ... steps - 1
    };
    std::vector<int> wrapped;
    for (int i = 0; i < 10; ++i)
        wrapped.push_back(i);
    // The tick that starts the run over computes nothing: step 0 comes once.
    for (int i = 1; i < 10; ++i)
        wrapped.push_back(i);
    // The third pass: 10 rows and then 9 make 19, and these two bring the list to the 21 the last
    // case asks for.
    wrapped.push_back(1);
    wrapped.push_back(2);
    // In turn: a single row, one short of a full pass, exactly one pass, and two restarts. The
    // steps count rows, so a tick that computes nothing does not use one up.
    const std::vector<Case> cases{
        {120, 1, {}},
        {120, 119, {}},
        {10, 10, {}},
        {10, 21, wrapped},
    };
    for (const Case& c : cases) {
        // A new notifier and model for each case keep the resolution, the step and any messages of
        // one case out of the next.
        RecordingNotifier quiet;
        SheetModel model(quiet);
        sweep_model(model);
        ASSERT_TRUE(model.engine().set_resolution(c.resolution));
        const std::vector<RunRow> rows = collect(model, c.steps);
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.steps)) << c.resolution << "/" << c.steps;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int expected = c.expected_steps.empty() ? static_cast<int>(i) : c.expected_steps[i];
            EXPECT_EQ(rows[i].step, expected) << c.resolution << "/" << c.steps << " row " << i;
        }
        // The repeat option is left as it was found.
        EXPECT_FALSE(model.engine().repeat());
        EXPECT_FALSE(model.engine().timer_running());
        EXPECT_TRUE(quiet.messages.empty());
    }
}

TEST_F(RunRowsTest, ALoopEndsTheRowsAfterTheStepThatFoundIt)
{
    SheetObject& a = sweep_model(sheet_without_timer);
    // A second relation from level back to inflow (a model file can hold it).
    SheetRelation& back = sheet_without_timer.add_relation(prototypes.back().get());
    // Members go in directly here, not through the sheet's attach, which may refuse a target. With
    // level first and inflow second, the chain runs from inflow to level and back to inflow.
    back.add_member({&slider(a, 2)}, true);
    back.add_member({&slider(a, 1)}, true);
    RunRowsOutcome outcome;
    const std::vector<RunRow> rows = collect(sheet_without_timer, 120, &outcome);
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.stopped_early);
    // The row of the step that met the loop is still handed over, so the result is one row and not
    // none.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].step, 0);
    EXPECT_TRUE(outcome.loop);
}

TEST_F(RunRowsTest, NothingRunsWithoutAComputingRelation)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}});
    (void)o;
    EXPECT_FALSE(sheet_has_computing_relation(sheet));
    RecordingNotifier quiet;
    SheetModel model(quiet);
    auto prototype = std::make_unique<TestEntity>(QStringLiteral("lonely"));
    prototype->add(QStringLiteral("p"), 0, 1, 0);
    model.add_object(prototype.get()).add_slider(1);
    RunRowsOutcome outcome;
    EXPECT_TRUE(collect(model, 120, &outcome).empty());
    // started is false here, while the loop test has it true with stopped_early set; that tells a
    // run that never began from one cut short. The reason comes back in play, and the notifier
    // stays silent.
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(outcome.play, RunEngine::PlayOutcome::NoComputingRelation);
    EXPECT_TRUE(quiet.messages.empty());
}

TEST_F(RunRowsTest, TheSheetsOwnGraphUpdateStillRunsAndIsGivenBack)
{
    sweep_model(sheet_without_timer);
    int updates = 0;
    sheet_without_timer.engine().set_graph_update([&] { ++updates; });
    int rows_seen = 0;
    run_rows(sheet_without_timer, run_columns(sheet_without_timer), 30, [&](const RunRow&) {
        // The graph windows were fed before the row is handed over.
        EXPECT_EQ(updates, rows_seen + 1);
        ++rows_seen;
    });
    EXPECT_EQ(rows_seen, 30);
    // A step taken outside run_rows must reach the sheet's own callback again, taking the count
    // from 30 to 31.
    sheet_without_timer.engine().Step();
    EXPECT_EQ(updates, 31);
}

TEST_F(RunRowsTest, ColumnsNameObjectAndAttributeAndTellTwinsApart)
{
    auto tank = std::make_unique<TestEntity>(QStringLiteral("tank"));
    tank->add(QStringLiteral("level"), 0, 1);
    tank->add(QStringLiteral("flow, in"), 0, 1);
    auto pump = std::make_unique<TestEntity>(QStringLiteral("pump"));
    pump->add(QStringLiteral("speed"), 0, 1);
    SheetObject& first = sheet.add_object(tank.get());
    // Attribute 2 is added before attribute 1 on purpose: the columns must follow the sliders, not
    // the attribute numbers.
    first.add_slider(2);
    first.add_slider(1);
    sheet.add_object(pump.get()).add_slider(1);
    sheet.add_object(tank.get()).add_slider(1);
    // An object without sliders gives no column.
    sheet.add_object(tank.get());
    // Only now may the pointers move, since tank and pump are null afterwards and tank.get() was
    // needed until the line above.
    prototypes.push_back(std::move(tank));
    prototypes.push_back(std::move(pump));

    const std::vector<RunColumn> columns = run_columns(sheet);
    std::vector<QString> headers;
    for (const RunColumn& c : columns)
        headers.push_back(c.header);
    // Only names that occur more than once get a number, so pump stays bare.
    const std::vector<QString> expected{QStringLiteral("tank#1:flow, in"), QStringLiteral("tank#1:level"),
        QStringLiteral("pump:speed"), QStringLiteral("tank#2:level")};
    EXPECT_EQ(headers, expected);
    // Just the header that contains a comma is quoted.
    EXPECT_EQ(
        csv_header_line(columns), QStringLiteral("step,\"tank#1:flow, in\",tank#1:level,pump:speed,tank#2:level"));
}

TEST(RunCsv, FieldsAndNumbers)
{
    // A comma, a quote or a line break brings quotes around the field, and a quote inside it is
    // doubled. Plain and empty texts pass unchanged.
    const std::vector<std::pair<QString, QString>> fields{
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : fields)
        EXPECT_EQ(csv_field(in), out) << in.toStdString();

    // Numbers carry up to ten significant digits without trailing zeros. That hides the rounding
    // noise of 0.1 + 0.2, and 1234567890123, with thirteen digits, switches to an exponent.
    const std::vector<std::pair<double, QString>> numbers{
        {0, QStringLiteral("0")},
        {100.0 * 7 / 119.0, QStringLiteral("5.882352941")},
        {-0.5, QStringLiteral("-0.5")},
        {0.1 + 0.2, QStringLiteral("0.3")},
        {1234567890123.0, QStringLiteral("1.23456789e+12")},
        {2.5e-7, QStringLiteral("2.5e-07")},
    };
    for (const auto& [in, out] : numbers)
        EXPECT_EQ(csv_number(in), out) << in;
    EXPECT_EQ(csv_row_line({7, {1.5, -2}}), QStringLiteral("7,1.5,-2"));
}

} // namespace
} // namespace tessary::testing
