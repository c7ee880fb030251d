#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tessary {

Expected<QByteArray> read_whole_file(const QString& path, qint64 max_bytes)
{
    const auto too_large = [max_bytes] {
        return Status::error(ErrorCode::TooLarge, QStringLiteral("larger than %1 bytes").arg(max_bytes));
    };
    const QFileInfo info(path);
    if (!info.exists())
        return Status::error(ErrorCode::NotFound, QStringLiteral("no such file"));
    if (!info.isFile())
        return Status::error(ErrorCode::ReadFailed, QStringLiteral("not a file"));
    if (info.size() > max_bytes)
        return too_large();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::error(ErrorCode::ReadFailed, file.errorString());
    // The buffer starts at the measured size and grows only if the file grew
    // since; reading one byte past the cap tells a file that outgrew it.
    // (Asking QFile for the cap at once would reserve the whole cap.)
    const qint64 past_cap = max_bytes < std::numeric_limits<qsizetype>::max() ? max_bytes + 1 : max_bytes;
    QByteArray bytes(static_cast<qsizetype>(std::min(info.size() + 1, past_cap)), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= past_cap)
                break;
            bytes.resize(static_cast<qsizetype>(std::min(past_cap, std::max<qint64>(2 * filled, 4096))));
        }
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            return Status::error(ErrorCode::ReadFailed, file.errorString());
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(static_cast<qsizetype>(filled));
    if (filled > max_bytes)
        return too_large();
    return bytes;
}

Status write_file_atomically(const QString& path, QByteArrayView bytes)
{
    AtomicFileWriter file;
    Status status = file.open(path);
    if (status)
        status = file.write(bytes);
    if (status)
        status = file.commit();
    return status;
}

// QSaveFile's destructor drops a temporary file that was not committed.
AtomicFileWriter::AtomicFileWriter() = default;
AtomicFileWriter::~AtomicFileWriter() = default;

Status AtomicFileWriter::fail(const QString& reason)
{
    status_ = Status::error(ErrorCode::WriteFailed, reason);
    file_.reset(); // drops the temporary file now rather than with the writer
    return status_;
}

Status AtomicFileWriter::open(const QString& path)
{
    assert(!file_);
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly))
        return fail(file_->errorString());
    return {};
}

Status AtomicFileWriter::write(QByteArrayView bytes)
{
    if (!status_)
        return status_;
    if (!file_)
        return fail(QStringLiteral("not open"));
    // Through a plain pointer: the device must not keep a shared copy of the
    // caller's buffer, which would make the caller's next piece allocate afresh.
    if (file_->write(bytes.data(), bytes.size()) != bytes.size())
        return fail(write_error());
    return {};
}

Status AtomicFileWriter::sync()
{
    if (!status_)
        return status_;
    if (!file_)
        return fail(QStringLiteral("not open"));
    if (!file_->flush())
        return fail(write_error());
    if (::fdatasync(file_->handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

Status AtomicFileWriter::commit()
{
    if (!status_)
        return status_;
    if (!file_)
        return fail(QStringLiteral("not open"));
    // A write cut short (disk full, file size limit) may surface only when
    // the buffer is flushed, so the size on disk is checked as well.
    if (!file_->flush() || file_->size() != file_->pos())
        return fail(write_error());
    if (!file_->commit())
        return fail(file_->errorString());
    return {};
}

QString AtomicFileWriter::write_error() const
{
    // Qt may report a write cut short without a reason ("Unknown error") or
    // not at all. One byte more at the end of what reached the disk brings
    // the system's reason (a full disk, a size limit); the temporary file is
    // dropped anyway.
    const char probe = 0;
    if (::pwrite(file_->handle(), &probe, 1, static_cast<off_t>(file_->size())) < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return file_->error() != QFileDevice::NoError ? file_->errorString() : QStringLiteral("short write");
}

} // namespace tessary
