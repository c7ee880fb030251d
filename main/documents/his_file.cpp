/*
 * Wraps a history as the one stream of a compound file and takes it out again. Writing goes
 * through build_his_file() to an atomic write; reading goes from the capped file through
 * his_stream_of() to his_document_of(), which tells the RTF form from plain text by the first four
 * bytes. A reading step that fails returns nothing, and the steps after it are not run.
 */
#include "documents/his_file.h"

#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/log.h"
#include "platform/text_codec.h"

namespace tessary {

namespace {

// Histories and their window documents stay far below this.
constexpr qint64 max_his_bytes = 64 * 1024 * 1024;

} // namespace

QByteArray his_window_stream(const RichDoc& doc)
{
    // The length is given because the bytes hold zeros: taken as a C string, the mark would end
    // after its first byte.
    QByteArray stream("\x01\x00\x00\x00", 4);
    stream += write_rtf(doc);
    return stream;
}

std::optional<QByteArray> build_his_file(const QByteArray& stream)
{
    CompoundWriter writer{QString()};
    writer.add_stream({QString::fromLatin1(his_stream_name)}, stream);
    std::optional<QByteArray> file = writer.to_bytes();
    if (!file)
        trace(1, 0, "Failed to open CONTENTS Stream");
    return file;
}

std::optional<QByteArray> his_stream_of(const QByteArray& file_bytes)
{
    const std::optional<CompoundReader> reader = CompoundReader::from_bytes(file_bytes);
    if (!reader) {
        trace(1, 0, "Failed to open storage");
        return std::nullopt;
    }
    const CompoundPath path{QString::fromLatin1(his_stream_name)};
    if (!reader->has_stream(path)) {
        trace(1, 0, "Failed to open RTF Stream %x", 0);
        return std::nullopt;
    }
    return reader->read_stream(path, max_his_bytes);
}

std::optional<RichDoc> his_document_of(const QByteArray& stream)
{
    // A stream of exactly four bytes passes this test and goes on with an empty rest.
    if (stream.size() < 4) {
        trace(1, 0, "NOT FOUND OPENFILE CHISTORY ID RTF");
        return std::nullopt;
    }
    const QByteArray rest = stream.mid(4);
    if (stream.startsWith(QByteArray("\x01\x00\x00\x00", 4)))
        return read_rtf(rest);
    // A writer-form file loses its first four bytes here (two of its three
    // opening line breaks), as it always has; a history that does not begin
    // with its date header keeps them, so that no event is cut.
    if (!stream.startsWith("\r\n\r\n"))
        return RichDoc::from_plain_text(decode_stored_text(stream));
    return RichDoc::from_plain_text(decode_stored_text(rest));
}

QString write_his_file(const QString& path, const QByteArray& stream)
{
    // A failed build returns before `path` is touched, so an existing file stays as it was.
    const std::optional<QByteArray> file = build_his_file(stream);
    if (!file)
        return QStringLiteral("the compound file could not be built");
    return write_file_atomically(path, *file).message();
}

std::optional<RichDoc> read_his_file(const QString& path)
{
    trace(0, 0, "Opening file:%s", qUtf8Printable(path));
    // The cap is applied twice: here to the compound file, and in his_stream_of() to the stream
    // inside it.
    const Expected<QByteArray> read = read_whole_file(path, max_his_bytes);
    if (!read) {
        trace(1, 0, "Failed to open storage");
        return std::nullopt;
    }
    const std::optional<QByteArray> stream = his_stream_of(*read);
    if (!stream)
        return std::nullopt;
    return his_document_of(*stream);
}

} // namespace tessary
