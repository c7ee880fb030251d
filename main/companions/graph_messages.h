#pragma once
// The graph records' requests written as the graph program's protocol
// bytes (the shared wire codec of grapher/core) and handed to a link.

#include "companions/graph_link.h"
#include "companions/graph_record.h"

#include <QByteArray>

namespace tessary {

class WireGraphWriter final : public GraphMessageWriter {
public:
    explicit WireGraphWriter(MessageSink& sink)
        : sink_(sink)
    {
    }

    void open(std::uint8_t id, GraphKind kind, const std::vector<GraphOpenSeries>& series) override;
    void values(const std::vector<GraphValuesRecord>& records) override;
    void control(GraphControl code) override;
    void quit() override;

private:
    MessageSink& sink_;
};

} // namespace tessary
