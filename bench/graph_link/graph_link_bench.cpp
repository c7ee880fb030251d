// What one run step costs the main program's side of the graph link:
// building the values of every graph window, and handing messages to the
// link worker, which writes them to a peer that reads everything.
#include "companions/graph_link.h"
#include "companions/graph_messages.h"
#include "companions/graph_record.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

using namespace tessary;

struct Slider final : GraphSeriesSource {
    double v = 0;
    double value() const override { return v; }
    double minimum() const override { return 0; }
    double maximum() const override { return 1000; }
};

struct CountingSink final : MessageSink {
    std::size_t messages = 0;
    std::size_t bytes = 0;
    void send(QByteArray message) override
    {
        ++messages;
        bytes += static_cast<std::size_t>(message.size());
    }
};

// Nine windows of five series: about what one values message can hold.
void BM_GraphUpdate(benchmark::State& state)
{
    CountingSink sink;
    WireGraphWriter writer(sink);
    RecordingNotifier notifier;
    GraphRegistry registry(writer, notifier);
    std::vector<Slider> sliders(static_cast<std::size_t>(state.range(0)) * 5);
    for (int w = 0; w < state.range(0); ++w) {
        GraphRecord* record = registry.open_graph(1, true);
        for (int s = 0; s < 5; ++s)
            registry.add_series(
                record, QStringLiteral("attribute %1 : object").arg(s), &sliders[static_cast<std::size_t>(w * 5 + s)]);
        registry.confirm(record->id);
    }
    double t = 0;
    for (auto _ : state) {
        t += 0.37;
        for (auto& s : sliders)
            s.v = t * 1.5 + 0.001;
        registry.graph_update();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["messages_per_step"]
        = benchmark::Counter(static_cast<double>(sink.messages) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GraphUpdate)->Arg(1)->Arg(9)->Arg(40);

// Messages handed to the link and written to a reading peer.
void BM_LinkThroughput(benchmark::State& state)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    std::atomic<bool> done{false};
    std::atomic<std::size_t> received{0};
    CompanionLink::Options options;
    options.port = server.serverPort();
    options.max_queued = 1 << 20;
    CompanionLink link(options);
    const QByteArray message = QByteArray(297, '\x09') + "xxx";
    link.send(message); // connects
    if (!server.waitForNewConnection(5000)) {
        state.SkipWithError("no connection");
        return;
    }
    QTcpSocket* peer = server.nextPendingConnection();
    peer->setParent(nullptr);
    peer->moveToThread(nullptr);
    std::thread reader([&] {
        peer->moveToThread(QThread::currentThread());
        while (!done.load()) {
            if (peer->waitForReadyRead(50))
                received += static_cast<std::size_t>(peer->readAll().size());
        }
        delete peer;
    });
    for (auto _ : state)
        link.send(message);
    link.wait_until_idle(60000);
    done = true;
    reader.join();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * message.size());
    state.counters["dropped"] = static_cast<double>(link.counters().dropped);
}
BENCHMARK(BM_LinkThroughput)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
