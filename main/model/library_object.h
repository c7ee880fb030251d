#pragma once
// LibraryObject: an entity read from an entity library. Its sheet picture
// comes from a picture file: a plain picture stretched to 107x107, or one
// 107-pixel frame of a vertical strip chosen by attribute 0's value.

#include "prototype/prototype.h"

#include <QRect>
#include <QStringList>

namespace tessary {

// Loads the picture files named in entity files.
class LibraryPictureLoader {
public:
    virtual ~LibraryPictureLoader() = default;
    // The picture; a null QImage when it cannot or may not be loaded.
    virtual QImage load(const QString& stored_path) const = 0;
};

// Loads only pictures inside the given roots: a relative stored path is
// taken relative to the program folder, backslashes count as separators,
// and the resolved file must be a picture (BMP, JPEG, GIF, PNG) under one of
// the roots. Anything else is refused with a trace.
class ConfinedPictureLoader final : public LibraryPictureLoader {
public:
    ConfinedPictureLoader(QString program_dir, QStringList roots);
    QImage load(const QString& stored_path) const override;
    // The absolute file a stored path stands for, or a null QString when it
    // is refused.
    QString resolve(const QString& stored_path) const;

private:
    QString program_dir_;
    QStringList roots_;
};

class LibraryObject final : public Prototype {
public:
    static constexpr int icon_size = 69;

    LibraryObject(const PrototypeModule* module, const LibraryPictureLoader* loader);

    // Stores the bitmap scaled to the 69x69 palette icon.
    void set_icon(const QImage& bitmap) override;
    // Picture kind 1: the icon is the picture file (loaded once per path).
    QImage get_icon() override;
    // The 107x107 sheet picture, chosen by attribute 0's type: 3 plain
    // picture, 2 discrete strip, 1 numeric strip; null for other types and
    // for an object without attributes.
    QImage get_picture() override;
    // Copies texts and the icon, deep-copies the attributes and shares the
    // state pictures. Marks this prototype as used.
    std::unique_ptr<Prototype> clone() override;

    // The frame of a strip of `source_height` pixels that attribute
    // `a` selects: discrete value index, or frame_base - value for a
    // numeric attribute; clamped to the frames the strip has.
    static QRect frame_rect(const Attribute& a, int source_height);

private:
    void load_source();

    const LibraryPictureLoader* loader_;
    QString icon_loaded_from_;
};

} // namespace tessary
