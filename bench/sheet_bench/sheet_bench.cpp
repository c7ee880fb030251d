// Cost of painting the sheet: the whole scene of n objects, each with a
// picture and a slider, and n relations with their member lines, painted
// into an offscreen image; and one run tick of a chain of n relations with
// the repaint of a window-sized part of the sheet. A full repaint of 1,000
// objects and a tick with its repaint must each stay under 16 ms, and the
// cost grow no more than 12 times from 100 to 1,000.
//
// Beside the goal's rows: the same scenes painted through the window's own
// path (a sheet view fitted to the scene), and the floor under a whole
// repaint, the sheet's colour filled over the same pixels. The floor grows
// with the pixels the picture covers; once these no longer fit in the
// processor's cache it grows faster than the number of objects.

#include "model/modelling_globals.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace tessary;

class Entity final : public Prototype {
public:
    Entity()
        : Prototype(nullptr)
    {
        picture_kind_ = 0;
        picture_ = QImage(107, 107, QImage::Format_ARGB32_Premultiplied);
        picture_.fill(QColor(120, 170, 220));
        attributes_.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("kind")));
        auto a = std::make_unique<Attribute>(attribute_numeric, QStringLiteral("speed"));
        a->maximum = 1e9;
        a->real_valued = 1;
        a->id = 1;
        attributes_.append(std::move(a));
    }
    std::unique_ptr<Prototype> clone() override
    {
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
        width_ = 35;
        height_ = 35;
        const std::vector<std::pair<const char*, int>> members{{"x", 1}, {"y", 0}, {"a", 2}};
        for (const auto& [name, role] : members) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(name));
            a->member_role = role;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override { return std::make_unique<Proportional>(); }
    QString get_formula() override { return QStringLiteral("y=a*x"); }
};

struct Model {
    RecordingNotifier notifier;
    Entity entity;
    Proportional relation;
    SheetModel sheet{notifier};
    std::vector<Slider*> sliders;
    std::unique_ptr<SheetScene> scene;

    // n objects on a grid, each relation joining one object to the next.
    explicit Model(int n)
    {
        const int columns = 32;
        for (int i = 0; i < n; ++i) {
            SheetObject& o = sheet.add_object(&entity, 40 + (i % columns) * 240, 40 + (i / columns) * 200);
            sliders.push_back(o.add_slider(1));
        }
        for (int i = 0; i + 1 < n; ++i) {
            const SheetObject* o = sheet.objects().get(i);
            SheetRelation& r = sheet.add_relation(&relation, o->x + 160, o->y + 40);
            r.add_member({sliders[static_cast<size_t>(i)]}, true);
            r.add_member({sliders[static_cast<size_t>(i + 1)]}, true);
            sliders[static_cast<size_t>(i)]->set_member_role(MemberRole::Input);
            sliders[static_cast<size_t>(i + 1)]->set_member_role(MemberRole::Output);
        }
        scene = std::make_unique<SheetScene>(sheet);
    }
};

void BM_PaintWholeScene(benchmark::State& state)
{
    Model m(static_cast<int>(state.range(0)));
    QImage image(2048, 2048, QImage::Format_ARGB32_Premultiplied);
    const QRectF all = m.scene->itemsBoundingRect();
    // A window repaints the same pictures again and again: the first paint,
    // which scales each picture once, is not what is measured.
    {
        QPainter painter(&image);
        m.scene->render(&painter, QRectF(0, 0, 2048, 2048), all);
    }
    for (auto _ : state) {
        QPainter painter(&image);
        m.scene->render(&painter, QRectF(0, 0, 2048, 2048), all);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetComplexityN(state.range(0));
}

void BM_TickWithRepaint(benchmark::State& state)
{
    Model m(static_cast<int>(state.range(0)));
    RunEngine& engine = m.sheet.engine();
    engine.set_resolution(max_engine_resolution);
    engine.Step(); // binds the formulas once
    QImage window(1280, 800, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&window);
        m.scene->render(&painter, QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800));
    }
    for (auto _ : state) {
        engine.Step();
        m.scene->refresh();
        QPainter painter(&window);
        m.scene->render(&painter, QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800));
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
    state.SetComplexityN(state.range(0));
}

void BM_PaintThroughView(benchmark::State& state)
{
    Model m(static_cast<int>(state.range(0)));
    SheetView view(*m.scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(2048, 2048);
    view.fitInView(m.scene->itemsBoundingRect(), Qt::KeepAspectRatio);
    QImage image(2048, 2048, QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image);
    for (auto _ : state) {
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetComplexityN(state.range(0));
}

void BM_PaintFloor(benchmark::State& state)
{
    Model m(static_cast<int>(state.range(0)));
    QImage image(2048, 2048, QImage::Format_ARGB32_Premultiplied);
    const QRectF all = m.scene->itemsBoundingRect();
    const qreal scale = std::min(2048 / all.width(), 2048 / all.height());
    const QRectF covered(0, 0, all.width() * scale, all.height() * scale);
    state.counters["pixels"] = covered.width() * covered.height();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(covered, m.scene->background_colour());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_PaintWholeScene)->Name("paint/whole_scene")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickWithRepaint)->Name("tick/with_repaint")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintThroughView)->Name("paint/through_view")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFloor)->Name("paint/floor_fill")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
