#include "cli/grapher_stream.h"

#include "companions/graph_link.h"
#include "companions/graph_messages.h"
#include "run/run_rows.h"
#include "wire/proof.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace tessary::cli {

namespace {

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Whether something accepts connections on the local port. With the token
// we say who we are, so that the graph program does not log a stranger.
bool listening(std::uint16_t port, const QByteArray& token)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!probe.waitForConnected(500))
        return false;
    // A listener that cannot prove the token is not our graph program.
    if (!token.isEmpty() && !grapher::wire::prove_to_listener(probe, token.toStdString(), 500))
        return false;
    probe.disconnectFromHost();
    return true;
}

std::uint16_t free_port()
{
    QTcpServer server;
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return server.serverPort();
}

} // namespace

GrapherStream::GrapherStream(GrapherStreamOptions options)
    : options_(std::move(options))
{
    if (options_.program.isEmpty())
        options_.program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("grapher"));
}

// The graph program is left running on purpose: nothing here ends it.
GrapherStream::~GrapherStream()
{
    graph_.reset();
    session_.reset();
    server_.reset();
}

bool GrapherStream::connect(QString& error)
{
    QByteArray token = qgetenv("TESSARY_TOKEN");
    grapher_port_ = port_from_environment("TESSARY_PORT_GRAPHER", 5300);
    const std::uint16_t editor_port = port_from_environment("TESSARY_PORT_EDITOR", 5200);
    const bool reuse = !token.isEmpty() && listening(grapher_port_, token);
    if (token.isEmpty())
        token = make_companion_token();

    CompanionServer::Options server_options;
    // The reports port: the usual one, or a free one when it is taken (the
    // graph program we start is told which).
    server_options.port = port_from_environment("TESSARY_PORT_SERVER", 5100);
    server_options.token = token;
    server_ = std::make_unique<CompanionServer>(server_options, nullptr, nullptr);
    if (!server_->start()) {
        error = QStringLiteral("cannot listen for the graph program's reports");
        return false;
    }

    if (!reuse) {
        if (listening(grapher_port_, {})) {
            // Another user's (or another token's) graph program holds the
            // usual port: ours takes a free one.
            grapher_port_ = free_port();
            if (grapher_port_ == 0) {
                error = QStringLiteral("no free port for the graph program");
                return false;
            }
        }
        CompanionEnvironment environment;
        environment.token = token;
        environment.server_port = server_->port();
        environment.editor_port = editor_port;
        environment.grapher_port = grapher_port_;
        QProcess process;
        process.setProgram(options_.program);
        process.setArguments(companion_arguments(options_.language_index));
        process.setProcessEnvironment(environment.apply(QProcessEnvironment::systemEnvironment()));
        // Detached and without our pipes: it outlives tessary-cli and never
        // holds the caller's output open.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            error = QStringLiteral("cannot start the graph program %1").arg(options_.program);
            return false;
        }
        started_ = true;
        if (!wait_until([&] { return listening(grapher_port_, token); }, options_.wait_ms)) {
            error = QStringLiteral("the graph program %1 does not listen on port %2")
                        .arg(options_.program)
                        .arg(grapher_port_);
            return false;
        }
    }

    GrapherSession::Options session_options;
    session_options.language_index = options_.language_index;
    session_options.grapher_port = grapher_port_;
    session_options.editor_port = editor_port;
    session_ = std::make_unique<GrapherSession>(session_options, *server_, token);
    return true;
}

bool GrapherStream::open_window(SheetModel& model, const std::vector<RunColumn>& columns, QString& error)
{
    graph_ = std::make_unique<ModelGraph>(session_->registry());
    switch (graph_->open(1, columns, sheet_has_computing_relation(model))) {
    case ModelGraph::Outcome::Opened:
        return true;
    case ModelGraph::Outcome::TooFewSeries:
        error = QStringLiteral("a graph needs at least two sliders, the model shows %1").arg(columns.size());
        return false;
    case ModelGraph::Outcome::NoComputingRelation:
        error = QStringLiteral("the model has no computing relation to run");
        return false;
    case ModelGraph::Outcome::NoWindowNumber:
        break;
    }
    error = QStringLiteral("no graph window number is free");
    return false;
}

bool GrapherStream::finish(QString& error)
{
    CompanionLink& link = session_->link();
    // The report of the window comes after the graph program took the open
    // message; it answers with a request to raise its windows, which goes
    // out before we wait for the link to be idle.
    if (started_ && !wait_until([&] { return !session_->registry().companion_windows().empty(); }, options_.wait_ms)) {
        error = QStringLiteral("the graph program did not report its window");
        return false;
    }
    const bool idle = link.wait_until_idle(options_.wait_ms);
    const CompanionLink::Counters counters = link.counters();
    if (!idle || counters.dropped != 0 || counters.refused != 0) {
        error = QStringLiteral("%1 messages to the graph program were lost").arg(counters.dropped + counters.refused);
        return false;
    }
    return true;
}

std::size_t GrapherStream::messages_sent() const
{
    return session_ ? session_->link().counters().sent : 0;
}

} // namespace tessary::cli
