#pragma once
// Pictures a teacher picks are stored the way entity files name them: BMP,
// JPEG and GIF stay as they are; anything else Qt can read (PNG, SVG, ...)
// is converted to a BMP bitmap. Damaged, huge and non-picture files are
// refused before anything is decoded in full.

#include "platform/status.h"

#include <QImage>
#include <QString>

namespace formwright {

// Beyond this a picture is refused (a 107x107 icon is what it becomes).
inline constexpr int max_picture_side = 8192;
inline constexpr qint64 max_picture_file_size = 64LL * 1024 * 1024;

// True for the extensions that entity files keep as they are.
bool is_stored_as_is(const QString& path);

// Copies or converts `source` into `folder` and returns the stored path.
tessary::Expected<QString> import_picture(const QString& source, const QString& folder);

// Decodes a picture within the limits (first frame); a null image on failure.
QImage load_picture_bounded(const QString& path, QString* error = nullptr);

// A thumbnail of `side` x `side`, the picture scaled to fit on white.
QImage make_thumbnail(const QString& path, int side);

} // namespace formwright
