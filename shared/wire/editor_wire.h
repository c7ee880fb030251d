#pragma once
// The byte protocol between the main program and the entity editor.
//
// Editor -> main program (the companion port, 5100 by default), after the
// token greeting; each message ends where its lengths say:
//   1 2  L guid[L]      a trial starts: the entity was written into "_test__"
//   1 3                 the trial ends
//   1 4  L library[L]   an entity was saved, copied, moved into or deleted
//                       from that library
//   1 6                 the editor closes
//   1 7  L library[L]   a library was deleted
//   1 8  L library[L]   a library was created
//   1 18 h0 h1 h2 h3    the editor's window handle, 32-bit little-endian
// Texts are UTF-8, at most 127 bytes. A GUID is the 34-character form of
// the entity files; a library name is one plain folder name.
//
// Main program -> editor (the editor's port, 5200 by default), after the
// token greeting; every message ends with "xxx", which the receiver expects
// where the lengths say, never searches for (a state index 120 is an "x"):
//   5  n, then n x { attribute id, state index }   (both from 1, n >= 1)
//                       a sheet object's current combination during a trial
//   69 k                switch the editor's language (index 1..4)

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace editor_wire {

inline constexpr std::uint8_t editor_sender = 1;
inline constexpr std::size_t max_text_bytes = 127;
// The longest message the editor ever needs to hold while it is incomplete.
inline constexpr std::size_t max_command_bytes = 2 + 2 * 255 + 3;
inline constexpr std::string_view command_end = "xxx";
inline constexpr std::string_view test_library = "_test__";

enum class Report : std::uint8_t {
    trial_started = 2,
    trial_ended = 3,
    library_changed = 4,
    closing = 6,
    library_removed = 7,
    library_added = 8,
    window_handle = 18,
};

enum class CommandCode : std::uint8_t { select_combination = 5, language = 69 };

// (attribute id, state index), both counting from 1.
using StatePair = std::pair<std::uint8_t, std::uint8_t>;

// ---- names that travel ----

// The 34-character GUID of an entity file: 8 hex, "-", 4 hex, "-", 20 hex
// (upper case).
bool is_entity_guid(std::string_view bytes);
// One plain folder name: valid UTF-8, 1..127 bytes, no "/", "\", control
// characters, not "." or "..".
bool is_library_name(std::string_view bytes);

// ---- editor -> main program ----

// Each is empty when its text is not of the allowed form (nothing is sent).
QByteArray encode_trial_started(const QString& guid);
QByteArray encode_trial_ended();
// `code` is library_changed, library_removed or library_added.
QByteArray encode_library_report(Report code, const QString& library);
QByteArray encode_closing();
QByteArray encode_window_handle(std::uint32_t handle);

// A report from the editor, read and checked (the main program's side).
struct EditorReport {
    Report code = Report::closing;
    QString text; // the GUID or the library name
    std::uint32_t handle = 0;
};

// Checks the payload of an editor message as the companion server split it
// (`code`, then the text or the four handle bytes). Nothing for an unknown
// code or a payload that is not of its code's form.
std::optional<EditorReport> read_editor_report(std::uint8_t code, const QByteArray& payload);

// ---- main program -> editor ----

// Empty when there are no pairs, more than 255, or a zero id or index.
QByteArray encode_select_combination(const std::vector<StatePair>& pairs);
QByteArray encode_language(std::uint8_t index);

struct SelectCombination {
    std::vector<StatePair> pairs;
};
struct SwitchLanguage {
    std::uint8_t index = 0;
};
struct UnknownCommand {
    std::uint8_t code = 0;
};
using Command = std::variant<SelectCombination, SwitchLanguage, UnknownCommand>;

// Splits the editor's incoming stream into commands by their lengths.
// Memory stays under max_command_bytes: a broken message (wrong length, no
// "xxx" where it belongs, n = 0, a zero id) is dropped and the decoder finds
// its footing after the next "xxx".
class CommandDecoder {
public:
    void feed(std::string_view bytes);
    std::optional<Command> next();

    std::size_t dropped() const { return dropped_; }
    std::size_t buffered_bytes() const { return buffer_.size(); }

private:
    enum class Outcome { complete, need_more, malformed };
    Outcome parse(std::size_t& used, std::optional<Command>& out) const;
    void skip_to_end_mark();

    std::string buffer_;
    bool resyncing_ = false;
    std::size_t dropped_ = 0;
};

} // namespace editor_wire
