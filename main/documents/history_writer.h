#pragma once
// The history of user actions: every action the user performs becomes one
// event, kept twice - as text lines (clock, elapsed time, key text, items,
// separated by tabs) and as an XML document of event objects in the
// java.beans archive form. Saved beside each model as companion files and
// reloaded with it, so that a model carries the history of its making.
//
// One writer lives for the whole run; it is handed to the parts that record
// actions, and tests build their own over a FixedClock.

#include "model/history_sink.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tessary {

// Hours in decimal ("00" for 0), minutes and seconds with two digits,
// joined by " : ".
QString history_time_text(qint64 hours, int minutes, int seconds);

// Whether add_text(s) makes `s` an item of the current event, not just text:
// a lone tab, a line break or indentation between the parts of a line are not.
bool is_history_item(const QString& s);

// Ampersand, less-than and greater-than as entities; control characters other
// than tab, CR and LF, and characters XML cannot carry, dropped.
QString escape_history_xml(const QString& s);

// The body of a loaded XML history to which new events can be appended: the
// document without its end tag, older ill-formed endings mended. Nothing when
// the text is not a well-formed history of the writer's own elements.
std::optional<QString> history_xml_to_continue(const QString& loaded);

// The writer is also the sink that the sheet model and the run engine
// append their user actions to.
class HistoryWriter final : public HistorySink {
public:
    // Looks up a text of the language files by section and key.
    using TextLookup = std::function<QString(const QString& section, const QString& key)>;
    static QString language_text(const QString& section, const QString& key);

    explicit HistoryWriter(const Clock& clock, TextLookup lookup = &HistoryWriter::language_text);

    // Starts an event: the clock text into the text history, the previous
    // event closed and a new one opened in the XML history.
    void begin_event();
    // The time since the first clock reading after the last reset_clock().
    void add_elapsed();
    // Appends `s` to the text history; when it counts as an item, also to the
    // current event of the XML history.
    void add_text(const QString& s);
    // A date header: the date and the user's name.
    void write_header(const QString& user_name);

    // One whole line: clock, elapsed, the text of `key` in language section
    // "history", then each part after a tab, and CR LF.
    void record(const QString& key, const QStringList& parts = {});
    // The same for a line already translated (HistorySink).
    void add_line(const QString& line) override;

    void clear();
    void reset_clock();
    // A new model's history: nothing of the model before it, a date header
    // for `user_name`, and its elapsed times counted from now.
    void start_new_model(const QString& user_name);

    // While recording is off every append above is ignored (a model being
    // loaded records nothing).
    void set_recording(bool on) { recording_ = on; }
    bool is_recording() const override { return recording_; }

    // Writes base + ".his", base + "hisxml.xml" and base + ".txt". Each file
    // is replaced atomically; a file that cannot be written keeps its old
    // content and is named in the returned message (empty on success).
    QString save_companions(const QString& base) const;
    // Replaces both histories with the ones saved beside a model. A missing or
    // unreadable companion loads as an empty history; no file is created.
    void load_companions(const QString& base);

    // The text history as it is stored, and the XML history as it is written
    // to the companion file (closing of the open event and end tag included).
    QByteArray text_bytes() const;
    QByteArray xml_document() const;

    const QString& text() const { return text_; }
    const QString& xml() const { return xml_; }
    const QString& elapsed() const { return elapsed_; }
    int items() const { return items_; }

    // Companions above this size are not loaded.
    static constexpr qint64 max_companion_bytes = 16 * 1024 * 1024;

private:
    const QDateTime& read_clock();
    QString closing_of_open_event(bool at_end) const;

    const Clock& clock_;
    TextLookup lookup_;
    QDateTime now_;
    QDateTime start_;
    int readings_ = 0;

    QString text_;
    QString xml_;
    QString elapsed_;
    int items_ = 0;
    bool event_open_ = false;
    bool recording_ = true;
};

} // namespace tessary
