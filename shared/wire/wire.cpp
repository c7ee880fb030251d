/*
 * Turns series headers, values, control codes and window reports into length-counted byte messages
 * and reads them back. The encoders for series and values start a new message when the next entry
 * would pass max_message_bytes or the one-byte count; all but the two window reports close with
 * line_end. Both decoders are incremental: feed appends bytes, and next is called until it returns
 * nothing. MessageDecoder goes by the counts and searches for line_end only to pass over an
 * unknown kind or to recover after a broken message.
 */
#include "wire/wire.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace grapher::wire {

namespace {

constexpr float float_max = std::numeric_limits<float>::max();
// The smallest positive normal float, about 1.18e-38, not the most negative value.
constexpr float float_min = std::numeric_limits<float>::min();

// The UTF-8 text cut to at most `limit` bytes without splitting a character.
QByteArray cut_utf8(const QByteArray& text, int limit)
{
    if (text.size() <= limit)
        return text;
    // text[end] is the first byte left out; if it continues a character, that character straddles
    // the cut and goes entirely. With limit 4, "abc" followed by the bytes C3 A9 steps from 4 back
    // to 3 and gives "abc".
    int end = limit;
    // Step back over continuation bytes (10xxxxxx) to a character start.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

// The length is one byte, so callers must pass at most 255 bytes: 256 would be written as 0 and
// the reader would lose its place. Names are cut to 255 first, and format_number yields at most 51
// characters.
void append_counted(QByteArray& out, const QByteArray& bytes)
{
    out.append(static_cast<char>(static_cast<std::uint8_t>(bytes.size())));
    out.append(bytes);
}

QByteArray finished(QByteArray body)
{
    body.append(line_end.data(), static_cast<qsizetype>(line_end.size()));
    return body;
}

} // namespace

// Writes plain decimal text without an exponent, with at least one digit after the point, whatever
// the locale. It takes ten significant digits, one more than a float needs to be read back
// unchanged. NaN and infinities give nothing, and each caller decides what that means.
std::optional<std::string> format_number(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The receiver keeps single-precision values: clamp into that range and
    // flush what it cannot hold to 0, which also bounds the text's length.
    value = std::clamp(value, -static_cast<double>(float_max), static_cast<double>(float_max));
    if (std::fabs(value) < static_cast<double>(float_min))
        return std::string("0.0");

    char scientific[64];
    auto result = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, 9);
    std::string_view sci(scientific, static_cast<std::size_t>(result.ptr - scientific));
    bool negative = sci.front() == '-';
    if (negative)
        sci.remove_prefix(1);
    auto e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    std::string_view exponent_text = sci.substr(e_pos + 1);
    // from_chars does not accept a leading plus sign.
    if (!exponent_text.empty() && exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // digits = d1 d2 d3 ... with the decimal point after `point` digits.
    int point = exponent + 1;
    int count = static_cast<int>(digits.size());
    std::string text = negative ? "-" : "";
    // The three cases are a value below 1, a whole number and a point among the digits. 0.05 has
    // digits "5" and point -1, giving "0.050"; 100 has "1" and 3, giving "100.0"; 12.5 has "125"
    // and 2, giving "12.50". The final zero is added in each case, so that a whole number does not
    // end in its point.
    if (point <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-point), '0');
        text += digits;
    } else if (point >= count) {
        text += digits;
        text.append(static_cast<std::size_t>(point - count), '0');
        text += '.';
    } else {
        text += digits.substr(0, static_cast<std::size_t>(point));
        text += '.';
        text += digits.substr(static_cast<std::size_t>(point));
    }
    text += '0';
    return text;
}

std::optional<float> parse_number(std::string_view text)
{
    if (text.empty() || text.size() > 400)
        return std::nullopt;
    std::string normal(text);
    // A comma serves as the decimal sign only when there is no point, and only the first one is
    // replaced: "1,5" reads as 1.5, while "1,234.5" and "1,2,3" stop at a comma and are refused
    // because the whole text must be used.
    if (normal.find('.') == std::string::npos) {
        auto comma = normal.find(',');
        if (comma != std::string::npos)
            normal[comma] = '.';
    }
    const char* first = normal.data();
    const char* last = first + normal.size();
    if (*first == '+')
        ++first;
    double value = 0;
    auto [ptr, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || ptr != last || !std::isfinite(value))
        return std::nullopt;
    // Must come before the cast: converting a double beyond the float range is undefined.
    if (std::fabs(value) > static_cast<double>(float_max))
        return std::nullopt;
    return static_cast<float>(value);
}

// An empty list still yields one message with count 0. A long list becomes several open messages
// with the same id and kind, so the receiver has to take them together.
std::vector<QByteArray> encode_open(std::uint8_t id, PageKind kind, const std::vector<SeriesHeader>& series)
{
    std::vector<QByteArray> messages;
    auto header = [&] {
        QByteArray m;
        m.append(static_cast<char>(MessageKind::open));
        m.append(static_cast<char>(id));
        m.append(static_cast<char>(kind));
        m.append('\0'); // the series count, filled in at the end
        return m;
    };
    QByteArray current = header();
    int count = 0;
    auto close_current = [&] {
        current[3] = static_cast<char>(count);
        messages.push_back(finished(current));
    };
    for (const auto& s : series) {
        QByteArray entry;
        append_counted(entry, cut_utf8(s.name, 255));
        append_counted(entry, QByteArray::fromStdString(format_number(s.minimum).value_or("0.0")));
        append_counted(entry, QByteArray::fromStdString(format_number(s.maximum).value_or("0.0")));
        // Room for line_end is reserved here because finished adds it later. An entry takes at
        // most 360 bytes: 256 for the name and 52 for each bound, lengths included. It is not
        // measured again after the new header.
        if (count == 255 || current.size() + entry.size() + line_end.size() > max_message_bytes) {
            close_current();
            current = header();
            count = 0;
        }
        current.append(entry);
        ++count;
    }
    close_current();
    return messages;
}

std::vector<QByteArray> encode_values(const std::vector<OutgoingRecord>& records)
{
    std::vector<QByteArray> messages;
    QByteArray current;
    int count = 0;
    auto start = [&] {
        current.clear();
        current.append(static_cast<char>(MessageKind::values));
        current.append('\0'); // the record count, filled in at the end
        count = 0;
    };
    auto close_current = [&] {
        // Unlike encode_open, an empty list sends nothing at all.
        if (count == 0)
            return;
        current[1] = static_cast<char>(count);
        messages.push_back(finished(current));
    };
    start();
    for (const auto& record : records) {
        QByteArray entries;
        int n = 0;
        for (const auto& [position, value] : record.values) {
            if (static_cast<std::size_t>(n) == max_entries_per_record)
                break;
            auto text = format_number(value);
            // A value that is not finite is left out and uses up no place in the record. The
            // position byte sent with each value lets the others keep their meaning, and a record
            // left without values still goes out with n = 0.
            if (!text)
                continue;
            entries.append(static_cast<char>(position));
            append_counted(entries, QByteArray::fromStdString(*text));
            ++n;
        }
        QByteArray encoded;
        encoded.append(static_cast<char>(record.id));
        encoded.append(static_cast<char>(n));
        encoded.append(entries);
        // A record goes whole into one message and is never split.
        if (count == 255 || current.size() + encoded.size() + line_end.size() > max_message_bytes) {
            close_current();
            start();
        }
        current.append(encoded);
        ++count;
    }
    close_current();
    return messages;
}

QByteArray encode_quit()
{
    return finished(QByteArray(1, static_cast<char>(MessageKind::quit)));
}

QByteArray encode_control(Control code)
{
    QByteArray m;
    m.append(static_cast<char>(MessageKind::control));
    m.append(static_cast<char>(code));
    return finished(m);
}

QByteArray encode_language(std::uint8_t code)
{
    QByteArray m;
    m.append(static_cast<char>(MessageKind::language));
    m.append(static_cast<char>(code));
    return finished(m);
}

// Six bytes with the handle's lowest byte first: 0x01020304 travels as 04 03 02 01. ReportDecoder
// knows the length from the second byte, so there is no end mark.
QByteArray encode_window_opened(std::uint32_t handle)
{
    QByteArray m;
    m.append('\x02');
    m.append(static_cast<char>(ReportKind::window_opened));
    for (int shift = 0; shift < 32; shift += 8)
        m.append(static_cast<char>((handle >> shift) & 0xFF));
    return m;
}

QByteArray encode_window_closed(std::uint8_t id)
{
    QByteArray m;
    m.append('\x02');
    m.append(static_cast<char>(ReportKind::window_closed));
    m.append(static_cast<char>(id));
    return m;
}

void ReportDecoder::feed(std::string_view bytes)
{
    buffer_.append(bytes);
}

std::optional<Report> ReportDecoder::next()
{
    while (!buffer_.empty()) {
        auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer_[i]); };
        if (byte(0) != 2) {
            buffer_.erase(0, 1);
            ++skipped_;
            continue;
        }
        // Nothing is erased until the report is whole, so the next call starts again from the same
        // byte.
        if (buffer_.size() < 2)
            return std::nullopt;
        if (byte(1) == static_cast<std::uint8_t>(ReportKind::window_opened)) {
            if (buffer_.size() < 6)
                return std::nullopt;
            // The top byte is made unsigned before the shift, since 128 or more shifted by 24 does
            // not fit a signed int.
            std::uint32_t handle
                = byte(2) | (byte(3) << 8) | (byte(4) << 16) | (static_cast<std::uint32_t>(byte(5)) << 24);
            buffer_.erase(0, 6);
            return Report{ReportKind::window_opened, handle};
        }
        if (byte(1) == static_cast<std::uint8_t>(ReportKind::window_closed)) {
            if (buffer_.size() < 3)
                return std::nullopt;
            Report report{ReportKind::window_closed, byte(2)};
            buffer_.erase(0, 3);
            return report;
        }
        // Only the leading 2 is dropped; the byte after it is then tested afresh as a possible
        // start.
        buffer_.erase(0, 1);
        ++skipped_;
    }
    return std::nullopt;
}

bool same_secret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false; // the length of the token is no secret
    // Differences are gathered over the full length without an early exit, so the time taken does
    // not tell where the first mismatch lies.
    unsigned difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return difference == 0;
}

void MessageDecoder::feed(std::string_view bytes)
{
    compact();
    buffer_.append(bytes);
}

void MessageDecoder::compact()
{
    // Erasing from the front moves the bytes that remain, so it waits until all are consumed or
    // more than 4096 lie behind start_. Views into buffer_ do not survive it.
    if (start_ > 0 && (start_ >= buffer_.size() || start_ > 4096)) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

// Reads one message from the start of data, which must not be empty, and leaves the decoder itself
// unchanged. The value of used counts only with complete; complete with an empty out means an
// unknown kind was passed over.
MessageDecoder::Outcome MessageDecoder::parse(
    std::string_view data, std::size_t& used, std::optional<Message>& out) const
{
    std::size_t pos = 1;
    bool short_of_bytes = false;
    auto have = [&](std::size_t n) {
        if (pos + n <= data.size())
            return true;
        short_of_bytes = true;
        return false;
    };
    // Does no bounds check, so each call needs a successful have before it.
    auto byte = [&] { return static_cast<std::uint8_t>(data[pos++]); };
    auto counted = [&](std::string_view& text) {
        if (!have(1))
            return false;
        std::size_t length = byte();
        if (!have(length))
            return false;
        text = data.substr(pos, length);
        pos += length;
        return true;
    };
    auto incomplete = [&] {
        // A message never needs more than max_message_bytes: past that it is
        // broken, not late.
        return short_of_bytes && data.size() < max_message_bytes ? Outcome::need_more : Outcome::malformed;
    };

    switch (static_cast<std::uint8_t>(data[0])) {
    case static_cast<std::uint8_t>(MessageKind::open): {
        if (!have(3))
            return incomplete();
        OpenMessage open;
        open.id = byte();
        open.kind = byte();
        std::size_t n = byte();
        open.series.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // These are views into the decoder's buffer; the name is copied into the message,
            // which may outlive them.
            std::string_view name, minimum, maximum;
            if (!counted(name) || !counted(minimum) || !counted(maximum))
                return incomplete();
            // An unreadable bound is taken as 0: the series is still shown.
            open.series.push_back(SeriesHeader{QByteArray(name.data(), static_cast<qsizetype>(name.size())),
                parse_number(minimum).value_or(0.0F), parse_number(maximum).value_or(0.0F)});
        }
        out = std::move(open);
        break;
    }
    case static_cast<std::uint8_t>(MessageKind::values): {
        if (!have(1))
            return incomplete();
        ValuesMessage values;
        std::size_t w = byte();
        values.records.reserve(w);
        for (std::size_t r = 0; r < w; ++r) {
            if (!have(2))
                return incomplete();
            ValueRecord record;
            record.id = byte();
            std::size_t n = byte();
            record.entries.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (!have(1))
                    return incomplete();
                ValueEntry entry;
                entry.position = byte();
                std::string_view text;
                if (!counted(text))
                    return incomplete();
                // An unreadable value stays empty instead of becoming 0 as a bound does, so the
                // receiver can tell it from a real zero.
                entry.value = parse_number(text);
                record.entries.push_back(entry);
            }
            values.records.push_back(std::move(record));
        }
        out = std::move(values);
        break;
    }
    case static_cast<std::uint8_t>(MessageKind::quit):
        out = QuitMessage{};
        break;
    case static_cast<std::uint8_t>(MessageKind::control):
        if (!have(1))
            return incomplete();
        out = ControlMessage{byte()};
        break;
    case static_cast<std::uint8_t>(MessageKind::language):
        if (!have(1))
            return incomplete();
        out = LanguageMessage{byte()};
        break;
    default: {
        // Unknown kinds carry no lengths we know: skip to their line end.
        auto end = data.find(line_end, 1);
        // Set by hand because have was not asked: the decoder then waits for more bytes until
        // max_message_bytes is reached, and after that treats the message as broken.
        if (end == std::string_view::npos) {
            short_of_bytes = true;
            return incomplete();
        }
        used = end + line_end.size();
        return Outcome::complete;
    }
    }
    if (!have(line_end.size())) {
        out.reset();
        return incomplete();
    }
    // The size is tested here as well because incomplete sees only messages that are still short;
    // an overlong one may have arrived whole.
    if (pos + line_end.size() > max_message_bytes || data.substr(pos, line_end.size()) != line_end) {
        out.reset();
        return Outcome::malformed;
    }
    used = pos + line_end.size();
    return Outcome::complete;
}

void MessageDecoder::resync(std::size_t from)
{
    start_ = from;
    auto end = std::string_view(buffer_).find(line_end, start_);
    if (end == std::string_view::npos) {
        // Keep what could be the start of the next line end and go on looking
        // when more bytes arrive.
        start_ = std::max(start_, buffer_.size() - std::min(buffer_.size(), line_end.size() - 1));
        // Stays set across calls, so next resumes this search before it parses anything.
        resyncing_ = true;
    } else {
        start_ = end + line_end.size();
        resyncing_ = false;
    }
}

std::optional<Message> MessageDecoder::next()
{
    if (resyncing_)
        resync(start_);
    while (!resyncing_ && start_ < buffer_.size()) {
        std::string_view data(buffer_.data() + start_, buffer_.size() - start_);
        std::size_t used = 0;
        std::optional<Message> message;
        switch (parse(data, used, message)) {
        // start_ stays where it is, so the message is parsed again from its kind byte once more
        // has been fed.
        case Outcome::need_more:
            return std::nullopt;
        case Outcome::malformed:
            ++dropped_;
            // Starts one byte on, so that the search moves forward even when the broken message
            // began at the last byte.
            resync(start_ + 1);
            continue;
        case Outcome::complete:
            start_ += used;
            if (message)
                return message;
            ++ignored_;
            continue;
        }
    }
    // Returns from inside the loop skip this; feed compacts before it appends, so consumed bytes
    // do not pile up.
    compact();
    return std::nullopt;
}

} // namespace grapher::wire
