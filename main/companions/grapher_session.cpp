/*
 * Joins the registry, writer and link to the companion server and starts the graph program if one
 * is named. Requests run from registry_ through writer_ to link_; reports come back from the
 * server through reports_.
 */
#include "companions/grapher_session.h"

namespace tessary {

namespace {

std::unique_ptr<CompanionLink> make_link(const GrapherSession::Options& options, const QByteArray& token)
{
    CompanionLink::Options link;
    link.port = options.grapher_port;
    link.token = token;
    link.first_connect_grace_ms = options.program.isEmpty() ? 0 : options.start_grace_ms;
    return std::make_unique<CompanionLink>(link);
}

} // namespace

GrapherSession::GrapherSession(
    const Options& options, CompanionServer& server, const QByteArray& token, GraphRegistry::HistoryFn history)
    : server_(server)
    , link_(make_link(options, token))
    , writer_(*link_)
    , registry_(writer_, std::move(history))
    , reports_(registry_)
{
    // Registered before the program starts, so that its first report finds a handler.
    server_.set_graph_handler(&reports_);
    if (options.program.isEmpty())
        return;
    CompanionEnvironment environment;
    environment.token = token;
    environment.server_port = server_.port();
    environment.grapher_port = options.grapher_port;
    environment.editor_port = options.editor_port;
    program_started_ = process_.start(options.program, companion_arguments(options.language_index), environment);
}

GrapherSession::~GrapherSession()
{
    // The server outlives the session, so it must let go of reports_ before that member is
    // destroyed.
    server_.set_graph_handler(nullptr);
}

void GrapherSession::quit(int wait_ms)
{
    // Each wait has its own limit, so 3000 ms can add up to about 6 seconds.
    registry_.quit();
    link_->wait_until_idle(wait_ms);
    process_.wait_for_exit(wait_ms);
}

} // namespace tessary
