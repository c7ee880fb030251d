#pragma once
// Library entities as the palettes hand them out: each display-free entity
// definition becomes a LibraryObject prototype whose attributes, state
// tables and state pictures let a sheet object pick the picture for its
// attribute values.

#include "prototype/prototype_module.h"

#include <memory>

namespace tessary {

struct LibraryEntityDefinition;
struct LibraryAttribute;
class Attribute;
class LibraryObject;
class LibraryPictureLoader;

// Library entities carry no resources of their own: their pictures are
// files, their names come from the entity files.
class LibraryEntityModule final : public PrototypeModule {
public:
    QString load_string(int id) const override;
    QImage load_bitmap(int id) const override;
};

// The prototype's attribute for one attribute of an entity file.
std::unique_ptr<Attribute> make_library_attribute(const LibraryAttribute& source);

// The prototype of one entity: picture kind 1, its entity file as source,
// the picture path relative to the data folder (resolved by `loader`).
// Both `module` and `loader` must outlive the prototype and its clones.
std::unique_ptr<LibraryObject> make_library_prototype(
    const LibraryEntityDefinition& definition, const PrototypeModule* module, const LibraryPictureLoader* loader);

} // namespace tessary
