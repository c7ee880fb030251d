#pragma once
// A model's structure as the comparison sees it: its entities, and its
// relations as source parts -> result part, with kind, family and sign.
// A part is an entity's attribute, so that an object placed twice and the
// labels a pupil gives change nothing.

#include "feedback/model_comparison.h"

#include <QString>

#include <vector>

namespace tessary {

class SheetModel;
class SheetObject;
class SheetRelation;
class Slider;

// An entity: its library file, or the name of a built-in prototype.
struct EntityKey {
    QString key;
    QString name; // as shown to the pupil
    bool operator==(const EntityKey& other) const { return key == other.key; }
};

struct Part {
    EntityKey entity;
    QString attribute; // empty: the whole object
    QString key() const { return entity.key + QChar(0x1f) + attribute; }
    PartName name() const { return {entity.name, attribute}; }
};

enum class ShapeKind { Computing, Link };

struct RelationShape {
    const SheetRelation* relation = nullptr;
    ShapeKind kind = ShapeKind::Computing;
    int relation_kind = 0; // the sheet relation's kind number
    QString family; // the prototype's name
    int sign = 0; // +1, -1, 0 (neither or unknown)
    QString numbers; // coefficients or formula text, for functions
    std::vector<Part> sources; // sorted by key; a link's members
    Part result; // computing relations only
};

struct ModelStructure {
    std::vector<EntityKey> entities; // each once, in sheet order
    std::vector<RelationShape> relations; // logical relations left out
    // The objects of each entity key, for highlighting.
    std::vector<const SheetObject*> objects_of(const QString& entity_key) const;
    std::vector<std::pair<QString, const SheetObject*>> objects;
};

EntityKey entity_key_of(const SheetObject& object);
ModelStructure structure_of(SheetModel& model);

// The structural hints: what the pupil's relations and entities lack or
// have too many of, relation by relation of the reference.
std::vector<Hint> compare_structures(const ModelStructure& pupil, const ModelStructure& reference);

} // namespace tessary
