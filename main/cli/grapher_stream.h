#pragma once
// "run --grapher": a graph program to show the run in. One that listens on
// the graph port and shares our token (TESSARY_TOKEN in the environment) is
// used as it is; otherwise a new one is started on its own, with a fresh
// token and a free port when the usual one is taken, and it keeps running
// after tessary-cli ends so that the graph can be looked at.

#include "companions/companion_server.h"
#include "companions/grapher_session.h"
#include "companions/model_graph.h"

#include <QTextStream>

#include <memory>

namespace tessary::cli {

struct GrapherStreamOptions {
    QString program; // the graph program; empty: "grapher" beside tessary-cli
    int language_index = 2;
    // How long to wait for the graph program to listen, and then to take
    // the window and the last values.
    int wait_ms = 20000;
};

class GrapherStream {
public:
    explicit GrapherStream(GrapherStreamOptions options);
    ~GrapherStream();
    GrapherStream(const GrapherStream&) = delete;
    GrapherStream& operator=(const GrapherStream&) = delete;

    // Finds or starts the graph program; false (with `error`) when there is
    // none to talk to.
    bool connect(QString& error);
    // Opens one graph window with the first five columns.
    bool open_window(SheetModel& model, const std::vector<RunColumn>& columns, QString& error);
    // After each step: the values of the window.
    void update() { session_->registry().graph_update(); }
    // Waits until every message went out and, when we started the graph
    // program, until it reported the window; false (with `error`) when
    // messages were lost.
    bool finish(QString& error);

    int window_id() const { return graph_ ? graph_->id() : 0; }
    int series_count() const { return graph_ ? graph_->series_count() : 0; }
    bool started_program() const { return started_; }
    std::uint16_t grapher_port() const { return grapher_port_; }
    std::size_t messages_sent() const;

private:
    GrapherStreamOptions options_;
    std::unique_ptr<CompanionServer> server_;
    std::unique_ptr<GrapherSession> session_;
    std::unique_ptr<ModelGraph> graph_;
    bool started_ = false;
    std::uint16_t grapher_port_ = 0;
};

} // namespace tessary::cli
