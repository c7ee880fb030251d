// Cost of one run step and of one propagation, for chains (each relation
// feeds the next) and fan-outs (one input feeds every relation) of 100,
// 1,000 and 10,000 relations. The step must stay well inside the 100 ms
// tick and grow linearly with the number of relations: each family fits its
// complexity (the "_BigO" and "_RMS" rows), and floor/<family> is the same
// arithmetic written in C++, the floor no engine can beat, in the same run.
// bench/engine_bench/growth.py prints the growth from 1,000 to 10,000 and
// the ratio to the floor.

#include "model/modelling_globals.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tessary;

class Entity final : public Prototype {
public:
    explicit Entity(int attributes)
        : Prototype(nullptr)
    {
        picture_kind_ = 1;
        attributes_.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("kind")));
        for (int i = 0; i < attributes; ++i) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QStringLiteral("p%1").arg(i));
            a->maximum = 1e9;
            a->real_valued = 1;
            a->id = i + 1;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override
    {
        auto c = std::make_unique<Entity>(0);
        c->attributes_ = attributes_.clone();
        c->picture_kind_ = picture_kind_;
        return c;
    }
};

class Proportional final : public Prototype {
public:
    Proportional()
        : Prototype(nullptr)
    {
        const std::vector<std::pair<const char*, int>> members{{"x", 1}, {"y", 0}, {"a", 2}};
        for (const auto& [name, role] : members) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(name));
            a->member_role = role;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override { return std::make_unique<Proportional>(); }
    QString get_formula() override { return QStringLiteral("y=a*x+1"); }
};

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
        x->member_role = 1;
        y->member_role = 0;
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

} // namespace

BENCHMARK_MAIN();
