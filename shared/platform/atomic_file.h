#pragma once
// Whole files in one piece: a capped whole-file read, and writes that go to a
// temporary file beside the target and replace it only when every byte is on
// disk, so a failure (disk full, no rights) leaves the old file as it was.
// Neither creates a missing folder.

#include "platform/status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

namespace tessary {

// The whole file when it exists and holds at most `max_bytes`; never creates
// it. NotFound, TooLarge or ReadFailed otherwise.
Expected<QByteArray> read_whole_file(const QString& path, qint64 max_bytes);

// Replaces `path` with `bytes`. The failure's message is the system's reason.
Status write_file_atomically(const QString& path, QByteArrayView bytes);

// The same for a file written in pieces: open(), write() as often as needed,
// commit(). The first failure is kept: later writes do nothing and commit()
// returns it. A writer destroyed without a successful commit() leaves the old
// file untouched.
class AtomicFileWriter {
public:
    AtomicFileWriter();
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    Status open(const QString& path);
    Status write(QByteArrayView bytes);
    // Puts what was written so far on the disk now, so that a later
    // commit() has little left to wait for (a writer on another thread
    // syncs while the caller is still busy).
    Status sync();
    Status commit();

private:
    Status fail(const QString& reason);
    QString write_error() const;

    std::unique_ptr<QSaveFile> file_;
    Status status_;
};

} // namespace tessary
