/*
 * Accepts a name only as a single path component and joins it to an existing folder, refusing a
 * result that is a link or lies elsewhere.
 */
#include "entities/safe_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace formwright {

bool is_safe_file_name(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Counts bytes, not characters: 128 letters of two bytes each make 256 and are refused.
    if (name.toUtf8().size() > 255)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

std::optional<QString> confined_path(const QString& folder, const QString& name)
{
    if (!is_safe_file_name(name))
        return std::nullopt;
    // Empty when the folder does not exist, so a missing folder yields no path.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QString joined = QDir(root).filePath(name);
    const QFileInfo target(joined);
    // Tests the link itself, so a dangling link is refused too.
    if (target.isSymLink())
        return std::nullopt;
    if (QFileInfo(target.absolutePath()).canonicalFilePath() != root)
        return std::nullopt;
    return joined;
}

} // namespace formwright
