// Feeds arbitrary bytes through the companion server's own reader of one
// connection, in pieces as a socket hands them over, within the buffer the
// server allows: the token line, then messages. The editor's reports then go
// through the checks that guard the library paths.
//
// The first byte chooses the opening: even, the right token line comes
// first and the rest are messages; odd, the rest is the whole stream, token
// line included.
#include "companions/companion_server.h"
#include "wire/editor_wire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    constexpr std::size_t limit = 1024;
    const QByteArray token("0123456789abcdef");
    QByteArray stream;
    if (data[0] % 2 == 0)
        stream = token + '\n';
    stream.append(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    tessary::CompanionReader reader(token, limit);
    std::size_t offset = 0;
    const auto total = static_cast<std::size_t>(stream.size());
    while (offset < total) {
        if (reader.room() == 0)
            reader.drop_buffer();
        // The first byte of each piece says how long the piece is.
        const std::size_t piece = 1 + static_cast<unsigned char>(stream[static_cast<qsizetype>(offset)]) % 64;
        const std::size_t take = std::min({piece, total - offset, reader.room()});
        reader.append(stream.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(take)));
        offset += take;
        for (bool more = true; more;) {
            const tessary::CompanionReader::Step step = reader.next();
            if (reader.buffered() > limit)
                __builtin_trap();
            switch (step.kind) {
            case tessary::CompanionReader::Step::Kind::TokenRefused:
                return 0; // the server closes the connection
            case tessary::CompanionReader::Step::Kind::NeedMore:
            case tessary::CompanionReader::Step::Kind::Unsplittable:
                more = false;
                break;
            case tessary::CompanionReader::Step::Kind::Message: {
                if (!reader.token_accepted() || !step.message)
                    __builtin_trap();
                const tessary::CompanionMessage& message = *step.message;
                if (message.kind != tessary::CompanionMessage::Kind::Editor)
                    break;
                // A name the editor's reports get through is one plain folder name.
                const auto report = editor_wire::read_editor_report(message.editor_code, message.payload);
                if (report && !report->text.isEmpty()
                    && (report->text.contains(QLatin1Char('/')) || report->text.contains(QLatin1Char('\\'))
                        || report->text == QLatin1String("..") || report->text == QLatin1String(".")))
                    __builtin_trap();
                break;
            }
            }
        }
    }
    return 0;
}
