#pragma once
// Compound files (OLE structured storage): the container of model files,
// entity files, themes of study and histories. A compound file holds named
// streams, optionally inside named sub-storages.
//
// Reading: CompoundReader opens a file (or bytes) read-only and hands out
// whole streams, each bounded by a size limit because the files come from
// outside. Writing: CompoundWriter collects the streams in memory and commit()
// builds the compound file in a temporary file beside the target, renaming it
// over the old file only when everything was written. A writer destroyed
// without commit(), or a failing commit(), leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// Where a stream lives: storage names from the root, then the stream name.
// {"Objects"} is the stream "Objects" of the root storage.
using CompoundPath = QStringList;

class CompoundReader {
public:
    // Streams larger than this are refused unless a caller asks for more.
    static constexpr qint64 default_stream_limit = 64 * 1024 * 1024;

    ~CompoundReader();
    CompoundReader(CompoundReader&&) noexcept;
    CompoundReader& operator=(CompoundReader&&) noexcept;

    // Opens a compound file; nullopt (with `error` set) when the file is
    // missing or is not a compound file.
    static std::optional<CompoundReader> open(const QString& path, QString* error = nullptr);
    // The same over bytes already in memory (tests, fuzzing).
    static std::optional<CompoundReader> from_bytes(QByteArray bytes, QString* error = nullptr);

    // The whole stream at `path`; nullopt when it does not exist, is a
    // storage, is larger than `limit` or cannot be read completely.
    std::optional<QByteArray> read_stream(
        const CompoundPath& path, qint64 limit = default_stream_limit, QString* error = nullptr) const;
    bool has_stream(const CompoundPath& path) const;
    // Names of the children (streams and storages) of a storage; {} = root.
    QStringList children(const CompoundPath& storage = {}) const;

private:
    struct State;
    explicit CompoundReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class CompoundWriter {
public:
    explicit CompoundWriter(QString target_path);
    ~CompoundWriter();
    CompoundWriter(const CompoundWriter&) = delete;
    CompoundWriter& operator=(const CompoundWriter&) = delete;

    // Adds (or replaces) a stream; storages on the way are created. Names are
    // 1..31 characters without "/", "\", ":" or "!" (the format's limits);
    // a bad name makes commit() fail.
    void add_stream(const CompoundPath& path, QByteArray contents);

    // Writes the file: temporary file in the target's folder, then rename.
    // False (with `error` set) when anything failed; the old file is intact.
    bool commit(QString* error = nullptr);

    // The bytes commit() would write, without touching the file system.
    std::optional<QByteArray> to_bytes(QString* error = nullptr) const;

    static bool is_valid_name(const QString& name);

private:
    struct Stream {
        CompoundPath path;
        QByteArray contents;
    };
    QString target_path_;
    std::vector<Stream> streams_;
};

} // namespace tessary
