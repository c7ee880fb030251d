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

// Appends `line` when a sink is present and recording.
inline void record_history(HistorySink* sink, const QString& line)
{
    if (sink != nullptr && sink->is_recording()) {
        sink->add_line(line);
    }
}

} // namespace tessary
