#pragma once
// The diagnostic log: every part of the program reports what it does through
// trace(). Lines go into a ring of the last 500 lines that the diagnostic
// window paints; with TESSARY_TRACE set they are also written to stderr.

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <mutex>

namespace tessary {

struct LogLine {
    QString text;
    QColor colour;
    int indent = 0; // in indent units; the window turns it into pixels
};

class LogRing {
public:
    static constexpr int capacity = 500;
    static constexpr int max_line_length = 254;

    // Appends one line; level outside 0..2 counts as 0. Thread-safe.
    void append(int level, int indent, QString text);
    void clear();

    int count() const;
    int oldest() const;
    int next() const;
    // The line `age` places after the oldest one (0 = oldest).
    LogLine line_from_oldest(int age) const;
    // Slot access, for painting by slot index.
    LogLine slot(int index) const;

    // Called after each append, outside the lock: a beep for level 1, a
    // repaint request for every line. Set by the window; may be empty.
    void set_beep_callback(std::function<void()> beep);
    void set_changed_callback(std::function<void()> changed);

    static QColor level_colour(int level);

private:
    mutable std::mutex mutex_;
    std::array<LogLine, capacity> slots_{};
    int next_ = 0;
    int oldest_ = 0;
    int count_ = 0;
    std::function<void()> beep_;
    std::function<void()> changed_;
};

// The process's one ring.
LogRing& log_ring();

// Formats with printf conventions (checked by the compiler) and appends the
// line to the ring. Never pass data as the format: trace(0, 0, "%s", text).
void trace(int level, int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Detail lines are those of hot paths: one per relation evaluated or per
// condition tested in a run step. They are formatted only while detail
// tracing is on (TESSARY_TRACE set, or set_detail_tracing), so that a step
// of a large model formats none of them:
//     if (detail_tracing()) trace(0, 0, "...", ...);
bool detail_tracing();
void set_detail_tracing(bool on);

// Empties the ring (start-up).
void init_log();

} // namespace tessary
