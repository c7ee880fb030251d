#pragma once
// Loads the plug-in libraries of the `objects` folder beside the program
// and asks each of them for prototypes of one kind. A library is used only
// when it exports tessary_plugin_interface_version() with this program's
// version; libraries that deliver prototypes are never unloaded, because
// their prototypes live until the program ends.

#include <QString>

#include <array>

namespace tessary {

class CObjectList;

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
    int Load(PluginExport kind, CObjectList& list) const;

    int LoadVisualObjects(CObjectList& list) const { return Load(PluginExport::VisualObjects, list); }
    int LoadAbstractObjects(CObjectList& list) const { return Load(PluginExport::AbstractObjects, list); }
    int LoadQualitativeRelations(CObjectList& list) const { return Load(PluginExport::QualitativeRelations, list); }
    int LoadSemiQuantitativeRelations(CObjectList& list) const
    {
        return Load(PluginExport::SemiQuantitativeRelations, list);
    }
    int LoadLogicalRelations(CObjectList& list) const { return Load(PluginExport::LogicalRelations, list); }
    int LoadFuncRelations(CObjectList& list) const { return Load(PluginExport::FuncRelations, list); }

    // A guard against runaway plug-ins: an enumeration stops after this many
    // prototypes.
    static constexpr int max_prototypes_per_export = 10000;

private:
    QString objects_dir_;
};

} // namespace tessary
