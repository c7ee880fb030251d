/*
 * Turns ints, texts and blobs into one run of bytes and parses them back under bounds checks. On
 * the writing side the fields end up in put(), which grows a buffer ahead of need, and take()
 * trims that buffer and empties the writer. On the reading side one position moves forward through
 * borrowed bytes, and lengths are tested against left() before the bytes are touched. Fields carry
 * no tag or type, so a reader must ask for them in the order they were written.
 */
#include "platform/field_codec.h"

#include "platform/text_codec.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessary {

// Grows to at least double the room plus 256, so small writes rarely reallocate: the first int
// makes room for 256 bytes, and the small write that no longer fits makes it 768.
void FieldWriter::put(const char* bytes, qsizetype size)
{
    // An empty view may carry a null pointer, which must not reach memcpy.
    if (size <= 0)
        return;
    if (bytes_.size() - used_ < size)
        bytes_.resize(std::max(used_ + size, 2 * bytes_.size() + 256));
    std::memcpy(bytes_.data() + used_, bytes, static_cast<size_t>(size));
    used_ += size;
}

QByteArray FieldWriter::take()
{
    if (used_ == 0) {
        bytes_ = QByteArray();
        return {};
    }
    // Cuts off the spare room, which would otherwise follow the last field as stray bytes.
    bytes_.truncate(used_);
    used_ = 0;
    return std::exchange(bytes_, QByteArray());
}

void FieldWriter::write_int(qint32 value)
{
    char bytes[field_int_bytes];
    qToLittleEndian<qint32>(value, bytes);
    put(bytes, field_int_bytes);
}

void FieldWriter::write_counted(QByteArrayView raw)
{
    // "abc" gives the count 4 and takes 8 bytes in all: four for the count, three for the text and
    // the zero byte that the empty literal supplies.
    write_int(static_cast<qint32>(raw.size() + 1));
    put(raw.data(), raw.size());
    put("", 1);
}

void FieldWriter::write_text(const QString& text)
{
    write_counted(encode_stored_text(text));
}

void FieldWriter::write_blob(QByteArrayView blob)
{
    write_int(static_cast<qint32>(blob.size()));
    put(blob.data(), blob.size());
}

void FieldReader::fail(FieldFailure::Kind kind, QAnyStringView field, const QString& problem)
{
    if (failed_)
        return;
    failed_ = true;
    failure_.kind = kind;
    failure_.field = place_.isEmpty() ? field.toString() : place_ + QStringLiteral(", ") + field.toString();
    failure_.problem = problem;
    // The offset depends on when the caller noticed: an int out of range is already consumed, so
    // it lies 4 bytes past the field's start, while an int cut short is reported at its start.
    failure_.offset = position_;
}

Status FieldReader::status() const
{
    return failed_ ? Status::error(ErrorCode::BadFormat, failure_.message()) : Status();
}

QByteArray FieldReader::read_bytes(QAnyStringView field, qsizetype count)
{
    if (failed_)
        return {};
    // Compares with left() instead of adding to position_, so a huge count cannot overflow the
    // sum.
    if (count < 0 || count > left()) {
        fail(FieldFailure::CutShort, field,
            QStringLiteral("%1 bytes wanted, the stream has %2 left").arg(count).arg(left()));
        return {};
    }
    QByteArray bytes = bytes_.mid(position_, count);
    position_ += count;
    return bytes;
}

qint32 FieldReader::read_int(QAnyStringView field)
{
    if (failed_)
        return 0;
    if (left() < field_int_bytes) {
        fail(FieldFailure::CutShort, field,
            QStringLiteral("%1 bytes wanted, the stream has %2 left").arg(field_int_bytes).arg(left()));
        return 0;
    }
    const auto value = qFromLittleEndian<qint32>(bytes_.constData() + position_);
    position_ += field_int_bytes;
    return value;
}

qint32 FieldReader::read_int_in(QAnyStringView field, qint32 minimum, qint32 maximum)
{
    const qint32 value = read_int(field);
    if (failed_)
        return 0;
    if (value < minimum || value > maximum) {
        fail(FieldFailure::OutOfRange, field,
            QStringLiteral("%1 is outside %2..%3").arg(value).arg(minimum).arg(maximum));
        return 0;
    }
    return value;
}

bool FieldReader::check_room(QAnyStringView field, qint64 items, qsizetype item_bytes)
{
    if (failed_)
        return false;
    // Stops a damaged count before a caller loops or reserves memory for it: 1000 items of 5 bytes
    // need 5000 bytes, so with 40 left this fails.
    if (items * item_bytes > left()) {
        fail(FieldFailure::OutOfRange, field,
            QStringLiteral("%1 needs at least %2 bytes, the stream has %3 left")
                .arg(items)
                .arg(items * item_bytes)
                .arg(left()));
        return false;
    }
    return true;
}

qint32 FieldReader::read_count(QAnyStringView field, qsizetype item_bytes, qint32 maximum)
{
    const qint32 count = read_int_in(field, 0, maximum);
    return check_room(field, count, item_bytes) ? count : 0;
}

QByteArray FieldReader::read_counted(QAnyStringView field, qint32 max_count)
{
    const qint32 count = read_int(field);
    if (failed_)
        return {};
    if (count < 1) {
        fail(FieldFailure::BadLength, field, QStringLiteral("counted string length %1 is below 1").arg(count));
        return {};
    }
    if (count > max_count) {
        fail(FieldFailure::BadLength, field,
            QStringLiteral("counted string of %1 bytes is longer than %2").arg(count).arg(max_count));
        return {};
    }
    if (count > left()) {
        fail(FieldFailure::BadLength, field,
            QStringLiteral("counted string of %1 bytes runs past the end of the stream (%2 left)")
                .arg(count)
                .arg(left()));
        return {};
    }
    const qsizetype start = position_;
    // Steps over the whole text before its last byte is tested, so a missing zero byte is reported
    // with the offset behind the text.
    position_ += count;
    if (bytes_[start + count - 1] != '\0') {
        fail(FieldFailure::NoZeroByte, field, QStringLiteral("counted string does not end with a zero byte"));
        return {};
    }
    return bytes_.mid(start, count - 1);
}

QString FieldReader::read_text(QAnyStringView field, qint32 max_count)
{
    const QByteArray raw = read_counted(field, max_count);
    return failed_ ? QString() : decode_stored_text(raw);
}

QByteArray FieldReader::read_blob(QAnyStringView field)
{
    const qint32 size = read_int(field);
    if (failed_)
        return {};
    if (size < 0) {
        fail(FieldFailure::BadSize, field, QStringLiteral("blob size %1 is negative").arg(size));
        return {};
    }
    // read_bytes() would refuse this too, but as CutShort; testing here reports it as BadSize.
    if (size > left()) {
        fail(FieldFailure::BadSize, field,
            QStringLiteral("blob of %1 bytes runs past the end of the stream (%2 left)").arg(size).arg(left()));
        return {};
    }
    return read_bytes(field, size);
}

} // namespace tessary
