#pragma once
// Loads the plug-in libraries of the `objects` folder beside the program
// and asks each of them for prototypes of one kind. A library is used only
// when it exports tessary_plugin_interface_version() with this program's
// version; libraries that deliver prototypes are never unloaded, because
// their prototypes live until the program ends.

#include <QString>

#include <array>

namespace tessary {

class ObjectList;

enum class PluginExport {
    VisualObjects,
    AbstractObjects,
    QualitativeRelations,
    SemiQuantitativeRelations,
    LogicalRelations,
    FuncRelations,
};

inline constexpr std::array<PluginExport, 6> all_plugin_exports{PluginExport::VisualObjects,
    PluginExport::AbstractObjects, PluginExport::QualitativeRelations, PluginExport::SemiQuantitativeRelations,
    PluginExport::LogicalRelations, PluginExport::FuncRelations};

// The C name a plug-in exports for that kind, e.g. "LoadFuncRelations".
const char* plugin_export_name(PluginExport kind);

class PluginLoader {
public:
    // objects_dir: the folder to scan; by default `objects` beside the
    // program (QCoreApplication::applicationDirPath()).
    explicit PluginLoader(QString objects_dir = default_objects_dir());

    static QString default_objects_dir();
    const QString& objects_dir() const { return objects_dir_; }

    // Scans the folder (files "*.so", in name order) and appends every
    // prototype that each usable library hands out, in the order returned.
    // Returns the number appended.
    int load(PluginExport kind, ObjectList& list) const;

    int LoadVisualObjects(ObjectList& list) const { return load(PluginExport::VisualObjects, list); }
    int LoadAbstractObjects(ObjectList& list) const { return load(PluginExport::AbstractObjects, list); }
    int LoadQualitativeRelations(ObjectList& list) const { return load(PluginExport::QualitativeRelations, list); }
    int LoadSemiQuantitativeRelations(ObjectList& list) const
    {
        return load(PluginExport::SemiQuantitativeRelations, list);
    }
    int LoadLogicalRelations(ObjectList& list) const { return load(PluginExport::LogicalRelations, list); }
    int LoadFuncRelations(ObjectList& list) const { return load(PluginExport::FuncRelations, list); }

    // A guard against runaway plug-ins: an enumeration stops after this many
    // prototypes.
    static constexpr int max_prototypes_per_export = 10000;

private:
    QString objects_dir_;
};

} // namespace tessary
