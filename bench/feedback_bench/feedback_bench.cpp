// Cost of checking a pupil's model against the teacher's: both structures
// compared and both models run over a whole sweep (120 steps). The model
// has 50 objects of 50 entities and 50 relations (a chain through the
// objects and one branch); the pupil's has one sign turned. A check must
// stay under 50 ms; a class of 30 pupils under 2 s.

#include "feedback/model_comparison.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tessary;

// Attribute 0 is "kind"; the two numeric attributes "a" and "b" follow at 1 and 2, and Model puts
// a slider on each of those two.
class Entity final : public Prototype {
public:
    explicit Entity(int n)
        : Prototype(nullptr)
    {
        picture_kind_ = 1;
        name_ = QStringLiteral("entity %1").arg(n);
        source_file_ = QStringLiteral("/library/entity%1.mof").arg(n);
        attributes_.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("kind")));
        for (const char* name : {"a", "b"}) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromLatin1(name));
            a->maximum = 1e9;
            a->real_valued = 1;
            // Taken before the append, so the id equals the index the attribute is about to get: 1
            // for "a", 2 for "b".
            a->id = attributes_.count();
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override
    {
        // The constructor's placeholder name, path and attributes are all overwritten below; only
        // the picture kind is kept from it, as it is the same for every Entity.
        auto c = std::make_unique<Entity>(0);
        c->name_ = name_;
        c->source_file_ = source_file_;
        c->attributes_ = attributes_.clone();
        return c;
    }
};

class Proportional final : public Prototype {
public:
    Proportional()
        : Prototype(nullptr)
    {
        name_ = QStringLiteral("proportional");
        const std::vector<std::pair<const char*, int>> members{{"x", 1}, {"y", 0}, {"a", 2}};
        for (const auto& [name, role] : members) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(name));
            a->member_role = role;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override
    {
        // The constructor rebuilds the name and the three attributes, so the inversion flag is the
        // only state left to copy.
        auto c = std::make_unique<Proportional>();
        c->inverted_ = inverted_;
        return c;
    }
    // The formula reads the same when inverted; the turned sign shows only through is_inverted().
    QString get_formula() override { return QStringLiteral("y=a*x+1"); }
    void toggle_inverted() override { inverted_ = inverted_ != 0 ? 0 : 1; }
    int is_inverted() override { return inverted_; }

private:
    int inverted_ = 0;
};

struct Model {
    static constexpr int objects = 50;
    // Members are destroyed in reverse order, so the sheet goes first, while the notifier and
    // prototypes it was given still exist.
    RecordingNotifier notifier;
    Proportional relation;
    std::vector<std::unique_ptr<Entity>> entities;
    std::unique_ptr<SheetModel> sheet = std::make_unique<SheetModel>(notifier);

    explicit Model(bool turned)
    {
        std::vector<SheetObject*> placed;
        for (int i = 0; i < objects; ++i) {
            // Numbered alike in every Model, so object i has the same name and source file in the
            // pupil's and the reference model.
            entities.push_back(std::make_unique<Entity>(i));
            SheetObject& o = sheet->add_object(entities.back().get());
            o.add_slider(1);
            o.add_slider(2);
            placed.push_back(&o);
        }
        const auto relate = [&](Slider* x, Slider* y) {
            SheetRelation& r = sheet->add_relation(&relation);
            sheet->attach(r, {x});
            sheet->attach(r, {y});
            return &r;
        };
        // Links 0 to 1 up to 48 to 49, which is 49 relations; the branch below is the 50th.
        for (int i = 0; i + 1 < objects; ++i)
            relate(placed[static_cast<size_t>(i)]->sliders().find_by_attribute(1),
                placed[static_cast<size_t>(i + 1)]->sliders().find_by_attribute(1));
        // Joins both sliders of object 0, so turning its sign leaves the chain's own relations as
        // they are.
        SheetRelation* branch
            = relate(placed[0]->sliders().find_by_attribute(1), placed[0]->sliders().find_by_attribute(2));
        if (turned)
            branch->toggle_inverted();
    }
};

void BM_CheckOnePupil(benchmark::State& state)
{
    // Both models are built before the loop, so only the comparison is timed.
    Model reference(false);
    Model pupil(true);
    std::size_t hints = 0;
    for (auto _ : state) {
        const Comparison c = compare_models(*pupil.sheet, *reference.sheet);
        hints = c.hints.size();
        benchmark::DoNotOptimize(c.hints.data());
    }
    // The turned sign and the course it changes.
    state.counters["hints"] = static_cast<double>(hints);
}
BENCHMARK(BM_CheckOnePupil)->Unit(benchmark::kMillisecond);

void BM_CheckAClassOf30(benchmark::State& state)
{
    Model reference(false);
    // Held by pointer because each sheet refers to its own Model's notifier, which must stay put
    // while the vector grows.
    std::vector<std::unique_ptr<Model>> pupils;
    // Odd indices are turned: 15 pupils differ from the reference and 15 match it.
    for (int i = 0; i < 30; ++i)
        pupils.push_back(std::make_unique<Model>(i % 2 == 1));
    // One iteration checks the whole class, so the reported time covers 30 comparisons.
    for (auto _ : state)
        for (auto& pupil : pupils) {
            const Comparison c = compare_models(*pupil->sheet, *reference.sheet);
            benchmark::DoNotOptimize(c.hints.data());
        }
}
BENCHMARK(BM_CheckAClassOf30)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
