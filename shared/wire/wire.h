#pragma once
// The byte protocol between the main program and the graph program.
//
// Display-free: the main program links this too, so both sides frame and
// read messages the same way.
//
// Main program -> grapher (grapher's port, 5300 by default). Every message is
// its body followed by the line end "xxx". All fields are single unsigned
// bytes unless stated.
//   10 open     id kind n, then n x { L name[L]  M minimum[M]  X maximum[X] }
//               kind: 1 value table, 2 bars, 3 graph (the page shown first).
//               An open for an id that is already open adds its series to
//               that window: this is how an open too long for one message is
//               continued.
//   9  values   w, then w x { id n, then n x { p (1-based position) L number[L] } }
//   8  quit
//   7  control  c: 1 drag mode on, 2 drag mode off, 3 keep graphs,
//               4 minimise, 5 restore, 6 raise the graph windows (window
//               handles mean nothing in another process, so the grapher moves
//               its own windows when asked), 7 close them as the user would
//               (each reports its closing).
//   69 language c: 1 Greek, 2 English.
// The receiver finds the end of a message from its embedded lengths, never by
// searching for "xxx", so a name holding "xxx" or a byte 120 cannot split it.
// A message, line end included, is at most 1000 bytes; the encoders split
// longer content over several messages and never cut it.
//
// Grapher -> main program (the companion port, 5100 by default), no line end:
//   2 5 h0 h1 h2 h3   a graph window was opened; h is the window's id as a
//                     32-bit little-endian number (an opaque handle)
//   2 4 id            the user closed the graph window `id`
//
// Every connection, in both directions, first proves the per-run token
// without sending it (wire/proof.h); the messages follow.
//
// Number texts: at most 10 significant digits in fixed notation, always with
// a ".", never an exponent, followed by one extra "0" that the length counts
// ('12.0' for 12, '0.250' for 0.25). Values outside the single-precision range
// are clamped to it; NaN and infinite values are never sent.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace grapher::wire {

inline constexpr std::string_view line_end = "xxx";
inline constexpr std::size_t max_message_bytes = 1000;
inline constexpr std::size_t max_token_bytes = 256;

enum class MessageKind : std::uint8_t { open = 10, values = 9, quit = 8, control = 7, language = 69 };

enum class Control : std::uint8_t {
    drag_on = 1,
    drag_off = 2,
    keep = 3,
    minimise = 4,
    restore = 5,
    raise = 6,
    close = 7
};

enum class PageKind : std::uint8_t { value_table = 1, bars = 2, graph = 3 };

enum class ReportKind : std::uint8_t { window_closed = 4, window_opened = 5 };

struct SeriesHeader {
    QByteArray name; // UTF-8, at most 255 bytes on the wire
    double minimum = 0;
    double maximum = 0;
};

struct OpenMessage {
    std::uint8_t id = 0;
    std::uint8_t kind = 0;
    std::vector<SeriesHeader> series;
};

struct ValueEntry {
    std::uint8_t position = 0; // 1-based series position as sent; 0 is invalid
    std::optional<float> value; // empty when the number text could not be read
};

struct ValueRecord {
    std::uint8_t id = 0;
    std::vector<ValueEntry> entries;
};

struct ValuesMessage {
    std::vector<ValueRecord> records;
};

struct QuitMessage { };

struct ControlMessage {
    std::uint8_t code = 0;
};

struct LanguageMessage {
    std::uint8_t code = 0;
};

using Message = std::variant<OpenMessage, ValuesMessage, QuitMessage, ControlMessage, LanguageMessage>;

// ---- numbers ----

// The number text for `value` including the appended "0"; empty for NaN and
// infinite values (which are never sent).
std::optional<std::string> format_number(double value);

// Reads a received number text. A "," is taken as the decimal mark when the
// text has no "."; the whole text must be a finite number within the
// single-precision range.
std::optional<float> parse_number(std::string_view text);

// ---- main program -> grapher ----

// One or more open messages (continuations carry the same id); names longer
// than 255 bytes are shortened at a character boundary.
std::vector<QByteArray> encode_open(std::uint8_t id, PageKind kind, const std::vector<SeriesHeader>& series);

// Values to send for one window: (1-based position, value) pairs.
struct OutgoingRecord {
    std::uint8_t id = 0;
    std::vector<std::pair<std::uint8_t, double>> values;
};

// Inline limit of entries in one record, so that a record always fits a message.
inline constexpr std::size_t max_entries_per_record = 16;

// One or more values messages; records are never split across messages.
// Non-finite values are left out of their record; entries past
// max_entries_per_record are left out too.
std::vector<QByteArray> encode_values(const std::vector<OutgoingRecord>& records);

QByteArray encode_quit();
QByteArray encode_control(Control code);
QByteArray encode_language(std::uint8_t code);

// ---- grapher -> main program ----

QByteArray encode_window_opened(std::uint32_t handle);
QByteArray encode_window_closed(std::uint8_t id);

struct Report {
    ReportKind kind = ReportKind::window_opened;
    std::uint32_t value = 0; // the handle, or the id
};

// Splits the report stream (which has no line ends) by kind; bytes that start
// no known report are skipped one at a time.
class ReportDecoder {
public:
    void feed(std::string_view bytes);
    std::optional<Report> next();
    std::size_t skipped_bytes() const { return skipped_; }

private:
    std::string buffer_;
    std::size_t skipped_ = 0;
};

// ---- the token ---- (proved without sending it: wire/proof.h)

// Compares two secrets in time independent of where they differ.
bool same_secret(std::string_view a, std::string_view b);

// ---- the decoder of grapher's incoming stream ----

// Splits a byte stream into messages by their embedded lengths. Memory is
// bounded by max_message_bytes: a message that cannot be complete within that
// many bytes, or that is not followed by "xxx", is dropped and the decoder
// finds its footing again after the next "xxx".
class MessageDecoder {
public:
    void feed(std::string_view bytes);
    // The next complete message, or nothing until more bytes arrive.
    std::optional<Message> next();

    std::size_t dropped_messages() const { return dropped_; }
    std::size_t ignored_messages() const { return ignored_; }
    std::size_t buffered_bytes() const { return buffer_.size() - start_; }

private:
    enum class Outcome { complete, need_more, malformed };
    Outcome parse(std::string_view data, std::size_t& used, std::optional<Message>& out) const;
    void resync(std::size_t from);
    void compact();

    std::string buffer_;
    std::size_t start_ = 0;
    bool resyncing_ = false; // looking for the line end after a broken message
    std::size_t dropped_ = 0;
    std::size_t ignored_ = 0;
};

} // namespace grapher::wire
