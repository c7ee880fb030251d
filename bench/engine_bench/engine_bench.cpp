// Cost of one run step and of one propagation, for chains (each relation
// feeds the next) and fan-outs (one input feeds every relation) of 100,
// 1,000 and 10,000 relations. The step must stay well inside the 100 ms
// tick and grow linearly with the number of relations: each family fits its
// complexity (the "_BigO" and "_RMS" rows), and floor/<family> is the same
// arithmetic written in C++, the floor no engine can beat, in the same run.
// bench/engine_bench/growth.py prints the growth from 1,000 to 10,000 and
// the ratio to the floor.
//
// per_relation/<family> runs the same steps at 100, 1,000, 2,000, 4,000 and
// 10,000 relations and shows the time per relation beside the heap the
// model and the engine's plan hold per relation: where the time per
// relation rises with the size while the work per relation stays the same,
// the step waits on memory (the model outgrows the caches).

#include "model/modelling_globals.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "support/bench_prototypes.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Counts the blocks allocated with new (Qt's own texts use malloc directly:
// they count in the heap bytes, not in the blocks).
namespace {
std::size_t new_blocks = 0;
}

void* operator new(std::size_t size)
{
    ++new_blocks;
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace tessary;

using bench::Entity;
using bench::Proportional;

struct Model {
    RecordingNotifier notifier;
    Proportional relation;
    std::vector<std::unique_ptr<Entity>> entities;
    std::unique_ptr<SheetModel> sheet = std::make_unique<SheetModel>(notifier);
    std::vector<Slider*> sliders;

    // Objects of 100 attributes each, a slider for every attribute.
    void add_sliders(int n)
    {
        while (static_cast<int>(sliders.size()) < n) {
            const int take = std::min(100, n - static_cast<int>(sliders.size()));
            entities.push_back(std::make_unique<Entity>(take));
            SheetObject& o = sheet->add_object(entities.back().get());
            for (int i = 1; i <= take; ++i) {
                sliders.push_back(o.add_slider(i));
            }
        }
    }
    void relate(Slider* x, Slider* y)
    {
        SheetRelation& r = sheet->add_relation(&relation);
        r.add_member({x}, true);
        r.add_member({y}, true);
        x->set_member_role(MemberRole::Input);
        y->set_member_role(MemberRole::Output);
    }
};

std::unique_ptr<Model> chain(int n)
{
    auto m = std::make_unique<Model>();
    m->add_sliders(n + 1);
    for (int i = 0; i < n; ++i) {
        m->relate(m->sliders[static_cast<size_t>(i)], m->sliders[static_cast<size_t>(i + 1)]);
    }
    return m;
}

std::unique_ptr<Model> fan_out(int n)
{
    auto m = std::make_unique<Model>();
    m->add_sliders(n + 1);
    for (int i = 0; i < n; ++i) {
        m->relate(m->sliders[0], m->sliders[static_cast<size_t>(i + 1)]);
    }
    return m;
}

template <std::unique_ptr<Model> (*Build)(int)> void BM_Step(benchmark::State& state)
{
    auto m = Build(static_cast<int>(state.range(0)));
    RunEngine& engine = m->sheet->engine();
    engine.set_resolution(max_engine_resolution);
    engine.Step(); // binds the formulas once
    for (auto _ : state) {
        // Steps of a long run: the inputs sweep and the values change.
        engine.Step();
    }
    state.SetComplexityN(state.range(0));
}

template <std::unique_ptr<Model> (*Build)(int)> void BM_Propagation(benchmark::State& state)
{
    auto m = Build(static_cast<int>(state.range(0)));
    Slider& first = *m->sliders[0];
    m->sheet->engine().update_sliders(first);
    int position = 1;
    for (auto _ : state) {
        // A drag to and fro along the whole slider.
        position = position % 70 + 1;
        first.move_to_position(position, false);
        m->sheet->engine().update_sliders(first);
    }
    state.SetComplexityN(state.range(0));
}

// The floor: y = a * x + 1 along a chain (each result the next input) or
// from one input into every output, with the values in plain arrays.
void BM_Floor(benchmark::State& state, bool chained)
{
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<double> values(n + 1, 0.0);
    double x = 0;
    for (auto _ : state) {
        x = x < 1e6 ? x + 1 : 0;
        values[0] = x;
        for (size_t i = 0; i < n; ++i) {
            values[i + 1] = 1.0 * (chained ? values[i] : values[0]) + 1;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}

// The heap in use, in bytes.
std::size_t heap_in_use()
{
    return mallinfo2().uordblks;
}

// Time per relation against heap bytes and blocks per relation (the model
// and the engine's bound plan, measured after the first step binds it).
template <std::unique_ptr<Model> (*Build)(int), bool Propagate> void BM_PerRelation(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::size_t bytes_before = heap_in_use();
    const std::size_t blocks_before = new_blocks;
    auto m = Build(n);
    RunEngine& engine = m->sheet->engine();
    engine.set_resolution(max_engine_resolution);
    Slider& first = *m->sliders[0];
    if (Propagate) {
        engine.update_sliders(first);
    } else {
        engine.Step();
    }
    const double bytes = static_cast<double>(heap_in_use() - bytes_before);
    const double blocks = static_cast<double>(new_blocks - blocks_before);
    int position = 1;
    for (auto _ : state) {
        if (Propagate) {
            position = position % 70 + 1;
            first.move_to_position(position, false);
            engine.update_sliders(first);
        } else {
            engine.Step();
        }
    }
    state.counters["per_relation"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["heap_bytes_per_relation"] = bytes / n;
    state.counters["new_blocks_per_relation"] = blocks / n;
}

void per_relation_sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_Step<chain>)->Name("step/chain")->Apply(sizes);
BENCHMARK(BM_Step<fan_out>)->Name("step/fan_out")->Apply(sizes);
BENCHMARK(BM_Propagation<chain>)->Name("propagation/chain")->Apply(sizes);
BENCHMARK(BM_Propagation<fan_out>)->Name("propagation/fan_out")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Floor, chain, true)->Name("floor/chain")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Floor, fan_out, false)->Name("floor/fan_out")->Apply(sizes);
BENCHMARK(BM_PerRelation<chain, false>)->Name("per_relation/step/chain")->Apply(per_relation_sizes);
BENCHMARK(BM_PerRelation<fan_out, false>)->Name("per_relation/step/fan_out")->Apply(per_relation_sizes);
BENCHMARK(BM_PerRelation<chain, true>)->Name("per_relation/propagation/chain")->Apply(per_relation_sizes);
BENCHMARK(BM_PerRelation<fan_out, true>)->Name("per_relation/propagation/fan_out")->Apply(per_relation_sizes);

} // namespace

BENCHMARK_MAIN();
