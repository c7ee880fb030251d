#pragma once
// The binary fields of the model and entity streams: little-endian int32,
// counted texts (count = bytes + 1, the bytes, a zero byte; the text as in
// text_codec.h) and counted blobs (count = bytes, the bytes).
//
// FieldReader refuses anything the bytes cannot hold and keeps the first
// failure only: every read after it returns a neutral value (0, empty), so a
// record can be read field after field and checked once where it matters.

#include "platform/status.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <limits>
#include <utility>

namespace tessary {

// The smallest fields, for callers that check a count against the bytes left.
inline constexpr qsizetype field_int_bytes = 4;
inline constexpr qsizetype field_min_counted_bytes = field_int_bytes + 1; // an empty text

class FieldWriter {
public:
    void write_int(qint32 value);
    // Count + 1, the bytes, a zero byte.
    void write_counted(QByteArrayView raw);
    void write_text(const QString& text);
    // Count, the bytes.
    void write_blob(QByteArrayView blob);

    // The bytes written; the writer starts afresh.
    QByteArray take();

private:
    void put(const char* bytes, qsizetype size);

    // Filled by hand: bytes_ is the room made, used_ how much of it holds
    // fields. Appending four bytes at a time through QByteArray costs more
    // than the fields themselves in a large model.
    QByteArray bytes_;
    qsizetype used_ = 0;
};

// What was wrong with the first field that failed, for callers that word it
// their own way; message() is the one-line text.
struct FieldFailure {
    enum Kind {
        CutShort, // fewer bytes left than the field needs
        BadLength, // a counted text length below 1, above its limit or past the end
        NoZeroByte, // a counted text that does not end with a zero byte
        BadSize, // a blob size below 0 or past the end
        OutOfRange, // an int outside its range, or more items than the bytes left can hold
        Refused, // the caller's own check (FieldReader::fail)
    };
    Kind kind = Refused;
    QString field; // with the place in front, when one was set
    QString problem;
    qsizetype offset = 0; // bytes read when the failure was found

    QString message() const { return field + QStringLiteral(": ") + problem; }
};

class FieldReader {
public:
    explicit FieldReader(const QByteArray& bytes)
        : bytes_(bytes)
    {
    }
    // The reader keeps a reference: the bytes must outlive it.
    explicit FieldReader(QByteArray&&) = delete;

    qsizetype left() const { return bytes_.size() - position_; }

    // Where the next fields belong, named before the field in a failure
    // ("object 3, slider 2").
    void set_place(QString place) { place_ = std::move(place); }

    qint32 read_int(QAnyStringView field);
    // An int in minimum..maximum.
    qint32 read_int_in(QAnyStringView field, qint32 minimum, qint32 maximum);
    // A count of items of at least `item_bytes` each: never negative, never
    // above `maximum`, never more items than the bytes left could hold.
    qint32 read_count(QAnyStringView field, qsizetype item_bytes, qint32 maximum = std::numeric_limits<qint32>::max());
    // Fails unless `items` of at least `item_bytes` each fit in the bytes left.
    bool check_room(QAnyStringView field, qint64 items, qsizetype item_bytes);

    // A counted text's bytes without the zero byte. A count (bytes + 1)
    // above `max_count` is refused.
    QByteArray read_counted(QAnyStringView field, qint32 max_count = std::numeric_limits<qint32>::max());
    QString read_text(QAnyStringView field, qint32 max_count = std::numeric_limits<qint32>::max());
    QByteArray read_blob(QAnyStringView field);
    // Exactly `count` raw bytes.
    QByteArray read_bytes(QAnyStringView field, qsizetype count);

    // Records the caller's own refusal, unless a failure came first.
    void fail(QAnyStringView field, const QString& problem) { fail(FieldFailure::Refused, field, problem); }

    bool failed() const { return failed_; }
    const FieldFailure& failure() const { return failure_; }
    // Success, or ErrorCode::BadFormat with failure().message().
    Status status() const;

private:
    void fail(FieldFailure::Kind kind, QAnyStringView field, const QString& problem);

    const QByteArray& bytes_;
    qsizetype position_ = 0;
    QString place_;
    bool failed_ = false;
    FieldFailure failure_;
};

} // namespace tessary
