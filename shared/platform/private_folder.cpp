/*
 * Makes folders below a given root one level at a time, refusing a link found on the way, and
 * narrows permissions to the owner. Both folder functions split the path with parts_below(), so a
 * path outside the root is refused before anything is created.
 */
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tessary {

namespace {

// A folder needs the execute bit to be entered; a file does without it.
constexpr QFile::Permissions owner_folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions owner_file = QFile::ReadOwner | QFile::WriteOwner;

// The parts of `path` below `root`, or nothing when it is not below.
std::optional<QStringList> parts_below(const QString& root, const QString& path)
{
    // With root /a/b, the path /a/b/c/d gives "c/d", /a/x gives "../x" and the root itself gives
    // "."; the last two are refused.
    const QString relative = QDir(QDir::cleanPath(root)).relativeFilePath(QDir::cleanPath(path));
    if (relative.isEmpty() || relative == QLatin1String(".") || relative.startsWith(QLatin1String(".."))
        || QDir::isAbsolutePath(relative))
        return std::nullopt;
    return relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

Status refused(const QString& path, const char* why)
{
    return Status::error(
        ErrorCode::Refused, QDir::toNativeSeparators(path) + QStringLiteral(": ") + QLatin1String(why));
}

} // namespace

Status check_no_links_below(const QString& root, const QString& path)
{
    const auto parts = parts_below(root, path);
    if (!parts)
        return refused(path, "not inside its folder");
    QString current = QDir::cleanPath(root);
    for (const QString& part : *parts) {
        current += QLatin1Char('/') + part;
        // isSymLink looks at the link itself, not where it points.
        if (QFileInfo(current).isSymLink())
            return refused(current, "is a link");
    }
    return {};
}

Status make_private_folder(const QString& root, const QString& folder)
{
    if (Status checked = check_no_links_below(root, folder); !checked.ok())
        return checked;
    // Comes after the check, so that a refused path creates nothing. A root made here gets default
    // permissions, not owner_folder.
    if (!QDir().mkpath(root))
        return refused(root, "could not be made");
    const QStringList parts = parts_below(root, folder).value_or(QStringList());
    QString current = QDir::cleanPath(root);
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        // Tested before exists(), which follows links and is false for a link whose target is
        // gone.
        if (info.isSymLink())
            return refused(current, "is a link");
        if (info.exists()) {
            if (!info.isDir())
                return refused(current, "is not a folder");
            continue;
        }
        if (!QDir().mkdir(current, owner_folder) && !QFileInfo(current).isDir())
            return refused(current, "could not be made");
    }
    (void)QFile::setPermissions(folder, owner_folder);
    return {};
}

void keep_private(const QString& file)
{
    // A missing file, a folder or a link is left alone; on a link, setPermissions would change the
    // target.
    if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink())
        (void)QFile::setPermissions(file, owner_file);
}

} // namespace tessary
