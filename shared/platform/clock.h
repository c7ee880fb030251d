#pragma once
// Time goes through an injectable clock so that histories and timed
// behaviour can be tested.

#include <QDateTime>

namespace tessary {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime time)
        : time_(std::move(time))
    {
    }
    QDateTime now() const override { return time_; }
    void set(QDateTime time) { time_ = std::move(time); }
    void advance_seconds(qint64 seconds) { time_ = time_.addSecs(seconds); }

private:
    QDateTime time_;
};

} // namespace tessary
