// Feeds arbitrary bytes to the companion server's message splitter the way
// a connection does: in pieces, with a bounded buffer; the editor's reports
// then go through the checks that guard the library paths.
#include "companions/companion_server.h"
#include "wire/editor_wire.h"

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
            const tessary::CompanionMessage& message = *parsed.message;
            if (message.kind == tessary::CompanionMessage::Kind::Editor) {
                // A name the editor's reports get through is one plain folder name.
                const auto report = editor_wire::read_editor_report(message.editor_code, message.payload);
                if (report && !report->text.isEmpty()
                    && (report->text.contains(QLatin1Char('/')) || report->text.contains(QLatin1Char('\\'))
                        || report->text == QLatin1String("..") || report->text == QLatin1String(".")))
                    __builtin_trap();
            }
            buffer.erase(0, parsed.used);
        }
        if (buffer.size() >= limit)
            buffer.clear();
    }
    return 0;
}
