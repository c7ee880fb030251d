/*
 * Resolves stored picture names to files under permitted folders and draws an entity's icon and
 * square sheet picture from them. A picture request loads the source through the loader, then
 * stretches it or cuts out the frame that attribute 0 selects. The loaded source and the drawn
 * picture stay in the object between calls. The loader is a borrowed pointer that clones share, so
 * it must outlive them all; when it is null, no file is read.
 */
#include "model/library_object.h"

#include "platform/log.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

constexpr int frame = Prototype::standard_picture_size;

bool is_jpeg_or_gif(const QString& suffix)
{
    return suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG") || suffix == QLatin1String("GIF");
}

bool is_picture_suffix(const QString& suffix)
{
    return is_jpeg_or_gif(suffix) || suffix == QLatin1String("BMP") || suffix == QLatin1String("PNG");
}

// Expects path to be canonical already, since only the root is resolved here and the comparison is
// plain text.
bool is_inside(const QString& path, const QString& root)
{
    const QString canonical_root = QFileInfo(root).canonicalFilePath();
    // A missing root resolves to an empty string; adding "/" to that would match every absolute
    // Unix path.
    if (canonical_root.isEmpty()) {
        return false;
    }
    // The added slash keeps a sibling folder out: root "/lib/a" accepts "/lib/a/x.png" but not
    // "/lib/ab/x.png".
    return path == canonical_root || path.startsWith(canonical_root + QLatin1Char('/'));
}

} // namespace

ConfinedPictureLoader::ConfinedPictureLoader(QString program_dir, QStringList roots)
    : program_dir_(std::move(program_dir))
    , roots_(std::move(roots))
{
}

QString ConfinedPictureLoader::resolve(const QString& stored_path) const
{
    if (stored_path.isEmpty()) {
        return {};
    }
    QString path = stored_path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (!is_picture_suffix(suffix)) {
        trace(1, 0, "Refused picture file (not a picture): %s", qUtf8Printable(stored_path));
        return {};
    }
    if (is_jpeg_or_gif(suffix)) {
        trace(2, 0, "WE HAVR JPEGorGIF %s", qUtf8Printable(path));
    }
    const QString full = QDir::isAbsolutePath(path) ? path : QDir(program_dir_).filePath(path);
    // Links and ".." are resolved before the root test, so a path is judged by where it ends up.
    // The result is empty when the file does not exist.
    const QString canonical = QFileInfo(full).canonicalFilePath();
    if (canonical.isEmpty()) {
        trace(1, 0, "Picture file not found: %s", qUtf8Printable(stored_path));
        return {};
    }
    const bool allowed
        = std::any_of(roots_.begin(), roots_.end(), [&](const QString& r) { return is_inside(canonical, r); });
    if (!allowed) {
        trace(1, 0, "Refused picture file outside the library folders: %s", qUtf8Printable(stored_path));
        return {};
    }
    return canonical;
}

QImage ConfinedPictureLoader::load(const QString& stored_path) const
{
    const QString file = resolve(stored_path);
    if (file.isNull()) {
        return {};
    }
    QImageReader reader(file);
    QImage image = reader.read();
    if (image.isNull()) {
        trace(1, 0, "Picture file could not be read: %s", qUtf8Printable(stored_path));
    }
    return image;
}

LibraryObject::LibraryObject(const PrototypeModule* module, const LibraryPictureLoader* loader)
    : Prototype(module)
    , loader_(loader)
{
}

void LibraryObject::set_icon(const QImage& bitmap)
{
    // A null bitmap clears the icon. Any other is forced to a square, so 200x100 loses its
    // proportions.
    if (bitmap.isNull()) {
        icon_.reset();
        return;
    }
    icon_ = std::make_shared<const QImage>(
        bitmap.scaled(icon_size, icon_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage LibraryObject::get_icon()
{
    // A failed load leaves icon_ null, so the next call tries the file again although the path was
    // recorded. A changed path also forces a reload.
    if (picture_kind_ == 1 && loader_ != nullptr && (!icon_ || icon_loaded_from_ != picture_path_)) {
        const QImage loaded = loader_->load(picture_path_);
        icon_ = loaded.isNull() ? nullptr : std::make_shared<const QImage>(loaded);
        icon_loaded_from_ = picture_path_;
    }
    return Prototype::get_icon();
}

void LibraryObject::load_source()
{
    // A failed load gives a null image, whose width and height are 0.
    source_picture_ = loader_ != nullptr ? loader_->load(picture_path_) : QImage();
    source_width_ = source_picture_.width();
    source_height_ = source_picture_.height();
}

QRect LibraryObject::frame_rect(const Attribute& a, int source_height)
{
    double index = 0;
    if (a.type == attribute_discrete) {
        index = a.int_value;
    } else {
        // Truncation drops the fraction: frame_base 10 and value 7.6 give 2.4, hence frame 2 at y
        // = 214.
        index = std::trunc(a.frame_base - a.value);
    }
    // Whole frames only: a height of 330 gives 3 and leaves 9 pixels unused. A height below one
    // frame still counts as 1, which keeps the upper limit at 0 or more.
    const int frames = std::max(1, source_height / frame);
    // Written as a negation so that NaN, which fails every comparison, also ends at frame 0.
    if (!(index >= 0)) {
        index = 0;
    }
    // The limit is applied while index is still a double, because converting an oversized double
    // to int is undefined.
    index = std::min(index, static_cast<double>(frames - 1));
    return {0, frame * static_cast<int>(index), frame, frame};
}

QImage LibraryObject::get_picture()
{
    const Attribute* a = attributes_.get(0);
    if (a == nullptr) {
        return {};
    }
    used_ = 1;
    switch (a->type) {
    case attribute_object:
        if (picture_.isNull() || picture_dirty_ != 0) {
            load_source();
            picture_ = QImage(frame, frame, QImage::Format_ARGB32_Premultiplied);
            picture_dirty_ = 0;
        }
        // The frame is repainted white on each call, so transparent parts show white and nothing
        // remains of the last drawing. If the source failed to load, the plain white frame is
        // returned.
        picture_.fill(Qt::white);
        if (!source_picture_.isNull()) {
            QPainter painter(&picture_);
            painter.drawImage(QRect(0, 0, frame, frame), source_picture_);
        }
        return picture_;
    case attribute_discrete:
    case attribute_numeric:
        // A null picture_ marks the first call, which reads the strip; later calls only pick a
        // frame from it.
        if (picture_.isNull()) {
            load_source();
            picture_ = QImage(frame, frame, QImage::Format_ARGB32_Premultiplied);
        }
        picture_.fill(Qt::white);
        if (!source_picture_.isNull()) {
            QPainter painter(&picture_);
            // The frame is copied at its own size without stretching, so a strip narrower than a
            // frame leaves white at the right.
            painter.drawImage(QPoint(0, 0), source_picture_, frame_rect(*a, source_height_));
        }
        return picture_;
    default:
        return {};
    }
}

std::unique_ptr<Prototype> LibraryObject::clone()
{
    used_ = 1;
    auto clone = std::make_unique<LibraryObject>(module_, loader_);
    copy_identity_to(*clone, true);
    clone->picture_path_ = picture_path_;
    clone->guid_ = guid_;
    clone->source_file_ = source_file_;
    clone->description_ = description_;
    clone->picture_kind_ = picture_kind_;
    clone->used_ = used_;
    // Carried over so that a clone which has its icon does not read the same file again in
    // get_icon.
    clone->icon_loaded_from_ = icon_loaded_from_;
    clone->attributes_ = attributes_.clone();
    clone->state_pictures_ = state_pictures_;
    return clone;
}

} // namespace tessary
