#pragma once
// Whole-file reads with a size cap and atomic whole-file writes, for the
// document and history files.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessary {

enum class ReadStatus { Ok, Missing, TooLarge, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Failed;
    QByteArray bytes;
};

// Reads the whole file when it exists and holds at most `max_bytes`; never
// creates it.
FileRead read_whole_file(const QString& path, qint64 max_bytes);

// Replaces `path` with `bytes` through a temporary file that is renamed over
// it only when everything was written. Returns the error text, empty on
// success; on failure the old file is untouched.
QString write_file_atomically(const QString& path, const QByteArray& bytes);

} // namespace tessary
