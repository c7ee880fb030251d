// Start-up cost of the palettes: the plug-in groups and the sample entity
// libraries read from a data folder. "First" is a first start (every picture
// written out), "Again" a later start over the same data folder.
// The program tree is found beside the bench: build/<preset>/bin.

#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/notifier.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using tessary::Palettes;

QString program_dir()
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return QDir(QString::fromStdString(self.parent_path().string()) + QStringLiteral("/../bin")).absolutePath();
}

QString objects_dir()
{
    return program_dir() + QStringLiteral("/objects");
}

QString shipped_dir()
{
    return program_dir() + QStringLiteral("/libraries");
}

void PalettesFirstStart(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<QTemporaryDir>();
        tessary::install_shipped_libraries(shipped_dir(), data->path());
        state.ResumeTiming();
        {
            tessary::RecordingNotifier notifier;
            Palettes palettes;
            palettes.load(objects_dir(), data->path());
            benchmark::DoNotOptimize(palettes.library_names());
        }
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PalettesFirstStart)->Unit(benchmark::kMillisecond);

void PalettesAgain(benchmark::State& state)
{
    QTemporaryDir data;
    tessary::install_shipped_libraries(shipped_dir(), data.path());
    {
        tessary::RecordingNotifier notifier;
        Palettes().load(objects_dir(), data.path());
    }
    for (auto _ : state) {
        tessary::RecordingNotifier notifier;
        Palettes palettes;
        palettes.load(objects_dir(), data.path());
        benchmark::DoNotOptimize(palettes.library_names());
    }
}
BENCHMARK(PalettesAgain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
