#pragma once
// Folders of one user's own files (the recovery copy) inside a place other
// users may write to: no link on the way below the root is followed, so
// nobody can point them at a place of their choosing, and what is made is
// for its owner only.

#include "platform/status.h"

#include <QString>

namespace tessary {

// Refused when `path` is not below `root` or when any part of it below
// `root` that exists is a link. Parts not there yet pass.
Status check_no_links_below(const QString& root, const QString& path);

// Makes the missing folders of `folder` below `root` readable by their
// owner only, after the same check.
Status make_private_folder(const QString& root, const QString& folder);

// Lets only the owner read and write `file`.
void keep_private(const QString& file);

} // namespace tessary
