#pragma once
// The one shape of "it failed" for code that reads, writes or checks:
// a Status (success, or a code and a one-line message for the user or the
// log), and Expected<T> (a value, or the Status that says why there is none).
// Success carries no message; a failure always has a code other than None.

#include <QString>

#include <cassert>
#include <optional>
#include <utility>

namespace tessary {

enum class ErrorCode {
    None,
    NotFound, // a file, folder, entry or name that is not there
    ReadFailed, // the system refused or broke off a read
    WriteFailed, // the system refused or broke off a write (disk full, rights)
    BadFormat, // bytes or text that do not follow their format
    TooLarge, // a size or count beyond what is accepted
    Refused, // a rule of the program says no (a duplicate name, a limit)
};

class [[nodiscard]] Status {
public:
    Status() = default; // success

    static Status error(ErrorCode code, QString message)
    {
        assert(code != ErrorCode::None);
        Status status;
        status.code_ = code;
        status.message_ = std::move(message);
        return status;
    }

    bool ok() const { return code_ == ErrorCode::None; }
    explicit operator bool() const { return ok(); }
    ErrorCode code() const { return code_; }
    // One line for the user or the log; empty on success.
    const QString& message() const { return message_; }

private:
    ErrorCode code_ = ErrorCode::None;
    QString message_;
};

template <typename T> class [[nodiscard]] Expected {
public:
    Expected(T value)
        : value_(std::move(value))
    {
    }
    Expected(Status failure)
        : status_(std::move(failure))
    {
        assert(!status_.ok());
    }

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Success when there is a value.
    const Status& status() const { return status_; }
    const QString& message() const { return status_.message(); }

private:
    std::optional<T> value_;
    Status status_;
};

} // namespace tessary
