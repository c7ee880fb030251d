#pragma once
// Names that come from entity files (entity names, picture names, GUIDs) end
// up as file names. Teachers exchange these files, so a name is accepted only
// as one plain path component, and the joined path must stay in its folder.

#include <QString>

#include <optional>

namespace formwright {

// One non-empty path component: not "." or "..", no "/", "\", NUL or other
// control characters, at most 255 bytes in UTF-8.
bool is_safe_file_name(const QString& name);

// `folder` + "/" + `name` when the name is safe and the result, with links
// resolved, stays inside `folder` and is not itself a symbolic link.
std::optional<QString> confined_path(const QString& folder, const QString& name);

} // namespace formwright
