/*
 * Reads and writes compound files, trees of storages and streams, through libgsf. A reader keeps
 * its source and root open in State, looks up each path afresh from the root and copies stream
 * contents out. A writer only collects streams; to_bytes sorts them into a tree of nodes, writes
 * that tree depth first into memory and returns the image. commit hands the image to
 * write_file_atomically, so the target is not touched until the image is complete.
 */
#include "platform/compound_file.h"

#include "platform/atomic_file.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>

namespace tessary {

namespace {

// Owning handles for the GObjects and GErrors of libgsf.
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// Holds one reference and drops it on reset or destruction. A plain pointer taken with get() is
// valid only while some owner remains.
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const
    {
        if (error)
            g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// libgsf must be initialised before its first use. call_once keeps that to a single run even if
// two threads open files at the same moment.
void ensure_gsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// A null error pointer means that the caller does not want the text.
void set_error(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// The fallback serves a call that returned null without filling in a GError.
QString error_text(const GError* error, const char* fallback)
{
    return error && error->message ? QString::fromUtf8(error->message) : QString::fromUtf8(fallback);
}

// Follows `path` from the root through its storages.
GPtr<GsfInput> find_child(GsfInfile* root, const CompoundPath& path)
{
    // Stays null for an empty path, so the root itself is never returned.
    GPtr<GsfInput> current;
    // Borrowed, not owned: either the root or a view of current.
    GsfInfile* storage = root;
    for (const QString& name : path) {
        // The previous name led to a stream, which has no children, so the rest of the path cannot
        // exist.
        if (!storage)
            return {};
        const QByteArray utf8 = name.toUtf8();
        // The exact name is tried first. Otherwise the first child that matches without case is
        // taken, so "objects" finds "Objects".
        GPtr<GsfInput> child(gsf_infile_child_by_name(storage, utf8.constData()));
        // Names in a compound file compare without regard to case.
        for (int i = 0, count = gsf_infile_num_children(storage); !child && i < count; ++i) {
            const char* other = gsf_infile_name_by_index(storage, i);
            if (other && QString::fromUtf8(other).compare(name, Qt::CaseInsensitive) == 0)
                child.reset(gsf_infile_child_by_index(storage, i));
        }
        if (!child)
            return {};
        // Releases the previous storage, which the plain pointer still names until the next
        // statement replaces it.
        current = std::move(child);
        storage = GSF_IS_INFILE(current.get()) && gsf_infile_num_children(GSF_INFILE(current.get())) >= 0
            ? GSF_INFILE(current.get())
            : nullptr;
    }
    return current;
}

// The type alone does not tell a storage from a stream, since libgsf may present both as an
// infile; a negative child count marks one that cannot have children.
bool is_storage(GsfInput* input)
{
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

} // namespace

// Members are destroyed in reverse order, root, source and then bytes, so the buffer goes last.
// Keep the order when adding members.
struct CompoundReader::State {
    QByteArray bytes; // backs a memory source; must outlive it
    GPtr<GsfInput> source;
    GPtr<GsfInfile> root;
};

CompoundReader::CompoundReader(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}
// Defaulted here and not in the class, because destroying the pointer needs the complete State.
CompoundReader::~CompoundReader() = default;
// A moved-from reader has no state and must not be asked for streams, since the lookups
// dereference it unchecked.
CompoundReader::CompoundReader(CompoundReader&&) noexcept = default;
CompoundReader& CompoundReader::operator=(CompoundReader&&) noexcept = default;

std::optional<CompoundReader> CompoundReader::open(const QString& path, QString* error)
{
    ensure_gsf();
    auto state = std::make_unique<State>();
    GError* raw_error = nullptr;
    // The encoded path is a temporary that lives until the end of this statement, long enough for
    // the call.
    state->source.reset(gsf_input_stdio_new(QFile::encodeName(path).constData(), &raw_error));
    GErrorPtr open_error(raw_error);
    if (!state->source) {
        set_error(error, error_text(open_error.get(), "cannot open the file"));
        return std::nullopt;
    }
    // GLib expects a null error pointer on entry, and an earlier error now belongs to open_error.
    raw_error = nullptr;
    state->root.reset(gsf_infile_msole_new(state->source.get(), &raw_error));
    GErrorPtr parse_error(raw_error);
    if (!state->root) {
        set_error(error, error_text(parse_error.get(), "not a compound file"));
        return std::nullopt;
    }
    return CompoundReader(std::move(state));
}

std::optional<CompoundReader> CompoundReader::from_bytes(QByteArray bytes, QString* error)
{
    ensure_gsf();
    auto state = std::make_unique<State>();
    // Moved into the state before the source is made, because the source reads this buffer in
    // place. FALSE tells libgsf not to free it.
    state->bytes = std::move(bytes);
    state->source.reset(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(state->bytes.constData()), state->bytes.size(), FALSE));
    if (!state->source) {
        set_error(error, QStringLiteral("cannot read the bytes"));
        return std::nullopt;
    }
    GError* raw_error = nullptr;
    state->root.reset(gsf_infile_msole_new(state->source.get(), &raw_error));
    GErrorPtr parse_error(raw_error);
    if (!state->root) {
        set_error(error, error_text(parse_error.get(), "not a compound file"));
        return std::nullopt;
    }
    return CompoundReader(std::move(state));
}

// Copies a whole stream out. An empty stream gives an empty array, while nullopt stands for a
// missing path, a storage, a size over the limit or a failed read.
std::optional<QByteArray> CompoundReader::read_stream(const CompoundPath& path, qint64 limit, QString* error) const
{
    GPtr<GsfInput> stream = find_child(state_->root.get(), path);
    if (!stream || is_storage(stream.get())) {
        set_error(error, QStringLiteral("no stream %1").arg(path.join(QLatin1Char('/'))));
        return std::nullopt;
    }
    // The size is checked before the buffer is allocated, so a huge one costs no memory. A stream
    // of exactly limit bytes is accepted.
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || size > limit) {
        set_error(error, QStringLiteral("stream %1 is too large").arg(path.join(QLatin1Char('/'))));
        return std::nullopt;
    }
    QByteArray contents(static_cast<qsizetype>(size), Qt::Uninitialized);
    constexpr gsf_off_t chunk = 64 * 1024;
    // A stream of 150000 bytes is read in parts of 65536, 65536 and 18928.
    for (gsf_off_t done = 0; done < size;) {
        const gsf_off_t part = std::min(chunk, size - done);
        if (!gsf_input_read(
                stream.get(), static_cast<size_t>(part), reinterpret_cast<guint8*>(contents.data() + done))) {
            set_error(error, QStringLiteral("stream %1 is cut short").arg(path.join(QLatin1Char('/'))));
            return std::nullopt;
        }
        done += part;
    }
    return contents;
}

bool CompoundReader::has_stream(const CompoundPath& path) const
{
    GPtr<GsfInput> stream = find_child(state_->root.get(), path);
    return stream && !is_storage(stream.get());
}

// An empty path lists the root. A missing storage and the path of a stream both give an empty
// list, the same as a storage without children.
QStringList CompoundReader::children(const CompoundPath& storage) const
{
    GsfInfile* directory = state_->root.get();
    // Keeps the storage alive while directory points to it.
    GPtr<GsfInput> holder;
    if (!storage.isEmpty()) {
        holder = find_child(state_->root.get(), storage);
        if (!holder || !is_storage(holder.get()))
            return {};
        directory = GSF_INFILE(holder.get());
    }
    QStringList names;
    const int count = gsf_infile_num_children(directory);
    for (int i = 0; i < count; ++i) {
        if (const char* name = gsf_infile_name_by_index(directory, i))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

CompoundWriter::CompoundWriter(QString target_path)
    : target_path_(std::move(target_path))
{
}
CompoundWriter::~CompoundWriter() = default;

// Applied when writing only. The format has room for 32 UTF-16 units including the closing zero,
// which leaves 31, and size() counts the same units.
bool CompoundWriter::is_valid_name(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('!')
            || c.unicode() < 0x20;
    });
}

// A second call with the same path replaces the contents and keeps the place in the order. Names
// are not checked until to_bytes.
void CompoundWriter::add_stream(const CompoundPath& path, QByteArray contents)
{
    for (Stream& stream : streams_) {
        if (stream.path == path) {
            stream.contents = std::move(contents);
            return;
        }
    }
    streams_.push_back({path, std::move(contents)});
}

namespace {

// contents points into the writer's streams_, so a node must not outlive them or see them change.
struct Node {
    QString name;
    const QByteArray* contents = nullptr; // null for a storage
    std::vector<Node> children;
};

// The pointer is good only until the parent's children grow.
Node* child_named(Node& parent, const QString& name)
{
    for (Node& child : parent.children) {
        if (child.name == name)
            return &child;
    }
    return nullptr;
}

// Creates the child under parent, writes it with all below it and closes it. Descendants are
// closed before their storage, since each call closes its own child before it returns.
bool write_node(GsfOutfile* parent, const Node& node, QString* error)
{
    const QByteArray utf8 = node.name.toUtf8();
    GPtr<GsfOutput> child(gsf_outfile_new_child(parent, utf8.constData(), node.contents == nullptr));
    if (!child) {
        set_error(error, QStringLiteral("cannot create %1").arg(node.name));
        return false;
    }
    bool ok = true;
    if (node.contents) {
        // An empty stream is still created above; there is just nothing to write.
        if (!node.contents->isEmpty())
            ok = gsf_output_write(child.get(), static_cast<size_t>(node.contents->size()),
                reinterpret_cast<const guint8*>(node.contents->constData()));
    } else {
        for (const Node& grandchild : node.children) {
            if (!write_node(GSF_OUTFILE(child.get()), grandchild, error)) {
                ok = false;
                break;
            }
        }
    }
    // Closed even after a failure, before the handle is dropped.
    const bool closed = gsf_output_close(child.get());
    if (!ok || !closed) {
        // The innermost failure has already left its text; the levels above it keep that text.
        if (error && error->isEmpty())
            *error = QStringLiteral("cannot write %1").arg(node.name);
        return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> CompoundWriter::to_bytes(QString* error) const
{
    ensure_gsf();
    Node root;
    for (const Stream& stream : streams_) {
        if (stream.path.isEmpty()) {
            set_error(error, QStringLiteral("a stream without a name"));
            return std::nullopt;
        }
        // Walks down from the root and creates storages as needed: A/B and A/C share one node A
        // with two children.
        Node* node = &root;
        for (qsizetype i = 0; i < stream.path.size(); ++i) {
            const QString& name = stream.path[i];
            if (!is_valid_name(name)) {
                set_error(error, QStringLiteral("bad stream name \"%1\"").arg(name));
                return std::nullopt;
            }
            const bool last = i + 1 == stream.path.size();
            Node* existing = child_named(*node, name);
            // Catches a stream A added after A/B, where the last name already exists, and A/B
            // added after a stream A, where a middle name has contents.
            if (existing && (last || existing->contents)) {
                set_error(error, QStringLiteral("\"%1\" is both a stream and a storage").arg(name));
                return std::nullopt;
            }
            if (!existing) {
                node->children.push_back({name, last ? &stream.contents : nullptr, {}});
                // Fetched after the push, which may move the siblings. node itself stays put,
                // because only its list of children grows.
                existing = &node->children.back();
            }
            node = existing;
        }
    }

    GPtr<GsfOutput> sink(gsf_output_memory_new());
    GPtr<GsfOutfile> outfile(gsf_outfile_msole_new(sink.get()));
    if (!sink || !outfile) {
        set_error(error, QStringLiteral("cannot create the compound file"));
        return std::nullopt;
    }
    bool ok = true;
    for (const Node& child : root.children) {
        if (!write_node(outfile.get(), child, error)) {
            ok = false;
            break;
        }
    }
    // Closing the compound file closes its sink as well.
    ok = gsf_output_close(GSF_OUTPUT(outfile.get())) && ok;
    // The close stands left of the &&, here and above, so it runs even when a node has failed.
    if (!gsf_output_is_closed(sink.get()))
        ok = gsf_output_close(sink.get()) && ok;
    if (!ok) {
        if (error && error->isEmpty())
            *error = QStringLiteral("cannot finish the compound file");
        return std::nullopt;
    }
    // The bytes belong to the sink, so they are copied out before it is released.
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
}

// Leaves the collected streams as they are, so a failed commit can be tried again.
bool CompoundWriter::commit(QString* error)
{
    const std::optional<QByteArray> bytes = to_bytes(error);
    if (!bytes)
        return false;
    if (const Status written = write_file_atomically(target_path_, *bytes); !written) {
        set_error(error, written.message());
        return false;
    }
    return true;
}

} // namespace tessary
