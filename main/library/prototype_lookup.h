#pragma once
// Finding the prototype that a stored record names: a library entity by
// its entity-file path, a built-in entity or a relation by name. The
// palettes implement it; the model reader only asks.

#include <QString>

namespace tessary {

class Prototype;

class PrototypeLookup {
public:
    virtual ~PrototypeLookup() = default;
    // The library entity whose entity file is `source_file`. A path stored
    // on another machine (or on Windows,
    // "C:\...\ActiveLibraries\cars\truck.mof") that does not exist here
    // matches on its last two components, the library folder and the file
    // name, ignoring case.
    virtual Prototype* find_library_entity(const QString& source_file) const = 0;
    // A built-in entity (visual or abstract) by name.
    virtual Prototype* find_builtin_entity(const QString& name) const = 0;
    // A relation prototype by name, in every relation group.
    virtual Prototype* find_relation(const QString& name) const = 0;
};

} // namespace tessary
