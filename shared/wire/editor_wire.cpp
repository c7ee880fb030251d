/*
 * Builds and reads the messages exchanged with the editor. Reports start with a sender byte and a
 * code byte, and read_editor_report checks the code and payload of one that has already been split
 * up. Commands arrive as a byte stream and close with an end mark: feed collects the bytes, next
 * hands out one command at a time, and parse judges the front of the buffer without changing it.
 * The encoders return an empty array for input they refuse, so callers must check for that before
 * sending.
 */
#include "wire/editor_wire.h"

#include <algorithm>

namespace editor_wire {

namespace {

bool is_upper_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool valid_utf8(std::string_view bytes)
{
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Decoding replaces broken sequences with a substitute character, so encoding again gives
    // different bytes and the comparison fails.
    return text.toUtf8() == QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray report(Report code)
{
    QByteArray m;
    m.append(static_cast<char>(editor_sender));
    m.append(static_cast<char>(code));
    return m;
}

QByteArray with_text(Report code, const QByteArray& text)
{
    QByteArray m = report(code);
    // The length takes one byte, so a text of 256 bytes would be announced as 0. Callers pass a
    // text that has already been through is_entity_guid or is_library_name.
    m.append(static_cast<char>(static_cast<std::uint8_t>(text.size())));
    m.append(text);
    return m;
}

std::string_view view(const QByteArray& bytes)
{
    // The view points into the array, which must outlive it and stay unchanged.
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

bool is_entity_guid(std::string_view bytes)
{
    // The form is 8, 4 and 20 upper-case hex digits joined by dashes. The size is tested first so
    // that the two index reads stay in range.
    if (bytes.size() != 34 || bytes[8] != '-' || bytes[13] != '-')
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (i != 8 && i != 13 && !is_upper_hex(bytes[i]))
            return false;
    return true;
}

bool is_library_name(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > max_text_bytes || bytes == "." || bytes == "..")
        return false;
    for (char c : bytes) {
        // Where char is signed, the bytes of non-ASCII letters are negative and would fall below
        // 0x20 without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return valid_utf8(bytes);
}

QByteArray encode_trial_started(const QString& guid)
{
    const QByteArray text = guid.toUtf8();
    if (!is_entity_guid(view(text)))
        return {};
    return with_text(Report::trial_started, text);
}

QByteArray encode_trial_ended()
{
    return report(Report::trial_ended);
}

QByteArray encode_library_report(Report code, const QString& library)
{
    if (code != Report::library_changed && code != Report::library_removed && code != Report::library_added)
        return {};
    const QByteArray text = library.toUtf8();
    if (!is_library_name(view(text)))
        return {};
    return with_text(code, text);
}

QByteArray encode_closing()
{
    return report(Report::closing);
}

QByteArray encode_window_handle(std::uint32_t handle)
{
    QByteArray m = report(Report::window_handle);
    // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        m.append(static_cast<char>((handle >> shift) & 0xFF));
    return m;
}

std::optional<EditorReport> read_editor_report(std::uint8_t code, const QByteArray& payload)
{
    EditorReport out;
    // Any byte may come in here; a code without a case leaves the switch and gives nullopt at the
    // end.
    out.code = static_cast<Report>(code);
    switch (out.code) {
    case Report::trial_ended:
    case Report::closing:
        if (!payload.isEmpty())
            return std::nullopt;
        return out;
    case Report::trial_started:
        // The payload is the bare text, without the length byte that with_text puts before it.
        if (!is_entity_guid(view(payload)))
            return std::nullopt;
        out.text = QString::fromLatin1(payload);
        return out;
    case Report::library_changed:
    case Report::library_removed:
    case Report::library_added:
        if (!is_library_name(view(payload)))
            return std::nullopt;
        out.text = QString::fromUtf8(payload);
        return out;
    case Report::window_handle:
        if (payload.size() != 4)
            return std::nullopt;
        for (int i = 0; i < 4; ++i)
            out.handle |= static_cast<std::uint32_t>(static_cast<unsigned char>(payload[i])) << (8 * i);
        return out;
    }
    return std::nullopt;
}

QByteArray encode_select_combination(const std::vector<StatePair>& pairs)
{
    // The count must fit in its single byte. Zero attributes or states are refused below because
    // the decoder treats them as malformed.
    if (pairs.empty() || pairs.size() > 255)
        return {};
    QByteArray m;
    m.append(static_cast<char>(CommandCode::select_combination));
    m.append(static_cast<char>(pairs.size()));
    for (const auto& [attribute, state] : pairs) {
        if (attribute == 0 || state == 0)
            return {};
        m.append(static_cast<char>(attribute));
        m.append(static_cast<char>(state));
    }
    m.append(command_end.data(), static_cast<qsizetype>(command_end.size()));
    return m;
}

QByteArray encode_language(std::uint8_t index)
{
    QByteArray m;
    m.append(static_cast<char>(CommandCode::language));
    m.append(static_cast<char>(index));
    m.append(command_end.data(), static_cast<qsizetype>(command_end.size()));
    return m;
}

void CommandDecoder::feed(std::string_view bytes)
{
    buffer_.append(bytes);
}

// The buffer must not be empty, since the code byte is read at once. `used` and `out` are
// meaningful just when the outcome is complete.
CommandDecoder::Outcome CommandDecoder::parse(std::size_t& used, std::optional<Command>& out) const
{
    const std::string_view data(buffer_);
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
    // Past max_command_bytes a message is broken, not late.
    auto short_of
        = [&](std::size_t needed) { return needed <= max_command_bytes ? Outcome::need_more : Outcome::malformed; };
    auto ends_at = [&](std::size_t pos) {
        if (data.size() < pos + command_end.size())
            return short_of(pos + command_end.size());
        if (data.substr(pos, command_end.size()) != command_end)
            return Outcome::malformed;
        used = pos + command_end.size();
        return Outcome::complete;
    };

    switch (byte(0)) {
    case static_cast<std::uint8_t>(CommandCode::select_combination): {
        if (data.size() < 2)
            return Outcome::need_more;
        const std::size_t n = byte(1);
        if (n == 0)
            return Outcome::malformed;
        // Two pairs fill bytes 2 to 5, so the end mark is expected at 6. If the announced length
        // exceeds max_command_bytes, short_of rejects the message now instead of waiting for the
        // rest.
        const std::size_t end = 2 + 2 * n;
        if (data.size() < end)
            return short_of(end + command_end.size());
        SelectCombination select;
        select.pairs.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const StatePair pair{byte(2 + 2 * i), byte(3 + 2 * i)};
            if (pair.first == 0 || pair.second == 0)
                return Outcome::malformed;
            select.pairs.push_back(pair);
        }
        const Outcome outcome = ends_at(end);
        if (outcome == Outcome::complete)
            out = std::move(select);
        return outcome;
    }
    case static_cast<std::uint8_t>(CommandCode::language): {
        if (data.size() < 2)
            return Outcome::need_more;
        // The mark is looked for at a fixed place, not searched for, because an index of 120 is
        // itself an 'x' and would be taken for the start of the mark.
        const Outcome outcome = ends_at(2);
        if (outcome == Outcome::complete)
            out = SwitchLanguage{byte(1)};
        return outcome;
    }
    default: {
        // No lengths are known for other codes: the message runs to its "xxx".
        const auto end = data.find(command_end, 1);
        // At least one more byte is needed, so an unknown message is given up once
        // max_command_bytes have gathered without a mark.
        if (end == std::string_view::npos)
            return short_of(data.size() + 1);
        used = end + command_end.size();
        out = UnknownCommand{byte(0)};
        return Outcome::complete;
    }
    }
}

// Drops everything through the next end mark. If none has arrived, resyncing_ stays set and the
// search goes on after the next feed; a kept "xx" is completed by a following "x".
void CommandDecoder::skip_to_end_mark()
{
    const auto end = buffer_.find(command_end);
    if (end == std::string::npos) {
        // Keep what could be the start of the next end mark.
        const std::size_t keep = std::min(buffer_.size(), command_end.size() - 1);
        buffer_.erase(0, buffer_.size() - keep);
        resyncing_ = true;
        return;
    }
    buffer_.erase(0, end + command_end.size());
    resyncing_ = false;
}

// Call this until it returns nullopt, since one feed may bring several commands. Each turn of the
// loop either returns or removes at least one byte, so it ends.
std::optional<Command> CommandDecoder::next()
{
    for (;;) {
        if (resyncing_)
            skip_to_end_mark();
        if (resyncing_ || buffer_.empty())
            return std::nullopt;
        std::size_t used = 0;
        std::optional<Command> command;
        switch (parse(used, command)) {
        case Outcome::need_more:
            return std::nullopt;
        case Outcome::malformed:
            // Counted once per broken message, however many feeds the skipping takes. The code
            // byte goes first so that it cannot count as part of an end mark.
            ++dropped_;
            buffer_.erase(0, 1);
            resyncing_ = true;
            continue;
        case Outcome::complete:
            buffer_.erase(0, used);
            return command;
        }
    }
}

} // namespace editor_wire
