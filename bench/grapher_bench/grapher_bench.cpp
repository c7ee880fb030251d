// grapher's two speed goals: ingesting values messages over loopback, and
// redrawing a plot of 5 series × 10,000 points offscreen.

#include "grapher/core/graph_session.h"
#include "plot/plot_renderer.h"
#include "wire/wire.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

using namespace grapher;

namespace {

constexpr int series_count = 5;

// "t" takes index 0, so s0 to s4 have the indexes 1 to 5 that both benchmarks use when they set
// values.
wire::OpenMessage open_message(std::uint8_t id)
{
    wire::OpenMessage open{id, 3, {}};
    open.series.push_back({"t", 0, 1e6});
    for (int s = 0; s < series_count; ++s)
        open.series.push_back({QByteArray("s") + QByteArray::number(s), -100, 100});
    return open;
}

// Pre-encoded values messages: one record of 5 series each.
QByteArray values_stream(int messages)
{
    QByteArray stream;
    for (int i = 0; i < messages; ++i) {
        wire::OutgoingRecord record{1, {}};
        // The values stay between -80 and 86, inside the -100 to 100 that open_message() declares.
        for (int s = 0; s < series_count; ++s)
            record.values.push_back({static_cast<std::uint8_t>(s + 1), 80 * std::sin(i * 0.001 * (s + 1)) + i % 7});
        // The receiver waits for exactly `messages` messages, so the count only comes out right if
        // each record encodes to one message.
        for (const auto& m : wire::encode_values({record}))
            stream += m;
    }
    return stream;
}

// A sender thread writes the stream, encoded beforehand, while this thread reads, decodes and
// applies it. Connecting and closing are inside the timed loop too, spread over the many messages
// of one iteration.
void ingest_over_loopback(benchmark::State& state)
{
    const int messages = static_cast<int>(state.range(0));
    const QByteArray stream = values_stream(messages);
    for (auto _ : state) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        quint16 port = server.serverPort();
        std::thread sender([&stream, port] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (!socket.waitForConnected(5000))
                return;
            // No event loop runs in this thread, so the waitFor calls are what moves the data out.
            for (qsizetype at = 0; at < stream.size(); at += 64 * 1024) {
                socket.write(stream.mid(at, 64 * 1024));
                socket.waitForBytesWritten(5000);
            }
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) { }
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState)
                socket.waitForDisconnected(5000);
        });
        server.waitForNewConnection(5000);
        QTcpSocket* peer = server.nextPendingConnection();
        GraphSession session;
        session.apply(open_message(1));
        wire::MessageDecoder decoder;
        int received = 0;
        // Bytes already buffered are checked first, because waitForReadyRead waits for new ones
        // and could sit out its 5 s when the rest has already arrived.
        while (peer && received < messages && (peer->bytesAvailable() > 0 || peer->waitForReadyRead(5000))) {
            QByteArray bytes = peer->read(64 * 1024);
            decoder.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            // A read of up to 64 KiB can hold many messages and end inside one, so all complete
            // ones are taken before reading on.
            while (auto message = decoder.next()) {
                session.apply(*message);
                ++received;
            }
        }
        // Must come before the end of the loop body, since destroying a thread that is still
        // joinable ends the program.
        sender.join();
        if (received != messages)
            state.SkipWithError("not every message arrived");
        benchmark::DoNotOptimize(session.document(1)->row_count());
    }
    state.counters["messages_per_s"] = benchmark::Counter(
        static_cast<double>(messages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time is used because the sender's work and the waits for data don't show in this thread's
// CPU time.
BENCHMARK(ingest_over_loopback)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void redraw_plot(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    GraphSession session;
    session.apply(open_message(1));
    GraphDocument& document = *session.document(1);
    for (int s = 1; s <= series_count; ++s)
        document.set_shown(s, true);
    // Each pass sets index 0 and the five series, then commits them as one row. With 10,000
    // points, index 0 runs from 0 to 99.99.
    for (int i = 0; i < points; ++i) {
        document.set_value(0, static_cast<float>(i) * 0.01F, false);
        for (int s = 1; s <= series_count; ++s)
            document.set_value(s, static_cast<float>(30 * s * std::sin(i * 0.002 * s) + (i % 13) * 0.3), false);
        document.commit_row();
    }
    // The view is scaled once, before timing, so the loop measures painting alone.
    PlotView view;
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    view.reset(image.size());
    view.origin_x = 60;
    view.rescale();
    for (auto _ : state) {
        QPainter painter(&image);
        paint_plot(painter, image.size(), view, document.plot_data());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = static_cast<double>(points * series_count);
}
BENCHMARK(redraw_plot)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QGuiApplication is built, which picks its platform plugin then; with
    // offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
