// What one run step costs the main program's side of the graph link:
// building the values of every graph window, and handing messages over
// through the link's queue and worker to a peer that reads everything,
// against the floor of writing the same bytes straight to a socket.
#include "companions/graph_link.h"
#include "companions/graph_messages.h"
#include "companions/graph_record.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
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
    GraphRegistry registry(writer);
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

// A peer on its own thread that reads everything and counts the bytes.
class ReadingPeer {
public:
    // Takes the next connection of `server`; false when none came.
    bool accept(QTcpServer& server)
    {
        if (!server.waitForNewConnection(5000))
            return false;
        QTcpSocket* peer = server.nextPendingConnection();
        peer->setParent(nullptr);
        peer->moveToThread(nullptr);
        reader_ = std::thread([this, peer] {
            peer->moveToThread(QThread::currentThread());
            while (!done_.load()) {
                if (peer->waitForReadyRead(20))
                    received_ += static_cast<std::size_t>(peer->readAll().size());
            }
            delete peer;
        });
        return true;
    }
    ~ReadingPeer()
    {
        done_ = true;
        if (reader_.joinable())
            reader_.join();
    }
    std::size_t received() const { return received_.load(); }
    // Waits until `bytes` in all have arrived; false after 30 s.
    bool wait_for(std::size_t bytes) const
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (received_.load() < bytes) {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<std::size_t> received_{0};
    std::thread reader_;
};

const QByteArray step_message = QByteArray(297, '\x09') + "xxx";

// One run step's hand-over, whole: a batch of values messages goes through
// the link's queue and worker until the last byte has reached the reading
// peer. Compare with BM_SocketFloor of the same batch.
void BM_LinkHandOver(benchmark::State& state)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    CompanionLink::Options options;
    options.port = server.serverPort();
    options.max_queued = 1 << 20;
    CompanionLink link(options);
    link.send(step_message); // connects
    ReadingPeer peer;
    if (!peer.accept(server) || !peer.wait_for(static_cast<std::size_t>(step_message.size()))) {
        state.SkipWithError("no connection");
        return;
    }
    const auto batch = static_cast<std::size_t>(state.range(0));
    std::size_t expected = peer.received();
    for (auto _ : state) {
        for (std::size_t i = 0; i < batch; ++i)
            link.send(step_message);
        expected += batch * static_cast<std::size_t>(step_message.size());
        if (!peer.wait_for(expected)) {
            state.SkipWithError("messages lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * step_message.size());
    state.counters["dropped"] = static_cast<double>(link.counters().dropped);
}
BENCHMARK(BM_LinkHandOver)->Arg(1)->Arg(9)->Arg(64)->UseRealTime();

// The floor: the same batch written straight to a socket from this thread,
// without a queue or a worker, until the peer has read it all.
void BM_SocketFloor(benchmark::State& state)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ReadingPeer peer;
    if (!client.waitForConnected(5000) || !peer.accept(server)) {
        state.SkipWithError("no connection");
        return;
    }
    const auto batch = static_cast<std::size_t>(state.range(0));
    std::size_t expected = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < batch; ++i)
            client.write(step_message);
        while (client.bytesToWrite() > 0)
            client.waitForBytesWritten(1000);
        expected += batch * static_cast<std::size_t>(step_message.size());
        if (!peer.wait_for(expected)) {
            state.SkipWithError("bytes lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * step_message.size());
}
BENCHMARK(BM_SocketFloor)->Arg(1)->Arg(9)->Arg(64)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
