#pragma once
// Where the model and the run engine append user actions. The history
// writer implements it; the sheet injects it. Each add_line is one event:
// the writer opens it, adds the elapsed time and closes the line itself.

#include <QString>

#include <concepts>
#include <utility>

namespace tessary {

class HistorySink {
public:
    virtual ~HistorySink() = default;
    virtual bool is_recording() const = 0;
    // `line` is already translated; tab-separated parts may follow the key.
    virtual void add_line(const QString& line) = 0;
};

// Whether a line given to `sink` would be written: objects, relations and
// sliders made while a model is read build no line when nothing records.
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

// The same with a line built only when it would be written.
template <std::invocable MakeLine> void record_history(HistorySink* sink, MakeLine&& make_line)
{
    if (history_recording(sink)) {
        sink->add_line(std::forward<MakeLine>(make_line)());
    }
}

} // namespace tessary
