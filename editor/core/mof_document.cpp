/*
 * Converts between a MofDocument and a byte stream kept under one name inside a compound file.
 * Reading goes from a path or bytes through from_reader to parse_mof_stream, which takes the
 * fields in order with a FieldReader; the first bad field stops further reading, and the result
 * carries a problem and a detail beside the document. Writing builds the same stream with a
 * FieldWriter and hands it to a compound writer. Fields carry no tags: the kind, the attribute
 * type and the counts decide what the next bytes mean, so reader and writer must change together.
 */
#include "editor/core/mof_document.h"

#include "platform/compound_file.h"
#include "platform/text_codec.h"

#include <QtEndian>

namespace formwright {

namespace {

// Reads the three field encodings, refusing anything the stream cannot hold.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& bytes)
        : bytes_(bytes)
    {
    }

    bool failed() const { return failed_; }
    const QString& failure() const { return failure_; }
    qsizetype remaining() const { return bytes_.size() - position_; }

    std::int32_t read_int(const char* what)
    {
        // After a failure the reads return zero or empty values and move nothing, so callers can
        // read a row of fields and test failed once at the end.
        if (failed_)
            return 0;
        // fail returns nothing; the comma makes 0 the returned value once it has been called.
        if (remaining() < 4)
            return fail(what, "cut short"), 0;
        const auto value = qFromLittleEndian<qint32>(bytes_.constData() + position_);
        position_ += 4;
        return value;
    }

    QString read_str(const char* what)
    {
        const std::int32_t n = read_int(what);
        if (failed_)
            return {};
        // The length counts the closing zero byte, so it is at least 1: an empty text is the
        // length 1 and one zero byte, and "abc" has length 4.
        if (n < 1 || n > mof_max_text_bytes || n > remaining())
            return fail(what, "impossible text length"), QString();
        const char* start = bytes_.constData() + position_;
        position_ += n;
        if (start[n - 1] != '\0')
            return fail(what, "text without its zero byte"), QString();
        return tessary::decode_stored_text(QByteArray(start, n - 1));
    }

    QByteArray read_blob(const char* what)
    {
        const std::int32_t n = read_int(what);
        if (failed_)
            return {};
        // Unlike a text, a picture may have length 0, which gives an empty array; its upper bound
        // is what the stream still holds.
        if (n < 0 || n > remaining())
            return fail(what, "impossible picture size"), QByteArray();
        QByteArray blob(bytes_.constData() + position_, n);
        position_ += n;
        return blob;
    }

    // A count of records of at least `min_record_bytes` bytes each.
    std::int32_t read_count(const char* what, std::int32_t limit, qsizetype min_record_bytes)
    {
        const std::int32_t n = read_int(what);
        if (failed_)
            return 0;
        // A count is accepted only when that many of the smallest records would fit in what is
        // left: 10 attributes of 28 bytes need 280 remaining bytes. This keeps a damaged count
        // from starting a long loop or a huge list.
        if (n < 0 || n > limit || static_cast<qsizetype>(n) * min_record_bytes > remaining())
            return fail(what, "impossible count"), 0;
        return n;
    }

    void fail(const char* what, const char* why)
    {
        // Only the first failure is described, since later ones would follow from it. position_ is
        // where reading had got to, which for a bad length is the byte after the length field.
        if (!failed_)
            failure_ = QStringLiteral("%1: %2 at byte %3").arg(QLatin1String(what), QLatin1String(why)).arg(position_);
        failed_ = true;
    }

private:
    // Held by reference, so the byte array must outlive the reader.
    const QByteArray& bytes_;
    qsizetype position_ = 0;
    bool failed_ = false;
    QString failure_;
};

class FieldWriter {
public:
    void write_int(std::int32_t value)
    {
        char bytes[4];
        qToLittleEndian<qint32>(value, bytes);
        out_.append(bytes, 4);
    }
    void write_str(const QString& text)
    {
        const QByteArray bytes = tessary::encode_stored_text(text);
        // The length includes the zero byte appended below, as read_str expects: "abc" writes 4,
        // then four bytes.
        write_int(static_cast<std::int32_t>(bytes.size() + 1));
        out_.append(bytes);
        out_.append('\0');
    }
    void write_blob(const QByteArray& blob)
    {
        write_int(static_cast<std::int32_t>(blob.size()));
        out_.append(blob);
    }
    // Moves the bytes out, so the writer is finished after this call.
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
};

constexpr qsizetype min_str = 5; // length and zero byte
// 4 * 5 + 8 = 28 bytes. It must not exceed the smallest attribute a valid file can hold, or
// read_count would refuse good files.
constexpr qsizetype min_attribute = 4 * min_str + 8;
// Coordinate count, picture name and picture size with nothing in them: 4 + 5 + 4 = 13 bytes.
constexpr qsizetype min_combination = 4 + min_str + 4;

bool known_attribute_type(const MofDocument& document, const QString& type)
{
    // The kind must already have been read, because it decides which two type names are allowed.
    if (document.is_logical())
        return type == QLatin1String("EVENTUAL") || type == QLatin1String("DISCRETE");
    return type == QLatin1String("INTEGER") || type == QLatin1String("DOUBLE");
}

void read_attribute(FieldReader& in, const MofDocument& document, MofAttribute& attribute)
{
    attribute.type = in.read_str("attribute type");
    if (!in.failed() && !known_attribute_type(document, attribute.type))
        in.fail("attribute type", "unknown type");
    attribute.name = in.read_str("attribute name");
    attribute.id = in.read_int("attribute id");
    attribute.description = in.read_str("attribute description");
    // Needs attribute.type, which is set above. write_mof_stream asks the same question, so both
    // sides agree on whether bounds and states are 4-byte numbers or texts.
    const bool integers = document.stores_integers(attribute);
    if (!document.is_logical()) {
        if (integers) {
            attribute.int_minimum = in.read_int("minimum");
            attribute.int_maximum = in.read_int("maximum");
        } else {
            attribute.minimum = in.read_str("minimum");
            attribute.maximum = in.read_str("maximum");
        }
        attribute.initial = in.read_str("initial value");
        attribute.unit = in.read_str("unit");
    }
    if (in.failed())
        return;
    // Values of a logical attribute are bounded by what the main program
    // keeps; states of a simple one by the combinations a file can hold.
    const std::int32_t limit = document.is_logical() ? mof_max_values : 65535;
    // 12 bytes is the smallest entry, an index with two integer bounds; text states take at least
    // 4 + 5 + 5 = 14 and logical values 4 + 3 * 5 + 4 = 23.
    const std::int32_t count = in.read_count("value count", limit, 12);
    // The loop also tests failed, so a stream cut short ends it at once instead of adding empty
    // entries up to the count.
    for (std::int32_t j = 0; j < count && !in.failed(); ++j) {
        MofEntry entry;
        entry.index = in.read_int("entry index");
        if (document.is_logical()) {
            entry.colour = in.read_str("value colour");
            entry.name = in.read_str("value name");
            entry.value = in.read_str("value text");
            const std::int32_t ranges = in.read_count("range count", mof_max_ranges, 4 + 2 * min_str);
            for (std::int32_t r = 0; r < ranges && !in.failed(); ++r) {
                MofRange range;
                range.index = in.read_int("range index");
                range.low = in.read_str("range low");
                range.high = in.read_str("range high");
                entry.ranges.push_back(std::move(range));
            }
        } else if (integers) {
            entry.int_start = in.read_int("state start");
            entry.int_end = in.read_int("state end");
        } else {
            entry.start = in.read_str("state start");
            entry.end = in.read_str("state end");
        }
        attribute.entries.push_back(std::move(entry));
    }
}

} // namespace

MofParse parse_mof_stream(const QByteArray& stream)
{
    MofParse result;
    MofDocument& document = result.document;
    FieldReader in(stream);
    // Whatever was read before the failure stays in the document, so callers must look at the
    // problem before they use it.
    const auto damaged = [&] {
        result.problem = MofProblem::Damaged;
        result.detail = in.failure();
        return result;
    };

    document.kind = in.read_str("kind");
    // Tested before the comparison, because a failed read gives an empty kind that would be
    // reported as unknown rather than damaged.
    if (in.failed())
        return damaged();
    if (document.kind != QLatin1String("OBJECT") && document.kind != QLatin1String("INTEGER")
        && document.kind != QLatin1String("DOUBLE") && document.kind != QLatin1String("LOGIC")) {
        result.problem = MofProblem::UnknownKind;
        // Cut to 40 characters, as the text comes from the file and may be very long.
        result.detail = QStringLiteral("kind \"%1\"").arg(document.kind.left(40));
        return result;
    }
    document.version = in.read_str("version");
    if (in.failed())
        return damaged();
    // The version is settled before the remaining fields are read, since this parser knows the
    // layout of one version alone.
    if (document.version != QLatin1String(mof_version)) {
        result.problem = MofProblem::OldVersion;
        result.detail = QStringLiteral("version \"%1\"").arg(document.version.left(40));
        return result;
    }
    document.guid = in.read_str("GUID");
    document.name = in.read_str("name");
    document.description = in.read_str("description");
    document.picture_name = in.read_str("picture name");
    document.picture = in.read_blob("picture");

    if (!document.is_plain()) {
        const std::int32_t attributes = in.read_count("attribute count", 255, min_attribute);
        for (std::int32_t k = 0; k < attributes && !in.failed(); ++k) {
            document.attributes.emplace_back();
            read_attribute(in, document, document.attributes.back());
        }
        const std::int32_t combinations = in.read_count("combination count", 65535, min_combination);
        document.combination_count = combinations;
        for (std::int32_t c = 0; c < combinations && !in.failed(); ++c) {
            MofCombination combination;
            // A combination may not have more coordinates than there are attributes; each one is
            // two integers, 8 bytes.
            const std::int32_t coordinates = in.read_count("coordinate count", attributes, 8);
            for (std::int32_t i = 0; i < coordinates && !in.failed(); ++i) {
                MofCoordinate coordinate;
                coordinate.attribute_id = in.read_int("attribute id");
                coordinate.state_index = in.read_int("state index");
                combination.coordinates.push_back(coordinate);
            }
            combination.picture_name = in.read_str("combination picture name");
            combination.picture = in.read_blob("combination picture");
            document.combinations.push_back(std::move(combination));
        }
    }
    document.end_mark = in.read_int("end mark");
    if (in.failed())
        return damaged();
    // All fields were readable at this point, so the document is filled in; the problem tells the
    // caller that the closing number was not 1.
    if (document.end_mark != 1) {
        result.problem = MofProblem::MissingEndMark;
        result.detail = QStringLiteral("end mark %1").arg(document.end_mark);
    }
    return result;
}

// Writes what it is given without checks: parse_mof_stream accepts the result only when kind,
// version and end mark hold the values it tests for.
QByteArray write_mof_stream(const MofDocument& document)
{
    FieldWriter out;
    out.write_str(document.kind);
    out.write_str(document.version);
    out.write_str(document.guid);
    out.write_str(document.name);
    out.write_str(document.description);
    out.write_str(document.picture_name);
    out.write_blob(document.picture);
    if (!document.is_plain()) {
        out.write_int(static_cast<std::int32_t>(document.attributes.size()));
        for (const MofAttribute& attribute : document.attributes) {
            const bool integers = document.stores_integers(attribute);
            out.write_str(attribute.type);
            out.write_str(attribute.name);
            out.write_int(attribute.id);
            out.write_str(attribute.description);
            if (!document.is_logical()) {
                if (integers) {
                    out.write_int(attribute.int_minimum);
                    out.write_int(attribute.int_maximum);
                } else {
                    out.write_str(attribute.minimum);
                    out.write_str(attribute.maximum);
                }
                out.write_str(attribute.initial);
                out.write_str(attribute.unit);
            }
            out.write_int(static_cast<std::int32_t>(attribute.entries.size()));
            for (const MofEntry& entry : attribute.entries) {
                out.write_int(entry.index);
                if (document.is_logical()) {
                    out.write_str(entry.colour);
                    out.write_str(entry.name);
                    out.write_str(entry.value);
                    out.write_int(static_cast<std::int32_t>(entry.ranges.size()));
                    for (const MofRange& range : entry.ranges) {
                        out.write_int(range.index);
                        out.write_str(range.low);
                        out.write_str(range.high);
                    }
                } else if (integers) {
                    out.write_int(entry.int_start);
                    out.write_int(entry.int_end);
                } else {
                    out.write_str(entry.start);
                    out.write_str(entry.end);
                }
            }
        }
        // The stored count goes out, not the length of the list; the two must be equal, as the
        // reader takes exactly that many records.
        out.write_int(document.combination_count);
        for (const MofCombination& combination : document.combinations) {
            out.write_int(static_cast<std::int32_t>(combination.coordinates.size()));
            for (const MofCoordinate& coordinate : combination.coordinates) {
                out.write_int(coordinate.attribute_id);
                out.write_int(coordinate.state_index);
            }
            out.write_str(combination.picture_name);
            out.write_blob(combination.picture);
        }
    }
    out.write_int(document.end_mark);
    return out.take();
}

namespace {

MofParse from_reader(std::optional<tessary::CompoundReader> reader, const QString& error)
{
    MofParse result;
    // No reader means that opening failed, and error then holds the reason. Files and bytes in
    // memory share this path, so both report problems in the same way.
    if (!reader) {
        result.problem = MofProblem::Unreadable;
        result.detail = error;
        return result;
    }
    QString stream_error;
    const std::optional<QByteArray> stream = reader->read_stream(
        {QString::fromLatin1(mof_stream_name)}, tessary::CompoundReader::default_stream_limit, &stream_error);
    if (!stream) {
        result.problem = MofProblem::Unreadable;
        result.detail = stream_error;
        return result;
    }
    return parse_mof_stream(*stream);
}

} // namespace

MofParse read_mof_file(const QString& path)
{
    QString error;
    auto reader = tessary::CompoundReader::open(path, &error);
    return from_reader(std::move(reader), error);
}

MofParse read_mof_bytes(const QByteArray& bytes)
{
    QString error;
    auto reader = tessary::CompoundReader::from_bytes(bytes, &error);
    return from_reader(std::move(reader), error);
}

bool write_mof_file(const QString& path, const MofDocument& document, QString* error)
{
    tessary::CompoundWriter writer(path);
    writer.add_stream({QString::fromLatin1(mof_stream_name)}, write_mof_stream(document));
    return writer.commit(error);
}

// Puts the same single stream in a container as write_mof_file does, but asks the writer for the
// bytes instead of a commit.
std::optional<QByteArray> mof_file_bytes(const MofDocument& document, QString* error)
{
    tessary::CompoundWriter writer(QString{});
    writer.add_stream({QString::fromLatin1(mof_stream_name)}, write_mof_stream(document));
    return writer.to_bytes(error);
}

} // namespace formwright
