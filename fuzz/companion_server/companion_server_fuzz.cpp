// Feeds arbitrary bytes to the companion server's message splitter the way
// a connection does: in pieces, with a bounded buffer.
#include "companions/companion_server.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t limit = 1024;
    std::string buffer;
    std::size_t offset = 0;
    while (offset < size) {
        // The first byte of each piece says how long the piece is.
        const std::size_t piece = 1 + data[offset] % 64;
        const std::size_t take = std::min({piece, size - offset, limit - buffer.size()});
        buffer.append(reinterpret_cast<const char*>(data) + offset, take);
        offset += take;
        for (;;) {
            const auto parsed = tessary::parse_companion_message(buffer);
            if (parsed.status == tessary::CompanionParse::Status::NeedMore)
                break;
            if (parsed.status == tessary::CompanionParse::Status::Unknown) {
                buffer.clear();
                break;
            }
            if (parsed.used == 0 || parsed.used > buffer.size())
                __builtin_trap();
            buffer.erase(0, parsed.used);
        }
        if (buffer.size() >= limit)
            buffer.clear();
    }
    return 0;
}
