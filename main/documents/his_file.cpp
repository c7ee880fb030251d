#include "documents/his_file.h"

#include "documents/file_io.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "platform/log.h"
#include "platform/text_codec.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace tessary {

namespace {

// Histories and their window documents stay far below this.
constexpr qint64 max_his_bytes = 64 * 1024 * 1024;

struct GObjectUnref {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GsfPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

void init_gsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

GsfOutput* as_output(GsfOutfile* outfile)
{
    return reinterpret_cast<GsfOutput*>(outfile);
}

} // namespace

QByteArray his_window_stream(const RichDoc& doc)
{
    QByteArray stream("\x01\x00\x00\x00", 4);
    stream += write_rtf(doc);
    return stream;
}

std::optional<QByteArray> build_his_file(const QByteArray& stream)
{
    init_gsf();
    GsfPtr<GsfOutput> memory(gsf_output_memory_new());
    if (!memory)
        return std::nullopt;
    GsfPtr<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
    if (!root)
        return std::nullopt;
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(root.get(), his_stream_name, FALSE));
    if (!child) {
        trace(1, 0, "Failed to open CONTENTS Stream");
        return std::nullopt;
    }
    const bool written = gsf_output_write(
        child.get(), static_cast<size_t>(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    const bool child_closed = gsf_output_close(child.get());
    const bool root_closed = gsf_output_close(as_output(root.get()));
    if (!written || !child_closed || !root_closed)
        return std::nullopt;
    const auto* bytes = gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(memory.get()));
    const gsf_off_t size = gsf_output_size(memory.get());
    if (!bytes || size <= 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
}

std::optional<QByteArray> his_stream_of(const QByteArray& file_bytes)
{
    init_gsf();
    GsfPtr<GsfInput> memory(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(file_bytes.constData()), file_bytes.size(), FALSE));
    if (!memory)
        return std::nullopt;
    GError* raw_error = nullptr;
    GsfPtr<GsfInfile> root(gsf_infile_msole_new(memory.get(), &raw_error));
    const std::unique_ptr<GError, GErrorFree> error(raw_error);
    if (!root) {
        trace(1, 0, "Failed to open storage");
        return std::nullopt;
    }
    GsfPtr<GsfInput> child(gsf_infile_child_by_name(root.get(), his_stream_name));
    if (!child) {
        // Compound-file names compare without regard to case.
        const int count = gsf_infile_num_children(root.get());
        for (int i = 0; i < count && !child; ++i) {
            const char* name = gsf_infile_name_by_index(root.get(), i);
            if (name && qstricmp(name, his_stream_name) == 0)
                child.reset(gsf_infile_child_by_index(root.get(), i));
        }
    }
    if (!child) {
        trace(1, 0, "Failed to open RTF Stream %x", 0);
        return std::nullopt;
    }
    const gsf_off_t size = gsf_input_size(child.get());
    if (size < 0 || size > max_his_bytes)
        return std::nullopt;
    QByteArray stream(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (size > 0 && !gsf_input_read(child.get(), static_cast<size_t>(size), reinterpret_cast<guint8*>(stream.data())))
        return std::nullopt;
    return stream;
}

std::optional<RichDoc> his_document_of(const QByteArray& stream)
{
    if (stream.size() < 4) {
        trace(1, 0, "NOT FOUND OPENFILE CHISTORY ID RTF");
        return std::nullopt;
    }
    const QByteArray rest = stream.mid(4);
    if (stream.startsWith(QByteArray("\x01\x00\x00\x00", 4)))
        return read_rtf(rest);
    // A writer-form file loses its first four bytes here (two of its three
    // opening line breaks), as it always has.
    return RichDoc::from_plain_text(decode_stored_text(rest));
}

QString write_his_file(const QString& path, const QByteArray& stream)
{
    const std::optional<QByteArray> file = build_his_file(stream);
    if (!file)
        return QStringLiteral("the compound file could not be built");
    return write_file_atomically(path, *file);
}

std::optional<RichDoc> read_his_file(const QString& path)
{
    trace(0, 0, "Opening file:%s", qUtf8Printable(path));
    const FileRead read = read_whole_file(path, max_his_bytes);
    if (read.status != ReadStatus::Ok) {
        trace(1, 0, "Failed to open storage");
        return std::nullopt;
    }
    const std::optional<QByteArray> stream = his_stream_of(read.bytes);
    if (!stream)
        return std::nullopt;
    return his_document_of(*stream);
}

} // namespace tessary
