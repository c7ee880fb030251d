// Cost of building a model by hand: n objects, each placed with a numeric
// and a discrete slider shown, and n proportional relations, each placed and
// then given its x and y by pointer moves and clicks of the attach dialogue
// (relation i joins object i - 1 to object i; the last closes the ring).
// Objects and relations alternate as a pupil builds, so every new slider
// comes after an attach. Every step goes on the undo stack. The time per
// object and relation must stay flat from 200 to 2,000.

#include "model/modelling_globals.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_commands.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tessary;

// Grows a sheet from empty in each timed iteration, using two prototypes defined here. The model
// creates an object or relation, the scene is told of it, and synthetic mouse events then drive
// each attach. That order matters: a click is aimed at the scene item of a slider, so the scene
// must know the object first. A refused attach ends the run with an error.
class Entity final : public Prototype {
public:
    Entity()
        : Prototype(nullptr)
    {
        picture_ = QImage(107, 107, QImage::Format_ARGB32_Premultiplied);
        picture_.fill(QColor(120, 170, 220));
        // Takes index 0, so speed and gear land at indices equal to their ids, 1 and 2.
        attributes_.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("kind")));
        auto a = std::make_unique<Attribute>(attribute_numeric, QStringLiteral("speed"));
        a->maximum = 100;
        a->id = 1;
        attributes_.append(std::move(a));
        auto gear = std::make_unique<Attribute>(attribute_discrete, QStringLiteral("gear"));
        // Highest index into the three texts: 0 is low, 2 is high.
        gear->maximum = 2;
        gear->id = 2;
        gear->value_texts = std::make_shared<QStringList>(QStringList{"low", "middle", "high"});
        attributes_.append(std::move(gear));
    }
    std::unique_ptr<Prototype> clone() override
    {
        // The constructor fills in default attributes and the same picture; the assignment then
        // replaces those attributes with copies of this object's own.
        auto c = std::make_unique<Entity>();
        c->attributes_ = attributes_.clone();
        return c;
    }
    QImage get_picture() override { return picture_; }
};

class Proportional final : public Prototype {
public:
    Proportional()
        : Prototype(nullptr)
    {
        name_ = QStringLiteral("proportional");
        width_ = 35;
        height_ = 35;
        const std::vector<std::pair<const char*, int>> members{{"x", 1}, {"y", 0}, {"a", 2}};
        for (const auto& [name, role] : members) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(name));
            a->member_role = role;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override
    {
        // Copies nothing: each instance gets its name, size and attributes from the constructor,
        // so later changes to them would not reach a clone.
        auto c = std::make_unique<Proportional>();
        return c;
    }
    QString get_formula() override { return QStringLiteral("y=a*x"); }
};

// Delivery is synchronous: the scene has handled the event on return, so it can live on the stack.
void send(SheetScene& scene, QEvent::Type type, QPointF at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    // Buttons still held after the event: none on release, and none on a move, which makes it a
    // hover and not a drag.
    event.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
    QCoreApplication::sendEvent(&scene, &event);
}

void BM_BuildByHand(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Entity entity;
    Proportional proportional;
    const int columns = 50;
    for (auto _ : state) {
        state.PauseTiming();
        RecordingNotifier notifier;
        SheetModel model(notifier);
        auto scene = std::make_unique<SheetScene>(model);
        state.ResumeTiming();

        std::vector<Slider*> sliders;
        // Clicks from, then to; succeeds only if both became members and the attach has ended.
        const auto relate = [&](Slider* from, Slider* to, int i) {
            // The offset puts the relation beside object i: for i = 51 the object is at (220,
            // 260), the relation at (370, 300).
            SheetRelation& relation
                = model.add_relation(&proportional, (i % columns) * 220 + 150, (i / columns) * 260 + 40);
            scene->relation_added(relation);
            scene->start_attach(&relation, true);
            for (Slider* target : {from, to}) {
                const QPointF at = scene->item_of(target)->sceneBoundingRect().center();
                send(*scene, QEvent::GraphicsSceneMouseMove, at);
                send(*scene, QEvent::GraphicsSceneMousePress, at);
                send(*scene, QEvent::GraphicsSceneMouseRelease, at);
            }
            return relation.member_count == 2 && !scene->attaching();
        };
        bool refused = false;
        for (int i = 0; i < n && !refused; ++i) {
            SheetObject& object = model.add_object(&entity, (i % columns) * 220, (i / columns) * 260);
            sliders.push_back(object.add_slider(1));
            object.add_slider(2);
            scene->object_added(object);
            // The stack owns the command, and push runs its redo at once.
            scene->undo_stack().push(new PlaceObjectCommand(*scene, object));
            // Object 0 has no predecessor. With n = 200 the loop makes 199 relations, and the
            // closing one has index 199.
            if (i > 0)
                refused = !relate(sliders[static_cast<size_t>(i - 1)], sliders.back(), i - 1);
        }
        if (refused || !relate(sliders.back(), sliders.front(), n - 1)) {
            state.SkipWithError("an attach was refused");
            break;
        }

        state.PauseTiming();
        // Destroyed by hand so that the scene's teardown falls outside the timing.
        scene.reset();
        state.ResumeTiming();
    }
    // Inverted rate, so time divided by n: 4 s for 2,000 objects shows as 0.002.
    state.counters["seconds_per_object_and_relation"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildByHand)->Name("build/by_hand")->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, whose constructor picks the platform plug-in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
