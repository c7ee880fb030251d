// Sweeps of one quantity on models saved with the real writer and read
// back, with every run's values worked out by hand.

#include "model_file_fixture.h"

#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "run/run_csv.h"
#include "run/sweep.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace tessary::testing {
namespace {

// Steps in one run, numbered 0 to 119, so the formulas below divide by 119. The test checks the
// engine's own resolution against this before using it.
constexpr int resolution = 120;

// One row of the parameterised suite. SweepTest takes SweepCase as its parameter type and so has
// to come after it, which is why build names the class with an elaborated "class SweepTest&".
struct SweepCase {
    // Becomes the suffix of the test's name, so it must be unique among the rows and hold only
    // characters googletest accepts there.
    const char* name;
    // Builds the model on the sheet to be saved.
    std::function<void(class SweepTest&, SheetModel&)> build;
    // Text handed to find_sweep_target: an object's quantity such as cart:push, or a relation's
    // constant such as Αναλογία_:constant.
    QString target;
    std::vector<double> values;
    // Must equal a run column's header exactly; the test stops unless one column matches.
    QString watched;
    // The watched value at step k of the run with value v.
    std::function<double(double v, int k)> expected;
};

class SweepTest : public ModelFileTest, public ::testing::WithParamInterface<SweepCase> {
public:
    SweepTest()
    {
        // x from 0, x from 10 (min > 0 with its start at the minimum) and
        // a wide output.
        auto cart = library_entity(QStringLiteral("cart"), QStringLiteral("/data/ActiveLibraries/lab/cart.mof"), 1);
        // The four quantities get attribute numbers 1 to 4 in this order. The build functions pick
        // sliders by these numbers, so a new quantity belongs at the end.
        add_numeric(*cart, QStringLiteral("push"), 0, 100, 0);
        add_numeric(*cart, QStringLiteral("load"), 10, 100, 10);
        add_numeric(*cart, QStringLiteral("speed"), 20, 120, 20);
        // Wide enough for the expected results of all cases, which run from -200 (constant -2,
        // load 100) to 358 (speed 120).
        add_numeric(*cart, QStringLiteral("result"), -1000, 1000, 0);
        // The lookup holds a bare pointer, taken before the move below empties cart; owned keeps
        // the prototype alive.
        lookup.library.push_back(cart.get());
        owned.push_back(std::move(cart));
    }

    using ModelFileTest::join;
    SheetObject& cart(SheetModel& model) { return place(model, QStringLiteral("cart"), 40, 40, {1, 2, 3, 4}); }
    SheetRelation& linear(SheetModel& model, Slider& x, Slider& y)
    {
        // Joins x as input and y as output, then sets the coefficients that give y = 3x - 2; x =
        // 20 gives 58.
        SheetRelation& r = join(model, QStringLiteral("Α βαθμού Γραμμική"), {{&x}, {&y}});
        r.prototype()->set_coefficients(3, -2, 0, 0);
        return r;
    }

    // Saves `built` and reads it into `opened`, as the program would.
    void save_and_open(SheetModel& built, SheetModel& opened)
    {
        // The ASSERT macros return without a value, so this helper has to be void and hands its
        // model back through opened.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sweep.mdl"));
        ModelNotepad notepad;
        ModelDocument document;
        document.title = QStringLiteral("sweep");
        document.notepad = &notepad;
        ModelSaveOptions options;
        options.write_xml_twin = false;
        const ModelSaveResult saved = save_model(built, document, ModelPaths::from_model_path(path), options);
        ASSERT_TRUE(saved.ok) << qPrintable(saved.error);
        // Reading gets its own notepad and document, so nothing filled in for saving can pass for
        // something read from the file.
        ModelNotepad read_notepad;
        ModelDocument read_document;
        read_document.notepad = &read_notepad;
        const ModelOpenResult opened_result = open_model(path, opened, lookup, read_document);
        ASSERT_TRUE(opened_result.ok) << qPrintable(opened_result.error);
    }

    // A fresh directory for each test, removed with the fixture, so the fixed file name sweep.mdl
    // cannot clash between cases.
    QTemporaryDir dir;
};

// 100 k / 119 and 10 + 90 k / 119: the engine's sweep of an input from 0
// to 100, and of one from 10 to 100 that starts at 10 (across the width of
// its range, so it reaches 100 at the last step only).
double from_zero(int k)
{
    // 100.0 keeps the division in floating point: step 60 is 50.42, where integers would give 50.
    return 100.0 * k / (resolution - 1);
}
double from_ten(int k)
{
    return 10 + 90.0 * k / (resolution - 1);
}

TEST_P(SweepTest, EveryRunGivesTheValuesWorkedOutByHand)
{
    const SweepCase& c = GetParam();
    c.build(*this, sheet);
    SheetModel copy(notifier);
    save_and_open(sheet, copy);
    ASSERT_EQ(copy.engine().resolution(), resolution);

    // Looked up in the reopened copy, since that is the model the sweep runs on.
    const std::optional<SweepTarget> target = find_sweep_target(copy, c.target);
    ASSERT_TRUE(target.has_value()) << qPrintable(c.target);
    SweepPlan plan{*target, c.values, {}, 0};
    for (const RunColumn& column : run_columns(copy)) {
        if (column.header == c.watched)
            plan.watched.push_back(column);
    }
    ASSERT_EQ(plan.watched.size(), 1u);
    std::vector<int> told;
    // The callback returns true to go on. Noting the run at step 0 gives one entry per run, which
    // is compared with the number of values below.
    const SweepResult result = run_sweep(copy, plan, [&](int run, int, int step, int) {
        if (step == 0)
            told.push_back(run);
        return true;
    });
    ASSERT_EQ(result.problem, SweepPlanProblem::None);
    EXPECT_FALSE(result.cancelled);
    ASSERT_EQ(result.runs.size(), c.values.size());
    EXPECT_EQ(told.size(), c.values.size());
    for (const SweepRun& run : result.runs) {
        ASSERT_EQ(run.rows.size(), static_cast<std::size_t>(resolution)) << run.value;
        // Steps 107 and 108 catch a sweep from 10 that advances by 100/119 instead of 90/119: it
        // would pass 100 between them, while the right values are 90.92 and 91.68.
        for (int k : {0, 1, 60, 107, 108, 119}) {
            EXPECT_NEAR(run.rows[static_cast<std::size_t>(k)].values.at(0), c.expected(run.value, k), 1e-9)
                << c.name << ": value " << run.value << ", step " << k;
        }
    }
    // The table: a column per run, the value in the header, a line per step.
    const QStringList lines = sweep_csv_lines(plan, result);
    // One header line and 120 step lines.
    ASSERT_EQ(lines.size(), resolution + 1);
    const QStringList header = lines.front().split(QLatin1Char(','));
    ASSERT_EQ(header.size(), static_cast<int>(c.values.size()) + 1);
    EXPECT_EQ(
        header.at(1), c.watched + QStringLiteral(" (") + c.target + QLatin1Char('=') + csv_number(c.values[0]) + ')');
    // Column 0 comes before the runs, hence the + 1. The numbers have been through text, so the
    // tolerance is wider than for the rows above.
    const QStringList last = lines.back().split(QLatin1Char(','));
    for (std::size_t i = 0; i < c.values.size(); ++i)
        EXPECT_NEAR(last.at(static_cast<int>(i) + 1).toDouble(), c.expected(c.values[i], 119), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Models, SweepTest,
    ::testing::Values(
        // y = 3x - 2 with x held at each value for the whole run.
        SweepCase{"Linear",
            [](SweepTest& fixture, SheetModel& m) {
                // The held values are 0, 25, 50, 75 and 100, giving -2, 73, 148, 223 and 298 at
                // whichever step is read.
                SheetObject& o = fixture.cart(m);
                fixture.linear(m, *o.sliders().find_by_attribute(1), *o.sliders().find_by_attribute(4));
            },
            QStringLiteral("cart:push"), evenly_spaced(0, 100, 5), QStringLiteral("cart:result"),
            [](double v, int) { return 3 * v - 2; }},
        // y = a x: the constant varied, x swept from 0.
        SweepCase{"SemiQuantitativeConstant",
            [](SweepTest& fixture, SheetModel& m) {
                SheetObject& o = fixture.cart(m);
                fixture.join(m, QStringLiteral("Αναλογία_"),
                    {{o.sliders().find_by_attribute(1)}, {o.sliders().find_by_attribute(4)}});
            },
            QStringLiteral("Αναλογία_:constant"), evenly_spaced(1, 3, 3), QStringLiteral("cart:result"),
            [](double a, int k) { return a * from_zero(k); }},
        // The constant varied while an input whose minimum is 10 is swept.
        SweepCase{"SweptInputAboveZero",
            [](SweepTest& fixture, SheetModel& m) {
                // At the first step load is 10, giving 5 and -20; at the last it is 100, giving 50
                // and -200.
                SheetObject& o = fixture.cart(m);
                fixture.join(m, QStringLiteral("Αναλογία_"),
                    {{o.sliders().find_by_attribute(2)}, {o.sliders().find_by_attribute(4)}});
            },
            QStringLiteral("Αναλογία_:constant"), std::vector<double>{0.5, -2}, QStringLiteral("cart:result"),
            [](double a, int k) { return a * from_ten(k); }},
        // An input from 20 to 120 held at 20, 70 and 120.
        SweepCase{"HeldInputAboveZero",
            [](SweepTest& fixture, SheetModel& m) {
                SheetObject& o = fixture.cart(m);
                fixture.linear(m, *o.sliders().find_by_attribute(3), *o.sliders().find_by_attribute(4));
            },
            QStringLiteral("cart:speed"), evenly_spaced(20, 120, 3), QStringLiteral("cart:result"),
            [](double v, int) { return 3 * v - 2; }}),
    [](const ::testing::TestParamInfo<SweepCase>& case_info) { return std::string(case_info.param.name); });

// The plans a sweep refuses, and cancelling.
class SweepPlanTest : public SweepTest { };

TEST_F(SweepPlanTest, PlansOutsideTheLimitsAreRefusedBeforeAnyRun)
{
    // The fixture inherits the parameter interface but runs under TEST_F, so GetParam() must not
    // be called here.
    SheetObject& o = cart(sheet);
    linear(sheet, *o.sliders().find_by_attribute(3), *o.sliders().find_by_attribute(4));
    const std::optional<SweepTarget> speed = find_sweep_target(sheet, QStringLiteral("cart:speed"));
    ASSERT_TRUE(speed.has_value());
    EXPECT_FALSE(find_sweep_target(sheet, QStringLiteral("cart:result")).has_value()) << "an output is no input";
    EXPECT_FALSE(find_sweep_target(sheet, QStringLiteral("cart:push")).has_value()) << "in no relation";
    const std::vector<RunColumn> watched = default_watched(sheet);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].header, QStringLiteral("cart:result"));

    struct Refused {
        std::vector<double> values;
        std::vector<RunColumn> watched;
        SweepPlanProblem problem;
    };
    const std::vector<RunColumn> six(6, watched[0]);
    // Each row breaks one rule and keeps the rest: the 21 values of 50 lie inside speed's range of
    // 20 to 120, and 19.5 and 120.5 miss it by half a unit. NAN needs its own check because
    // comparisons with it are false.
    for (const Refused& r : {Refused{{}, watched, SweepPlanProblem::NoValues},
             Refused{std::vector<double>(21, 50.0), watched, SweepPlanProblem::TooManyRuns},
             Refused{{50}, {}, SweepPlanProblem::NoWatched}, Refused{{50}, six, SweepPlanProblem::TooManyWatched},
             Refused{{50, NAN}, watched, SweepPlanProblem::ValueNotFinite},
             Refused{{19.5}, watched, SweepPlanProblem::ValueOutOfRange},
             Refused{{120.5}, watched, SweepPlanProblem::ValueOutOfRange}}) {
        const SweepResult result = run_sweep(sheet, {*speed, r.values, r.watched, 0});
        EXPECT_EQ(result.problem, r.problem);
        EXPECT_TRUE(result.runs.empty());
    }
    EXPECT_TRUE(evenly_spaced(0, 1, 21).empty());
    EXPECT_TRUE(evenly_spaced(0, 1, 0).empty());
    EXPECT_TRUE(evenly_spaced(0, INFINITY, 2).empty());
    // A single value has no spacing to work out, so the start comes back alone.
    EXPECT_EQ(evenly_spaced(5, 9, 1), std::vector<double>{5});
}

TEST_F(SweepPlanTest, CancellingStopsBetweenStepsAndKeepsTheFinishedRuns)
{
    SheetObject& o = cart(sheet);
    // Joining comes before the lookup, because a quantity in no relation is not found as a target.
    linear(sheet, *o.sliders().find_by_attribute(3), *o.sliders().find_by_attribute(4));
    const SweepPlan plan{
        *find_sweep_target(sheet, QStringLiteral("cart:speed")), {20, 40, 60}, default_watched(sheet), 0};
    // Run 0 (speed 20) completes; run 1 is stopped at step 10 and its partial rows are dropped;
    // run 2 never starts.
    const SweepResult result = run_sweep(sheet, plan, [](int run, int, int step, int) { return run < 1 || step < 10; });
    EXPECT_TRUE(result.cancelled);
    ASSERT_EQ(result.runs.size(), 1u);
    EXPECT_EQ(result.runs[0].rows.size(), static_cast<std::size_t>(resolution));
    EXPECT_FALSE(sheet.engine().timer_running());
}

} // namespace
} // namespace tessary::testing
