// Saving and opening model files of 1,000 and 10,000 objects with sliders
// and relations, beside libgsf alone writing and reading the same stream
// bytes, and the record-level stages in between (capture, encode, decode,
// restore, XML twin). Goals: every stage grows at most x11 from 1,000 to
// 10,000 objects; opening costs at most 3x decoding the streams plus libgsf
// reading them; saving 10,000 objects with the twin takes under 100 ms.
// bench/engine_bench/growth.py prints the growth table of a run.
//
// Needs primset (its relation prototypes) in bin/objects beside bench/.

#include "documents/model_binding.h"
#include "documents/model_codec.h"
#include "documents/model_file.h"
#include "documents/model_xml_twin.h"
#include "heap_count.h"
#include "library/plugin_loader.h"
#include "library/prototype_lookup.h"
#include "model/library_object.h"
#include "model/object_list.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace tessary;

const QStringList stream_names{
    QStringLiteral("SHEET"), QStringLiteral("Objects"), QStringLiteral("Relations"), QStringLiteral("Notepad")};

// primset's prototypes and three library entities, found by name or path.
class Prototypes final : public PrototypeLookup {
public:
    Prototypes()
    {
        const PluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/objects"));
        loader.load(PluginExport::VisualObjects, builtin_list_);
        loader.load(PluginExport::AbstractObjects, builtin_list_);
        for (PluginExport kind : {PluginExport::QualitativeRelations, PluginExport::SemiQuantitativeRelations,
                 PluginExport::LogicalRelations, PluginExport::FuncRelations}) {
            loader.load(kind, relation_list_);
        }
        car_ = library_entity(QStringLiteral("car"), QStringLiteral("/data/ActiveLibraries/cars/car.mof"), 1);
        add_numeric(*car_, QStringLiteral("speed"), 0, 120, 30);
        add_numeric(*car_, QStringLiteral("distance"), -50, 50, 0);
        add_numeric(*car_, QStringLiteral("fuel"), 0, 60, 60);
        weather_ = library_entity(
            QStringLiteral("weather"), QStringLiteral("/data/ActiveLibraries/sky/weather.mof"), attribute_discrete);
        add_discrete(*weather_, QStringLiteral("sky"),
            {QStringLiteral("clear"), QStringLiteral("cloudy"), QStringLiteral("rain"), QStringLiteral("storm")}, true);
        add_discrete(*weather_, QStringLiteral("wind"), {QStringLiteral("calm"), QStringLiteral("windy")}, false);
    }

    bool complete() const
    {
        for (const char* name : {"Αναλογία_", "Α βαθμού Γραμμική", "Λεκτική σύνδεση 2"}) {
            if (find_relation(QString::fromUtf8(name)) == nullptr) {
                return false;
            }
        }
        return find_builtin_entity(QStringLiteral("Πλαίσιο 1")) != nullptr;
    }

    Prototype* car() const { return car_.get(); }
    Prototype* weather() const { return weather_.get(); }

    Prototype* find_library_entity(const QString& source_file) const override
    {
        for (Prototype* p : {car_.get(), weather_.get()}) {
            if (p->get_source_file() == source_file) {
                return p;
            }
        }
        return nullptr;
    }
    Prototype* find_builtin_entity(const QString& name) const override { return by_name(builtin_list_, name); }
    Prototype* find_relation(const QString& name) const override { return by_name(relation_list_, name); }

private:
    static Prototype* by_name(const ObjectList& list, const QString& name)
    {
        for (int i = 0; i < list.count(); ++i) {
            if (list.get(i)->get_name() == name) {
                return list.get(i);
            }
        }
        return nullptr;
    }

    static std::unique_ptr<LibraryObject> library_entity(const QString& name, const QString& source, int kind)
    {
        auto p = std::make_unique<LibraryObject>(nullptr, nullptr);
        p->rename(name);
        p->set_source_file(source);
        p->set_picture_kind(1);
        p->get_attributes().append(std::make_unique<Attribute>(kind, QStringLiteral("kind")));
        return p;
    }
    static void add_numeric(Prototype& p, const QString& name, double minimum, double maximum, double start)
    {
        auto a = std::make_unique<Attribute>(attribute_numeric, name);
        a->minimum = a->display_minimum = minimum;
        a->maximum = a->display_maximum = maximum;
        a->start = start;
        a->real_valued = 1;
        a->id = p.get_attributes().count();
        p.get_attributes().append(std::move(a));
    }
    static void add_discrete(Prototype& p, const QString& name, QStringList values, bool eventual)
    {
        auto a = std::make_unique<Attribute>(attribute_discrete, name);
        a->maximum = static_cast<double>(values.size() - 1);
        a->value_texts = std::make_shared<QStringList>(std::move(values));
        a->eventual = eventual ? 1 : 0;
        a->id = p.get_attributes().count();
        p.get_attributes().append(std::move(a));
    }

    // Never destroyed: the plug-in's statics may be gone before ours.
    ObjectList& builtin_list_ = *new ObjectList;
    ObjectList& relation_list_ = *new ObjectList;
    std::unique_ptr<LibraryObject> car_;
    std::unique_ptr<LibraryObject> weather_;
};

const Prototypes& prototypes()
{
    static const Prototypes* p = new Prototypes;
    return *p;
}

// A classroom-like model of `n` objects: eight in ten are cars with three
// sliders, one in ten a frame with a text, one in ten a weather entity with
// an EVENTUAL attribute. Consecutive cars are joined alternately by a
// semi-quantitative relation with a constant slider and by a functional
// one; consecutive frames by a labelled link.
struct Model {
    RecordingNotifier notifier;
    SheetModel sheet{notifier};
    int attach_failures = 0;

    explicit Model(int n)
    {
        const Prototypes& p = prototypes();
        SheetObject* last_car = nullptr;
        SheetObject* last_frame = nullptr;
        int relations = 0;
        for (int i = 0; i < n; ++i) {
            const int x = 20 + (i % 40) * 60;
            const int y = 20 + (i / 40) * 60;
            if (i % 10 == 4) {
                SheetObject& frame = sheet.add_object(p.find_builtin_entity(QStringLiteral("Πλαίσιο 1")), x, y);
                frame.prototype()->get_attributes().get(0)->text = QStringLiteral("Η βροχή %1 <&>").arg(i);
                if (last_frame != nullptr) {
                    SheetRelation& link
                        = relate(QStringLiteral("Λεκτική σύνδεση 2"), {{nullptr, last_frame}, {nullptr, &frame}});
                    link.prototype()->get_attributes().get(0)->text = QStringLiteral("προκαλεί");
                }
                last_frame = &frame;
            } else if (i % 10 == 9) {
                SheetObject& weather = sheet.add_object(p.weather(), x, y);
                weather.add_slider(1);
                weather.add_slider(2);
                Attribute& sky = *weather.sliders().find_by_attribute(1)->attribute();
                for (int v = 0; v < 4; ++v) {
                    sky.set_probability(v, (v + 1) / 10.0);
                }
            } else {
                SheetObject& car = sheet.add_object(p.car(), x, y);
                for (int a = 1; a <= 3; ++a) {
                    car.add_slider(a);
                }
                car.sliders().find_by_attribute(1)->attribute()->set_value(i % 120 + 0.25);
                if (last_car != nullptr) {
                    Slider* from = last_car->sliders().find_by_attribute(1);
                    Slider* to = car.sliders().find_by_attribute(2);
                    if (relations++ % 2 == 0) {
                        SheetRelation& semi = relate(
                            QStringLiteral("Αναλογία_"), {{from}, {to}, {last_car->sliders().find_by_attribute(3)}});
                        semi.set_activation_condition(QStringLiteral(">5"));
                    } else {
                        relate(QStringLiteral("Α βαθμού Γραμμική"), {{from}, {to}})
                            .prototype()
                            ->set_coefficients(3, -2, 0, 0);
                    }
                }
                last_car = &car;
            }
        }
    }

    SheetRelation& relate(const QString& name, std::vector<RelationMember> members)
    {
        SheetRelation& r = sheet.add_relation(prototypes().find_relation(name), 300, 300);
        for (const RelationMember& m : members) {
            if (sheet.attach(r, m) != AttachOutcome::Attached) {
                ++attach_failures;
            }
        }
        return r;
    }
};

// One model per size, its records and its stream bytes, made once.
struct Fixture {
    std::unique_ptr<Model> model;
    ModelRecords records;
    std::vector<QByteArray> streams;
    QTemporaryDir dir;
    ModelPaths paths;
};

std::map<int, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    return made;
}

Fixture& fixture(int n)
{
    std::unique_ptr<Fixture>& f = fixtures()[n];
    if (!f) {
        f = std::make_unique<Fixture>();
        f->model = std::make_unique<Model>(n);
        f->records = capture_model(f->model->sheet).records;
        f->streams = {encode_sheet(f->records.sheet), encode_objects(f->records.objects),
            encode_relations(f->records.relations), encode_notepad(f->records.notepad)};
        f->paths.base = f->dir.filePath(QStringLiteral("Model%1").arg(n));
        ModelSaveOptions options;
        options.user_name = QStringLiteral("bench");
        save_model(f->model->sheet, ModelDocument{QStringLiteral("Model"), {}, nullptr}, f->paths, options);
    }
    return *f;
}

bool usable(benchmark::State& state, const Fixture& f)
{
    if (!prototypes().complete()) {
        state.SkipWithError("primset not found in bin/objects: build it first");
        return false;
    }
    if (f.model->attach_failures != 0) {
        state.SkipWithError("the model could not be built");
        return false;
    }
    return true;
}

qint64 stream_bytes(const Fixture& f)
{
    qint64 total = 0;
    for (const QByteArray& s : f.streams) {
        total += s.size();
    }
    return total;
}

void set_counters(benchmark::State& state, const Fixture& f)
{
    state.counters["relations"] = static_cast<double>(f.records.relations.size());
    // Time per object of the model: flat while a stage grows linearly.
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(f.records.objects.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * stream_bytes(f));
}

// --- whole models ---------------------------------------------------------

void BM_SaveModel(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    ModelSaveOptions options;
    options.user_name = QStringLiteral("bench");
    options.write_xml_twin = state.range(1) != 0;
    const ModelDocument document{QStringLiteral("Model"), {}, nullptr};
    for (auto _ : state) {
        const ModelSaveResult r = save_model(f.model->sheet, document, f.paths, options);
        if (!r.ok) {
            state.SkipWithError("save failed");
            return;
        }
    }
    set_counters(state, f);
}

void BM_OpenModel(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    RecordingNotifier notifier;
    SheetModel sheet(notifier);
    ModelDocument document;
    for (auto _ : state) {
        const ModelOpenResult r = open_model(f.paths.model(), sheet, prototypes(), document);
        if (!r.ok) {
            state.SkipWithError("open failed");
            return;
        }
    }
    set_counters(state, f);
}

// --- libgsf alone on the same stream bytes --------------------------------
// The peers call libgsf directly, not through the project's compound-file
// classes: writing builds the compound file in memory (no disk, no atomic
// replace), reading opens the saved model file as open_model does and reads
// its four streams.

struct GsfUnref {
    void operator()(gpointer object) const
    {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <typename T> using Gsf = std::unique_ptr<T, GsfUnref>;

void BM_GsfWrite(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    gsf_init();
    for (auto _ : state) {
        Gsf<GsfOutput> sink(gsf_output_memory_new());
        Gsf<GsfOutfile> outfile(gsf_outfile_msole_new(sink.get()));
        bool ok = outfile != nullptr;
        for (int i = 0; ok && i < stream_names.size(); ++i) {
            const QByteArray name = stream_names[i].toUtf8();
            const QByteArray& bytes = f.streams[static_cast<size_t>(i)];
            Gsf<GsfOutput> child(gsf_outfile_new_child(outfile.get(), name.constData(), FALSE));
            ok = child != nullptr
                && gsf_output_write(
                    child.get(), static_cast<size_t>(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()))
                && gsf_output_close(child.get());
        }
        ok = gsf_output_close(GSF_OUTPUT(outfile.get())) && ok;
        benchmark::DoNotOptimize(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get())));
        if (!ok) {
            state.SkipWithError("libgsf could not write");
            return;
        }
    }
    set_counters(state, f);
}

void BM_GsfRead(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    gsf_init();
    const QByteArray path = QFile::encodeName(f.paths.model());
    for (auto _ : state) {
        Gsf<GsfInput> source(gsf_input_stdio_new(path.constData(), nullptr));
        Gsf<GsfInfile> root(source ? gsf_infile_msole_new(source.get(), nullptr) : nullptr);
        if (!root) {
            state.SkipWithError("libgsf could not open the model");
            return;
        }
        for (const QString& name : stream_names) {
            Gsf<GsfInput> stream(gsf_infile_child_by_name(root.get(), name.toUtf8().constData()));
            if (!stream) {
                continue;
            }
            QByteArray bytes(static_cast<qsizetype>(gsf_input_size(stream.get())), Qt::Uninitialized);
            if (!bytes.isEmpty()) {
                gsf_input_read(
                    stream.get(), static_cast<size_t>(bytes.size()), reinterpret_cast<guint8*>(bytes.data()));
            }
            benchmark::DoNotOptimize(bytes);
        }
    }
    set_counters(state, f);
}

// --- the stages between sheet and bytes ------------------------------------

void BM_Capture(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    for (auto _ : state) {
        CapturedModel captured = capture_model(f.model->sheet);
        benchmark::DoNotOptimize(captured);
    }
    set_counters(state, f);
}

// A floor for capture: the same heap blocks read in the same order (each
// object, its prototype and first attribute, its slider list, each slider
// and the attribute it shows; each relation, its prototype and its members'
// sliders), one word of each, with no record made. What this costs per
// object at each size is what the memory asks of capture.
void BM_CaptureTouchFloor(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    SheetModel& sheet = f.model->sheet;
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < sheet.objects().count(); ++i) {
            SheetObject& object = *sheet.objects().get(i);
            sum += object.x + object.prototype()->get_picture_kind();
            sum += object.prototype()->get_attributes().get(0)->type;
            for (int k = 0; k < object.sliders().count(); ++k) {
                const Slider& slider = *object.sliders().get(k);
                sum += slider.position();
                if (const Attribute* a = slider.attribute()) {
                    sum += a->id;
                }
            }
        }
        for (int i = 0; i < sheet.relations().count(); ++i) {
            const SheetRelation& relation = *sheet.relations().get(i);
            sum += relation.x + relation.prototype()->get_picture_kind();
            for (const RelationMember& m : relation.members()) {
                sum += m.slider != nullptr ? m.slider->save_id : 0;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    set_counters(state, f);
}

void BM_Encode(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    for (auto _ : state) {
        QByteArray objects = encode_objects(f.records.objects);
        QByteArray relations = encode_relations(f.records.relations);
        benchmark::DoNotOptimize(objects);
        benchmark::DoNotOptimize(relations);
    }
    set_counters(state, f);
}

void BM_Decode(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    const PrototypeRecordKinds kinds(prototypes());
    for (auto _ : state) {
        std::vector<ObjectRecord> objects;
        std::vector<RelationRecord> relations;
        DecodeFailure failure;
        if (!decode_objects(f.streams[1], ModelFormat::ver081, kinds, objects, failure)
            || !decode_relations(f.streams[2], kinds, relations, failure)) {
            state.SkipWithError("decode failed");
            return;
        }
    }
    set_counters(state, f);
}

void BM_Restore(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    RecordingNotifier notifier;
    for (auto _ : state) {
        SheetModel sheet(notifier);
        if (!restore_model(f.records, sheet, prototypes()).ok) {
            state.SkipWithError("restore failed");
            return;
        }
    }
    set_counters(state, f);
}

// A floor for restore: the blocks one restore asks the allocator for, of
// the same sizes in the same order, each filled once, then all freed, as
// BM_Restore makes a model and drops it. No constructor runs and nothing
// is looked up: what is left is the allocator and the fresh memory.
void BM_RestoreHeapFloor(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    std::vector<std::size_t> sizes;
    sizes.reserve(static_cast<std::size_t>(100 * state.range(0)));
    {
        RecordingNotifier notifier;
        SheetModel sheet(notifier);
        const heap_count::SizeRecording recording(sizes);
        (void)restore_model(f.records, sheet, prototypes());
    }
    std::vector<void*> blocks(sizes.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            blocks[i] = std::malloc(sizes[i]);
            std::memset(blocks[i], 1, sizes[i]);
        }
        benchmark::ClobberMemory();
        for (void* block : blocks) {
            std::free(block);
        }
    }
    set_counters(state, f);
    state.counters["blocks"] = static_cast<double>(sizes.size());
}

void BM_XmlTwin(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    const QDate date(2024, 3, 5);
    qsizetype twin_bytes = 0;
    for (auto _ : state) {
        QByteArray twin = build_model_xml_twin(f.records, date, QStringLiteral("bench"), QStringLiteral("Model"));
        twin_bytes = twin.size();
        benchmark::DoNotOptimize(twin);
    }
    set_counters(state, f);
    state.counters["twin_bytes"] = static_cast<double>(twin_bytes);
}

// The twin as a save makes it: built in pieces that go to the file as they
// are made, so that a large twin is never fresh memory as a whole.
void BM_XmlTwinStreamed(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    const QString path = f.dir.filePath(QStringLiteral("streamed.xml"));
    for (auto _ : state) {
        if (!write_model_xml_twin(
                path, f.records, QDate(2024, 3, 5), QStringLiteral("bench"), QStringLiteral("Model"))) {
            state.SkipWithError("write failed");
            return;
        }
    }
    set_counters(state, f);
}

// Writing a twin already built: the file, without building it.
void BM_XmlTwinWrite(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    if (!usable(state, f)) {
        return;
    }
    const QByteArray twin
        = build_model_xml_twin(f.records, QDate(2024, 3, 5), QStringLiteral("bench"), QStringLiteral("Model"));
    const QString path = f.dir.filePath(QStringLiteral("twin.xml"));
    for (auto _ : state) {
        if (!write_model_xml_twin(path, twin)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    set_counters(state, f);
    state.counters["twin_bytes"] = static_cast<double>(twin.size());
}

// --- heap blocks and bytes per object -------------------------------------
// Not a timing: what building a model, capturing it and restoring it ask of
// the allocator, per object of the model (its sliders and relations
// included). The time of one pass is reported too, but it is the counters
// that matter.

void BM_HeapPerObject(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Fixture& f = fixture(n);
    if (!usable(state, f)) {
        return;
    }
    const double objects = n;
    for (auto _ : state) {
        {
            const heap_count::HeapCount count;
            auto model = std::make_unique<Model>(n);
            const heap_count::Totals t = count.totals();
            state.counters["model_blocks"] = static_cast<double>(t.allocations) / objects;
            state.counters["model_bytes"] = static_cast<double>(t.live_bytes) / objects;
        }
        {
            const heap_count::HeapCount count;
            CapturedModel captured = capture_model(f.model->sheet);
            const heap_count::Totals t = count.totals();
            state.counters["capture_blocks"] = static_cast<double>(t.allocations) / objects;
            state.counters["capture_bytes"] = static_cast<double>(t.live_bytes) / objects;
        }
        {
            RecordingNotifier notifier;
            const heap_count::HeapCount count;
            auto sheet = std::make_unique<SheetModel>(notifier);
            (void)restore_model(f.records, *sheet, prototypes());
            const heap_count::Totals t = count.totals();
            state.counters["restore_blocks"] = static_cast<double>(t.allocations) / objects;
            state.counters["restore_bytes"] = static_cast<double>(t.live_bytes) / objects;
        }
    }
}

constexpr auto unit = benchmark::kMillisecond;

// Second argument: 1 with the XML twin, 0 without.
BENCHMARK(BM_SaveModel)->ArgsProduct({{1000, 10000}, {1, 0}})->ArgNames({"objects", "twin"})->Unit(unit);
BENCHMARK(BM_OpenModel)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_GsfWrite)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_GsfRead)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Capture)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_CaptureTouchFloor)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Encode)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Decode)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Restore)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_RestoreHeapFloor)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_XmlTwin)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_XmlTwinStreamed)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_XmlTwinWrite)->Arg(1000)->Arg(10000)->ArgName("objects")->Unit(unit);

// Sizes between, to see where the time per object changes. The stages that
// walk the whole model in memory go on to 6,000 and 8,000 objects: their
// time per object stays flat while the model fits in the processor's
// caches and steps up where it stops fitting.
BENCHMARK(BM_SaveModel)->ArgsProduct({{2000, 4000}, {1, 0}})->ArgNames({"objects", "twin"})->Unit(unit);
BENCHMARK(BM_OpenModel)->Arg(2000)->Arg(4000)->Arg(6000)->Arg(8000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Capture)->Arg(2000)->Arg(4000)->Arg(6000)->Arg(8000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_CaptureTouchFloor)->Arg(2000)->Arg(4000)->Arg(6000)->Arg(8000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Encode)->Arg(2000)->Arg(4000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Decode)->Arg(2000)->Arg(4000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_Restore)->Arg(2000)->Arg(4000)->Arg(6000)->Arg(8000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_RestoreHeapFloor)->Arg(2000)->Arg(4000)->Arg(6000)->Arg(8000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_XmlTwinStreamed)->Arg(2000)->Arg(4000)->ArgName("objects")->Unit(unit);
BENCHMARK(BM_HeapPerObject)->Arg(1000)->Arg(10000)->ArgName("objects")->Iterations(1)->Unit(unit);

} // namespace

int main(int argc, char** argv)
{
    // primset draws its pictures with QtGui: an offscreen application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The models hold clones of primset's prototypes: free them while the
    // application and the plug-in are still there.
    fixtures().clear();
    return 0;
}
