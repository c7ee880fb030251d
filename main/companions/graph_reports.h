#pragma once
// The graph program's reports, as the companion server receives them, go to
// the graph records: a closed window drops its record, an opened one is
// remembered so that the model window can move the graph windows with it.

#include "companions/companion_server.h"
#include "companions/graph_record.h"

namespace tessary {

class GraphReportsToRecords final : public GraphReportHandler {
public:
    explicit GraphReportsToRecords(GraphRegistry& registry)
        : registry_(registry)
    {
    }
    void window_closed(int id) override { registry_.window_closed(id); }
    void window_opened(std::uint32_t handle) override { registry_.companion_window_opened(handle); }

private:
    GraphRegistry& registry_;
};

} // namespace tessary
