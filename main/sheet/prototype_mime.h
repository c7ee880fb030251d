#pragma once
// What a palette drag carries: which prototype (group and place in it) and
// the process that started the drag. A drop from another process is refused,
// so a prototype is only ever looked up in this program's own palettes.

#include <QByteArray>
#include <QString>

#include <optional>

class QMimeData;

namespace tessary {

class ObjectList;
class Palettes;

inline constexpr char entity_mime_type[] = "application/x-tessary-entity";
inline constexpr char relation_mime_type[] = "application/x-tessary-relation";

struct PrototypeRef {
    bool relation = false; // from the relation palette
    QString group; // the palette group's name
    int index = 0; // place in the group
};

// A new QMimeData with the reference in the format of its palette.
QMimeData* make_prototype_mime(const PrototypeRef& ref);

// The reference a drop carries; nothing when it holds neither format, comes
// from another process or is malformed.
std::optional<PrototypeRef> read_prototype_mime(const QMimeData& data);

// The palette group a reference names: a group of the built-in palettes or
// an entity library; null when there is none of that name.
ObjectList* palette_group_of(Palettes& palettes, const PrototypeRef& ref);

} // namespace tessary
