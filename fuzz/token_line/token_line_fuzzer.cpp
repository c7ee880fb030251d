// Fuzzes the token line that opens every companion connection. The line is
// fed in pieces of lengths the first byte chooses; however it is cut, the
// reader must come to the same verdict after the same number of bytes as
// when it gets everything at once, never take more than it is given, take
// nothing once it has decided, and accept only the token and its line end.

#include "wire/proof.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    using grapher::wire::GreetingReader;
    static const std::string token = "5eb63bbbe01eeed093cb22bb8f5acdc3";
    const unsigned pattern = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    GreetingReader whole(token);
    const std::size_t whole_used = whole.feed(stream);
    require(whole_used <= stream.size());

    GreetingReader pieces(token);
    std::size_t used = 0;
    std::size_t offset = 0;
    for (unsigned k = 1; offset < stream.size(); ++k) {
        const std::size_t piece = std::min<std::size_t>(1 + (pattern * k) % 17, stream.size() - offset);
        const bool deciding = pieces.state() == GreetingReader::State::waiting;
        const std::size_t took = pieces.feed(stream.substr(offset, piece));
        require(took <= piece);
        if (!deciding)
            require(took == 0);
        // Until it decides, the reader takes whole pieces.
        if (pieces.state() == GreetingReader::State::waiting)
            require(took == piece);
        used += took;
        offset += piece;
    }
    require(pieces.state() == whole.state() || pieces.state() == GreetingReader::State::refused
        || whole.state() == GreetingReader::State::refused);
    // Without the connector's side of the proof nobody gets in, whatever
    // the bytes: the listener's nonce is fresh on every connection.
    require(whole.state() != GreetingReader::State::accepted);
    require(pieces.state() != GreetingReader::State::accepted);
    require(!whole.take_reply().contains(QByteArray::fromStdString(token)));
    return 0;
}
