// A sweep of 20 runs of 120 steps on a chain of 100 relations (the goal:
// well under 100 ms for all of it), and the time a sweep of a chain of
// 5,000 relations takes to stop when it is cancelled after its first step:
// the longest a Cancel waits, since the sweep asks after every step.

#include "model/modelling_globals.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "run/sweep.h"
#include "support/bench_prototypes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tessary;

using bench::Entity;
using bench::Proportional;

// A chain: each relation's result is the next one's input; the first
// input is the swept quantity, the last five results are watched.
struct Chain {
    explicit Chain(int n)
    {
        std::vector<Slider*> sliders;
        while (static_cast<int>(sliders.size()) < n + 1) {
            const int take = std::min(100, n + 1 - static_cast<int>(sliders.size()));
            entities.push_back(std::make_unique<Entity>(take, QStringLiteral("tank")));
            SheetObject& o = sheet->add_object(entities.back().get());
            for (int i = 1; i <= take; ++i)
                sliders.push_back(o.add_slider(i));
        }
        for (int i = 0; i < n; ++i) {
            SheetRelation& r = sheet->add_relation(&relation);
            r.add_member({sliders[static_cast<std::size_t>(i)]}, true);
            r.add_member({sliders[static_cast<std::size_t>(i + 1)]}, true);
            sliders[static_cast<std::size_t>(i)]->set_member_role(MemberRole::Input);
            sliders[static_cast<std::size_t>(i + 1)]->set_member_role(MemberRole::Output);
        }
        plan.target = sweep_targets(*sheet).front();
        plan.values = evenly_spaced(0, 100, sweep_max_runs);
        const std::vector<RunColumn> columns = run_columns(*sheet);
        plan.watched.assign(columns.end() - sweep_max_watched, columns.end());
    }

    RecordingNotifier notifier;
    Proportional relation;
    std::vector<std::unique_ptr<Entity>> entities;
    std::unique_ptr<SheetModel> sheet = std::make_unique<SheetModel>(notifier);
    SweepPlan plan;
};

void BM_Sweep(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const SweepResult result = run_sweep(*chain.sheet, chain.plan);
        if (result.runs.size() != chain.plan.values.size())
            state.SkipWithError("a run did not finish");
        benchmark::DoNotOptimize(result.runs.back().rows.back().values.data());
    }
    state.counters["runs"] = static_cast<double>(chain.plan.values.size());
    state.counters["steps"] = default_engine_resolution;
}

void BM_CancelAfterFirstStep(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const SweepResult result
            = run_sweep(*chain.sheet, chain.plan, [](int, int, int step, int) { return step < 1; });
        if (!result.cancelled)
            state.SkipWithError("the sweep was not cancelled");
    }
}

} // namespace

BENCHMARK(BM_Sweep)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelAfterFirstStep)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
