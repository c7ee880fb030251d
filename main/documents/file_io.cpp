/*
 * Reads hand out bytes only together with ReadStatus::Ok, and writes report an error text that is
 * empty on success, so callers must check the result before relying on either.
 */
#include "documents/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tessary {

FileRead read_whole_file(const QString& path, qint64 max_bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {ReadStatus::Missing, {}};
    if (!info.isFile())
        return {ReadStatus::Failed, {}};
    if (info.size() > max_bytes)
        return {ReadStatus::TooLarge, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::Failed, {}};
    // Read one byte past the cap in case the file grew since it was measured.
    QByteArray bytes = file.read(max_bytes + 1);
    // read() gives an empty array both for an empty file and on an error; error() tells the two
    // apart.
    if (file.error() != QFileDevice::NoError)
        return {ReadStatus::Failed, {}};
    if (bytes.size() > max_bytes)
        return {ReadStatus::TooLarge, {}};
    return {ReadStatus::Ok, std::move(bytes)};
}

QString write_file_atomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), so that the text returned is that of the failed write.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace tessary
