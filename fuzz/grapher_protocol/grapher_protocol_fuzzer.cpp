// Feeds arbitrary bytes, in arbitrary chunks, through the message decoder
// into a graph session, and through the report decoder.

#include "grapher/core/graph_session.h"
#include "wire/wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    grapher::GraphSession session;
    grapher::wire::MessageDecoder decoder;
    grapher::wire::ReportDecoder reports;
    // The first byte picks the chunk size, so split messages are covered too.
    std::size_t chunk = size > 0 ? static_cast<std::size_t>(data[0] % 64) + 1 : 1;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        auto piece = bytes.substr(at, chunk);
        decoder.feed(piece);
        while (auto message = decoder.next())
            session.apply(*message);
        if (decoder.buffered_bytes() > grapher::wire::max_message_bytes + chunk)
            std::abort();
        reports.feed(piece);
        while (reports.next()) { }
    }
    for (int id : session.ids()) {
        grapher::GraphDocument* document = session.document(id);
        document->keep(true);
        document->make_graph_from_open_table();
        document->clear_values();
    }
    return 0;
}
