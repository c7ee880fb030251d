/*
 * Turns the registry's requests into encoded messages and passes them to the sink in the order the
 * codec returns them. Nothing is kept between calls, so the caller must see to it that a window's
 * open request precedes its values.
 */
#include "companions/graph_messages.h"

#include "wire/wire.h"

namespace tessary {

namespace wire = grapher::wire;

void WireGraphWriter::open(std::uint8_t id, GraphKind kind, const std::vector<GraphOpenSeries>& series)
{
    std::vector<wire::SeriesHeader> headers;
    headers.reserve(series.size());
    for (const auto& s : series)
        headers.push_back({s.legend.toUtf8(), s.minimum, s.maximum});
    // The cast hands over the bare number, so both enums must number the kinds alike. One open
    // request may yield several messages.
    for (auto& message : wire::encode_open(id, static_cast<wire::PageKind>(kind), headers))
        sink_.send(std::move(message));
}

void WireGraphWriter::values(const std::vector<GraphValuesRecord>& records)
{
    std::vector<wire::OutgoingRecord> out;
    out.reserve(records.size());
    for (const auto& record : records)
        out.push_back({record.id, record.values});
    for (auto& message : wire::encode_values(out))
        sink_.send(std::move(message));
}

void WireGraphWriter::control(GraphControl code)
{
    // Mapped by name, so renumbering GraphControl does not change what is encoded.
    switch (code) {
    case GraphControl::KeepGraphs:
        sink_.send(wire::encode_control(wire::Control::keep));
        break;
    case GraphControl::Minimise:
        sink_.send(wire::encode_control(wire::Control::minimise));
        break;
    case GraphControl::Restore:
        sink_.send(wire::encode_control(wire::Control::restore));
        break;
    case GraphControl::Raise:
        sink_.send(wire::encode_control(wire::Control::raise));
        break;
    }
}

void WireGraphWriter::quit()
{
    sink_.send(wire::encode_quit());
}

} // namespace tessary
