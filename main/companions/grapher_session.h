#pragma once
// Everything the main program (or the command-line runner) needs to show
// graphs: it starts the graph program with the per-run token and the ports
// in its environment, links to it, keeps the graph records and takes the
// graph program's reports from the companion server. Needs only a
// QCoreApplication.

#include "companions/companion_server.h"
#include "companions/graph_link.h"
#include "companions/graph_messages.h"
#include "companions/graph_record.h"
#include "companions/graph_reports.h"

#include <memory>

namespace tessary {

class GrapherSession {
public:
    struct Options {
        // The graph program; empty: do not start it (it runs already).
        QString program;
        int language_index = 2;
        std::uint16_t grapher_port = port_from_environment("TESSARY_PORT_GRAPHER", 5300);
        std::uint16_t editor_port = port_from_environment("TESSARY_PORT_EDITOR", 5200);
        // How long the first message may wait for a just-started program.
        int start_grace_ms = 10000;
    };

    // `server` must be listening and outlive the session; its token is the
    // one handed to the graph program.
    GrapherSession(const Options& options, CompanionServer& server, const QByteArray& token,
        GraphRegistry::HistoryFn history = {});
    ~GrapherSession();

    GrapherSession(const GrapherSession&) = delete;
    GrapherSession& operator=(const GrapherSession&) = delete;

    // False when the program was asked for and could not be started; the
    // records still work, their messages are lost (and traced).
    bool program_started() const { return program_started_; }

    GraphRegistry& registry() { return registry_; }
    CompanionLink& link() { return *link_; }

    // The user closes the model window: quit goes out, and the graph
    // program is given `wait_ms` to end.
    void quit(int wait_ms = 3000);

private:
    CompanionServer& server_;
    std::unique_ptr<CompanionLink> link_;
    WireGraphWriter writer_;
    GraphRegistry registry_;
    GraphReportsToRecords reports_;
    CompanionProcess process_;
    bool program_started_ = false;
};

} // namespace tessary
