// Fuzzes the model-file reader. Input that starts like a compound file is
// opened as one and its four streams are decoded; every input is also handed
// straight to each stream decoder, so that mutations reach the records
// without having to keep a compound file valid. Whatever decodes must encode
// into a stream that decodes again to as many records.

#include "documents/model_codec.h"
#include "platform/compound_file.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

using namespace tessary;

// A few prototypes of each kind, under short names that mutations find.
class FuzzKinds final : public RecordKinds {
public:
    // The two name spaces are kept apart: with `library` set only "L" is known, otherwise only the
    // names in the table are. Any other name gives nullopt, so the decoders also meet records
    // whose prototype is unknown.
    std::optional<int> object_kind(bool library, const QString& source) const override
    {
        if (library)
            return source == QStringLiteral("L") ? std::optional<int>(1) : std::nullopt;
        static const std::map<QString, int> kinds{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2},
            {QStringLiteral("c"), 3}, {QStringLiteral("d"), 5}, {QStringLiteral("Ποσότητα"), 1}};
        const auto found = kinds.find(source);
        return found == kinds.end() ? std::nullopt : std::optional<int>(found->second);
    }
    std::optional<int> relation_kind(const QString& name) const override
    {
        static const std::map<QString, int> kinds{{QStringLiteral("s"), 1}, {QStringLiteral("l"), 3},
            {QStringLiteral("Απλή σύνδεση"), 3}, {QStringLiteral("n"), 2}, {QStringLiteral("i"), 4},
            {QStringLiteral("f"), 30}, {QStringLiteral("g"), 31}, {QStringLiteral("x"), 7}};
        const auto found = kinds.find(name);
        return found == kinds.end() ? std::nullopt : std::optional<int>(found->second);
    }
};

// Aborts in every build, whereas an assert disappears under NDEBUG. The abort is what the fuzzer
// reports as a crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks one sheet stream. `format` is written only after a successful decode, so on failure the
// caller keeps the value it had before.
void sheet(const QByteArray& bytes, ModelFormat* format = nullptr)
{
    SheetRecord record;
    DecodeFailure failure;
    if (!decode_sheet(bytes, record, failure)) {
        // A refusal is a valid outcome, but it must explain itself: both the trace and the detail
        // have to be filled in.
        require(!failure.trace.isEmpty() && !failure.detail.isEmpty());
        return;
    }
    if (format != nullptr)
        *format = record.format;
    SheetRecord again;
    require(decode_sheet(encode_sheet(record), again, failure));
    // The encoder writes one format only, so a sheet read as an older version must come back as
    // ver081.
    require(again.format == ModelFormat::ver081);
}

// `format` says how to read the incoming bytes. The second decode uses ver081 instead, because
// encode_objects is given no format and its output is read as the newest one. Only the number of
// records is compared, not their fields.
void objects(const QByteArray& bytes, ModelFormat format, const RecordKinds& kinds)
{
    std::vector<ObjectRecord> records;
    DecodeFailure failure;
    if (!decode_objects(bytes, format, kinds, records, failure)) {
        require(!failure.trace.isEmpty() && !failure.detail.isEmpty());
        return;
    }
    std::vector<ObjectRecord> again;
    require(decode_objects(encode_objects(records), ModelFormat::ver081, kinds, again, failure));
    require(again.size() == records.size());
}

void relations(const QByteArray& bytes, const RecordKinds& kinds)
{
    std::vector<RelationRecord> records;
    DecodeFailure failure;
    if (!decode_relations(bytes, kinds, records, failure)) {
        require(!failure.trace.isEmpty() && !failure.detail.isEmpty());
        return;
    }
    std::vector<RelationRecord> again;
    require(decode_relations(encode_relations(records), kinds, again, failure));
    require(again.size() == records.size());
}

// The texts fill an array of fixed size, so there is no count to compare; the second decode only
// has to succeed.
void notepad(const QByteArray& bytes)
{
    std::array<QString, notepad_text_count> texts;
    DecodeFailure failure;
    if (!decode_notepad(bytes, texts, failure)) {
        require(!failure.trace.isEmpty() && !failure.detail.isEmpty());
        return;
    }
    std::array<QString, notepad_text_count> again;
    require(decode_notepad(encode_notepad(texts), again, failure));
}

// Takes the format from the SHEET stream and uses it for Objects, so SHEET has to be read first. A
// stream that cannot be read is skipped and the others are still tried.
void compound(const QByteArray& bytes, const RecordKinds& kinds)
{
    std::optional<CompoundReader> reader = CompoundReader::from_bytes(bytes);
    if (!reader)
        return;
    // Streams of a model are small; a bound keeps the fuzzer fast.
    constexpr qint64 limit = 1 << 20;
    // Stays in force when SHEET is absent or does not decode, so Objects is then read as ver081.
    ModelFormat format = ModelFormat::ver081;
    if (const auto stream = reader->read_stream({QStringLiteral("SHEET")}, limit))
        sheet(*stream, &format);
    if (const auto stream = reader->read_stream({QStringLiteral("Objects")}, limit))
        objects(*stream, format, kinds);
    if (const auto stream = reader->read_stream({QStringLiteral("Relations")}, limit))
        relations(*stream, kinds);
    if (const auto stream = reader->read_stream({QStringLiteral("Notepad")}, limit))
        notepad(*stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The shift binds tighter than the comparison: inputs above 1,048,576 bytes are skipped, and
    // one of exactly that size still runs.
    if (size > 1 << 20)
        return 0;
    static const FuzzKinds kinds;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QByteArray ole_magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (bytes.startsWith(ole_magic))
        compound(bytes, kinds);
    sheet(bytes);
    // A bare stream comes without a sheet to name its version, so the same bytes are tried as each
    // of the three formats.
    for (const ModelFormat format : {ModelFormat::ver07, ModelFormat::ver08, ModelFormat::ver081})
        objects(bytes, format, kinds);
    relations(bytes, kinds);
    notepad(bytes);
    return 0;
}
