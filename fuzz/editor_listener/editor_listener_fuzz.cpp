// Feeds arbitrary bytes to the editor listener's command decoder the way a
// connection does, in pieces: memory stays bounded and every command it
// hands on is of its form.
#include "wire/editor_wire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    editor_wire::CommandDecoder decoder;
    std::size_t offset = 0;
    while (offset < size) {
        // The first byte of each piece says how long the piece is.
        const std::size_t piece = 1 + data[offset] % 64;
        const std::size_t take = std::min(piece, size - offset);
        decoder.feed(std::string_view(reinterpret_cast<const char*>(data) + offset, take));
        offset += take;
        while (const auto command = decoder.next()) {
            if (const auto* select = std::get_if<editor_wire::SelectCombination>(&*command)) {
                if (select->pairs.empty() || select->pairs.size() > 255)
                    __builtin_trap();
                for (const auto& [attribute, state] : select->pairs)
                    if (attribute == 0 || state == 0)
                        __builtin_trap();
            }
        }
        if (decoder.buffered_bytes() > editor_wire::max_command_bytes + 64)
            __builtin_trap();
    }
    return 0;
}
