/*
 * Formats printf-style trace calls into lines of one process-wide ring. trace() writes into a
 * per-thread buffer and passes the decoded text to append(), which stores it under the mutex, then
 * prints to stderr and runs the callbacks with the mutex released. Readers take the same mutex and
 * get copies. The switch for detail lines is an atomic outside the ring.
 */
#include "log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessary {

namespace {

// Cuts a string to at most `limit` characters without splitting a surrogate pair.
QString cut_to(QString text, int limit)
{
    if (text.size() <= limit)
        return text;
    // The limit counts UTF-16 units. With limit 254 and a high surrogate at index 253, the cut
    // moves back to 253, since half a pair is not valid text.
    int end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
    return text;
}

bool trace_to_stderr()
{
    static const bool enabled = std::getenv("TESSARY_TRACE") != nullptr;
    return enabled;
}

} // namespace

QColor LogRing::level_colour(int level)
{
    switch (level) {
    case 1:
        return QColor(0, 255, 0);
    case 2:
        return QColor(255, 0, 0);
    default:
        return QColor(255, 255, 0);
    }
}

void LogRing::append(int level, int indent, QString text)
{
    if (level < 0 || level > 2)
        level = 0;
    text = cut_to(std::move(text), max_line_length);
    std::function<void()> beep;
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        slots_[static_cast<size_t>(next_)] = LogLine{text, level_colour(level), indent};
        if (next_ == oldest_ && count_ != 0)
            oldest_ = (oldest_ + 1) % capacity;
        else
            ++count_;
        next_ = (next_ + 1) % capacity;
        if (level == 1)
            beep = beep_;
        // Copied under the lock but called after it is released: the mutex is not recursive, so a
        // callback that reads the ring would otherwise deadlock.
        changed = changed_;
    }
    if (trace_to_stderr()) {
        const std::string utf8 = text.toStdString();
        std::fprintf(stderr, "[trace %d] %*s%s\n", level, indent * 2, "", utf8.c_str());
    }
    if (beep)
        beep();
    if (changed)
        changed();
}

void LogRing::clear()
{
    std::lock_guard lock(mutex_);
    slots_.fill(LogLine{});
    next_ = oldest_ = count_ = 0;
}

int LogRing::count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

int LogRing::oldest() const
{
    std::lock_guard lock(mutex_);
    return oldest_;
}

int LogRing::next() const
{
    std::lock_guard lock(mutex_);
    return next_;
}

LogLine LogRing::line_from_oldest(int age) const
{
    std::lock_guard lock(mutex_);
    if (age < 0 || age >= count_)
        return {};
    // In a full ring with oldest_ at 1, age 499 gives slot 500 % 500 = 0, the newest line.
    return slots_[static_cast<size_t>((oldest_ + age) % capacity)];
}

LogLine LogRing::slot(int index) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= capacity)
        return {};
    return slots_[static_cast<size_t>(index)];
}

void LogRing::set_beep_callback(std::function<void()> beep)
{
    std::lock_guard lock(mutex_);
    beep_ = std::move(beep);
}

void LogRing::set_changed_callback(std::function<void()> changed)
{
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

namespace {

// The environment only sets the starting value; set_detail_tracing() changes this flag and leaves
// the stderr output as it was.
std::atomic<bool>& detail_switch()
{
    static std::atomic<bool> on{std::getenv("TESSARY_TRACE") != nullptr};
    return on;
}

} // namespace

bool detail_tracing()
{
    return detail_switch().load(std::memory_order_relaxed);
}

void set_detail_tracing(bool on)
{
    detail_switch().store(on, std::memory_order_relaxed);
}

LogRing& log_ring()
{
    static LogRing ring;
    return ring;
}

void trace(int level, int indent, const char* format, ...)
{
    if (format == nullptr)
        return;
    // Format with a size limit first; the ring cuts to 254 characters after
    // decoding so that a multi-byte character is never split. The buffer is
    // the thread's own and kept: loading a large model traces per relation.
    thread_local std::string buffer(1024, '\0');
    va_list args;
    va_start(args, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start above starts it
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (written < 0)
        return;
    // vsnprintf returns the length the whole text needs, not what it stored: 3000 is clamped to
    // 1023, because the last byte holds the terminator.
    const auto length = std::min<size_t>(static_cast<size_t>(written), buffer.size() - 1);
    log_ring().append(level, indent, QString::fromUtf8(buffer.data(), static_cast<qsizetype>(length)));
}

void init_log()
{
    log_ring().clear();
}

} // namespace tessary
