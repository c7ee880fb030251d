#pragma once
// Where the model and the run engine append user actions. The history
// writer implements it; the sheet injects it. Each add_line is one event:
// the writer opens it, adds the elapsed time and closes the line itself.

#include <QString>

namespace tessary {

class HistorySink {
public:
    virtual ~HistorySink() = default;
    virtual bool is_recording() const = 0;
    // `line` is already translated; tab-separated parts may follow the key.
    virtual void add_line(const QString& line) = 0;
};

// Whether a line given to `sink` would be written. Hot paths (objects and
// relations made while a model is read) ask first and build no line when
// nothing records.
inline bool history_recording(HistorySink* sink)
{
    return sink != nullptr && sink->is_recording();
}

// Appends `line` when a sink is present and recording.
inline void record_history(HistorySink* sink, const QString& line)
{
    if (history_recording(sink)) {
        sink->add_line(line);
    }
}

} // namespace tessary
