/*
 * Turns an entity document into the bytes of its stream and back, and moves that stream in and out
 * of a compound file. Both file readers go through from_reader to parse_mof_stream, and both file
 * writers wrap the output of write_mof_stream in a CompoundWriter. The parser and the writer walk
 * the same fields in the same order, so a change to one needs the matching change in the other.
 * Parsing reports through MofParse: a problem, a text for it and the document as far as it was
 * read.
 */
#include "entities/mof_document.h"

#include "platform/compound_file.h"
#include "platform/field_codec.h"
#include "platform/text_codec.h"

namespace formwright {

namespace {

using tessary::FieldFailure;
using tessary::FieldReader;
using tessary::FieldWriter;

// One cap, 65536 bytes, goes with each text field of the stream, long descriptions and short names
// alike.
QString read_str(FieldReader& in, const char* what)
{
    return in.read_text(what, mof_max_text_bytes);
}

// The detail of a damaged stream: the field, what was wrong, and where.
QString damage_detail(const FieldFailure& failure)
{
    // There is no default label, so the compiler can warn when a new failure kind has no wording
    // here.
    const auto why = [&]() -> QString {
        switch (failure.kind) {
        case FieldFailure::CutShort:
            return QStringLiteral("cut short");
        case FieldFailure::BadLength:
            return QStringLiteral("impossible text length");
        case FieldFailure::NoZeroByte:
            return QStringLiteral("text without its zero byte");
        case FieldFailure::BadSize:
            return QStringLiteral("impossible picture size");
        case FieldFailure::OutOfRange:
            return QStringLiteral("impossible count");
        // A refused field has no fixed wording; the text stored with the failure says why.
        case FieldFailure::Refused:
            break;
        }
        return failure.problem;
    };
    // A stream that ends inside a unit text gives something like "unit: cut short at byte 120".
    return QStringLiteral("%1: %2 at byte %3").arg(failure.field, why()).arg(failure.offset);
}

// Smallest sizes of one record, handed to read_count together with the highest count allowed.
constexpr qsizetype min_str = tessary::field_min_counted_bytes;
constexpr qsizetype min_attribute = 4 * min_str + 8;
// A coordinate count of 0 (4 bytes), the shortest text and the length of an empty blob (4 bytes).
constexpr qsizetype min_combination = 4 + min_str + 4;

// The kind decides which types are allowed. A type need not match the name of the kind, so a
// DOUBLE attribute is accepted in an INTEGER document.
bool known_attribute_type(const MofDocument& document, const QString& type)
{
    if (document.is_logical())
        return type == QLatin1String("EVENTUAL") || type == QLatin1String("DISCRETE");
    return type == QLatin1String("INTEGER") || type == QLatin1String("DOUBLE");
}

// The document must already have its kind, since the kind and then the attribute's type choose
// which fields follow. A failure is left in the reader for the caller to test.
void read_attribute(FieldReader& in, const MofDocument& document, MofAttribute& attribute)
{
    attribute.type = read_str(in, "attribute type");
    // The reader is asked first, so the unknown-type message is given only for a type that was
    // really read.
    if (!in.failed() && !known_attribute_type(document, attribute.type))
        in.fail("attribute type", QStringLiteral("unknown type"));
    attribute.name = read_str(in, "attribute name");
    attribute.id = in.read_int("attribute id");
    attribute.description = read_str(in, "attribute description");
    // Must come after the type has been read, because the answer depends on it.
    const bool integers = document.stores_integers(attribute);
    if (!document.is_logical()) {
        if (integers) {
            attribute.int_minimum = in.read_int("minimum");
            attribute.int_maximum = in.read_int("maximum");
        } else {
            attribute.minimum = read_str(in, "minimum");
            attribute.maximum = read_str(in, "maximum");
        }
        attribute.initial = read_str(in, "initial value");
        attribute.unit = read_str(in, "unit");
    }
    // Stops here so that no count is taken from a stream that has already failed.
    if (in.failed())
        return;
    // Values of a logical attribute are bounded by what the main program
    // keeps; states of a simple one by the combinations a file can hold.
    const std::int32_t limit = document.is_logical() ? mof_max_values : 65535;
    // 12 bytes is the smallest entry: an integer state has an index, a start and an end of 4 bytes
    // each. Other entries hold an index and at least two texts, each with its own 4-byte length.
    const std::int32_t count = in.read_count("value count", 12, limit);
    for (std::int32_t j = 0; j < count && !in.failed(); ++j) {
        MofEntry entry;
        entry.index = in.read_int("entry index");
        if (document.is_logical()) {
            entry.colour = read_str(in, "value colour");
            entry.name = read_str(in, "value name");
            entry.value = read_str(in, "value text");
            const std::int32_t ranges = in.read_count("range count", 4 + 2 * min_str, mof_max_ranges);
            for (std::int32_t r = 0; r < ranges && !in.failed(); ++r) {
                MofRange range;
                range.index = in.read_int("range index");
                range.low = read_str(in, "range low");
                range.high = read_str(in, "range high");
                entry.ranges.push_back(std::move(range));
            }
        } else if (integers) {
            entry.int_start = in.read_int("state start");
            entry.int_end = in.read_int("state end");
        } else {
            entry.start = read_str(in, "state start");
            entry.end = read_str(in, "state end");
        }
        // An entry cut off in the middle is added too; the failed reader then ends the loop and
        // the parse reports Damaged.
        attribute.entries.push_back(std::move(entry));
    }
}

} // namespace

// The kind selects the layout of what follows and only one version of it is understood, so both
// are settled before the other fields are read. After that there is no test behind each field: the
// loops stop on a failure and one test after the end mark reports it. This relies on the reader
// staying failed.
MofParse parse_mof_stream(const QByteArray& stream)
{
    MofParse result;
    MofDocument& document = result.document;
    FieldReader in(stream);
    // Works on the reader and the result by reference, so the detail describes the failure at the
    // time of the call. The returned copy still holds the fields read so far.
    const auto damaged = [&] {
        result.problem = MofProblem::Damaged;
        result.detail = damage_detail(in.failure());
        return result;
    };

    document.kind = read_str(in, "kind");
    if (in.failed())
        return damaged();
    if (document.kind != QLatin1String("OBJECT") && document.kind != QLatin1String("INTEGER")
        && document.kind != QLatin1String("DOUBLE") && document.kind != QLatin1String("LOGIC")) {
        result.problem = MofProblem::UnknownKind;
        // Shortened for the log, as a text may run to 64 KiB.
        result.detail = QStringLiteral("kind \"%1\"").arg(document.kind.left(40));
        return result;
    }
    document.version = read_str(in, "version");
    if (in.failed())
        return damaged();
    // The exact text counts: "1.00" is refused just like "2.0".
    if (document.version != QLatin1String(mof_version)) {
        result.problem = MofProblem::OldVersion;
        result.detail = QStringLiteral("version \"%1\"").arg(document.version.left(40));
        return result;
    }
    document.guid = read_str(in, "GUID");
    document.name = read_str(in, "name");
    document.description = read_str(in, "description");
    document.picture_name = read_str(in, "picture name");
    document.picture = in.read_blob("picture");

    // An OBJECT document has neither attributes nor combinations; its end mark follows the picture
    // directly.
    if (!document.is_plain()) {
        const std::int32_t attributes = in.read_count("attribute count", min_attribute, 255);
        for (std::int32_t k = 0; k < attributes && !in.failed(); ++k) {
            // The attribute is filled in place. The reference to it stays valid during the call
            // because read_attribute does not add to the document's attributes.
            document.attributes.emplace_back();
            read_attribute(in, document, document.attributes.back());
        }
        const std::int32_t combinations = in.read_count("combination count", min_combination, 65535);
        // Stored beside the vector because write_mof_stream puts out this number. After a failure
        // it can be higher than the number of combinations read.
        document.combination_count = combinations;
        for (std::int32_t c = 0; c < combinations && !in.failed(); ++c) {
            MofCombination combination;
            // A coordinate is two ints, 8 bytes. The limit is the attribute count: with 3
            // attributes, 4 coordinates are beyond it.
            const std::int32_t coordinates = in.read_count("coordinate count", 8, attributes);
            for (std::int32_t i = 0; i < coordinates && !in.failed(); ++i) {
                MofCoordinate coordinate;
                coordinate.attribute_id = in.read_int("attribute id");
                coordinate.state_index = in.read_int("state index");
                combination.coordinates.push_back(coordinate);
            }
            combination.picture_name = read_str(in, "combination picture name");
            combination.picture = in.read_blob("combination picture");
            document.combinations.push_back(std::move(combination));
        }
    }
    document.end_mark = in.read_int("end mark");
    if (in.failed())
        return damaged();
    // Tested after the failure check, so MissingEndMark comes with a document whose fields were
    // all read.
    if (document.end_mark != 1) {
        result.problem = MofProblem::MissingEndMark;
        result.detail = QStringLiteral("end mark %1").arg(document.end_mark);
    }
    return result;
}

// Writes what the document holds without validating it: kind, version and end mark go out as they
// are, and the parser's limits, such as 255 attributes, are not applied. The document must meet
// them already if parse_mof_stream is to accept the result.
QByteArray write_mof_stream(const MofDocument& document)
{
    FieldWriter out;
    out.write_text(document.kind);
    out.write_text(document.version);
    out.write_text(document.guid);
    out.write_text(document.name);
    out.write_text(document.description);
    out.write_text(document.picture_name);
    out.write_blob(document.picture);
    if (!document.is_plain()) {
        out.write_int(static_cast<std::int32_t>(document.attributes.size()));
        for (const MofAttribute& attribute : document.attributes) {
            // The same test as in read_attribute picks ints or texts, so both sides agree on the
            // form of limits and states.
            const bool integers = document.stores_integers(attribute);
            out.write_text(attribute.type);
            out.write_text(attribute.name);
            out.write_int(attribute.id);
            out.write_text(attribute.description);
            if (!document.is_logical()) {
                if (integers) {
                    out.write_int(attribute.int_minimum);
                    out.write_int(attribute.int_maximum);
                } else {
                    out.write_text(attribute.minimum);
                    out.write_text(attribute.maximum);
                }
                out.write_text(attribute.initial);
                out.write_text(attribute.unit);
            }
            out.write_int(static_cast<std::int32_t>(attribute.entries.size()));
            for (const MofEntry& entry : attribute.entries) {
                out.write_int(entry.index);
                if (document.is_logical()) {
                    out.write_text(entry.colour);
                    out.write_text(entry.name);
                    out.write_text(entry.value);
                    out.write_int(static_cast<std::int32_t>(entry.ranges.size()));
                    for (const MofRange& range : entry.ranges) {
                        out.write_int(range.index);
                        out.write_text(range.low);
                        out.write_text(range.high);
                    }
                } else if (integers) {
                    out.write_int(entry.int_start);
                    out.write_int(entry.int_end);
                } else {
                    out.write_text(entry.start);
                    out.write_text(entry.end);
                }
            }
        }
        // Must equal combinations.size(). With 2 stored for three combinations, a reader would
        // take the third one's coordinate count for the end mark.
        out.write_int(document.combination_count);
        for (const MofCombination& combination : document.combinations) {
            out.write_int(static_cast<std::int32_t>(combination.coordinates.size()));
            for (const MofCoordinate& coordinate : combination.coordinates) {
                out.write_int(coordinate.attribute_id);
                out.write_int(coordinate.state_index);
            }
            out.write_text(combination.picture_name);
            out.write_blob(combination.picture);
        }
    }
    out.write_int(document.end_mark);
    return out.take();
}

namespace {

// Common second half of both readers. An empty reader means that opening failed and error says
// why. A stream that is absent, over the size limit or cut short in the container also becomes
// Unreadable, while damage within its fields is left to parse_mof_stream.
MofParse from_reader(std::optional<tessary::CompoundReader> reader, const QString& error)
{
    MofParse result;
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

// Nothing reaches the disk before commit, which builds the whole compound file in memory and then
// replaces the target.
bool write_mof_file(const QString& path, const MofDocument& document, QString* error)
{
    tessary::CompoundWriter writer(path);
    writer.add_stream({QString::fromLatin1(mof_stream_name)}, write_mof_stream(document));
    return writer.commit(error);
}

// The target path matters only to commit; to_bytes does not look at it, so none is given.
std::optional<QByteArray> mof_file_bytes(const MofDocument& document, QString* error)
{
    tessary::CompoundWriter writer(QString{});
    writer.add_stream({QString::fromLatin1(mof_stream_name)}, write_mof_stream(document));
    return writer.to_bytes(error);
}

} // namespace formwright
