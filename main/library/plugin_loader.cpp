/*
 * Scans a folder for shared libraries and collects the prototypes they hand out for one kind of
 * export. A library has to load, report the expected interface version and export the function for
 * that kind; if it fails a step, this is traced and the scan goes on with the next file. The
 * function is then called repeatedly until it returns null. The loader keeps nothing but the
 * folder path, so each call scans the folder anew.
 */
#include "library/plugin_loader.h"

#include "model/object_list.h"
#include "platform/log.h"
#include "prototype/prototype.h"
#include "prototype/prototype_interface.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <exception>

namespace tessary {

namespace {

using EnumerateFunction = Prototype* (*)();
using VersionFunction = int (*)();

// `name` is more than trace text: load looks it up as a symbol, so it must match the C name that
// plug-ins export. The two texts marked with %s are used as formats and need exactly that one
// placeholder.
struct ExportTexts {
    const char* name;
    const char* load_failure; // %s: file name
    const char* missing; // %s: file name
    const char* final_line;
};

// The trace lines of each loader. The format strings are literals; file
// names only ever go in as %s arguments.
ExportTexts texts_of(PluginExport kind)
{
    switch (kind) {
    case PluginExport::VisualObjects:
        return {"LoadVisualObjects", "LoadVisualObjects: %s could not be loaded",
            "%s plugin:does not contain Visual Objects", "No more VO plugins"};
    case PluginExport::AbstractObjects:
        return {"LoadAbstractObjects", "LoadAbstractObjects: %s could not be loaded",
            "%s plugin:does not contain Abstract Objects", "No more AO plugins"};
    case PluginExport::QualitativeRelations:
        return {"LoadQualitativeRelations", "LoadQualitativeRelations: %s could not be loaded",
            "%s plugin:does not contain visual objects", "No more QR plugins"};
    case PluginExport::SemiQuantitativeRelations:
        return {"LoadSemiQuantitativeRelations", "LoadSemiQuantitativeRelations: %s could not be loaded",
            "%s plugin:does not contain Semi Quantitative Relations", "No more SR plugins"};
    case PluginExport::LogicalRelations:
        return {"LoadLogicalRelations", "LoadLogicalRelations: %s could not be loaded",
            "%s plugin:does not contain Logical Relations", "No more LR plugins"};
    case PluginExport::FuncRelations:
        break;
    }
    // FuncRelations leaves the switch by its break and is answered here, so every path returns a
    // value.
    return {"LoadFuncRelations", "LoadFuncRelations(): %s could not be loaded",
        "%s plugin:does not contain Semi Quantitative Relations", "No more SR plugins"};
}

// Every trace call below passes a format from texts_of(); the compiler
// cannot see that they are literals.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void trace_with_file(const char* format, const QString& file)
{
    trace(0, 0, format, qUtf8Printable(file));
}
// The text goes in as an argument and not as the format, so a percent sign in it would be printed
// as it stands.
void trace_line(const char* line)
{
    trace(0, 0, "%s", line);
}
#pragma GCC diagnostic pop

} // namespace

const char* plugin_export_name(PluginExport kind)
{
    return texts_of(kind).name;
}

PluginLoader::PluginLoader(QString objects_dir)
    : objects_dir_(std::move(objects_dir))
{
}

QString PluginLoader::default_objects_dir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("objects"));
}

int PluginLoader::load(PluginExport kind, ObjectList& list) const
{
    const ExportTexts texts = texts_of(kind);
    const QDir dir(objects_dir_);
    // Used only for the trace; entryList below has its own filter.
    const QString pattern = dir.absoluteFilePath(QStringLiteral("*.so"));
    trace(0, 0, "Searching for plugins in %s", qUtf8Printable(pattern));

    // A snapshot of the folder, sorted by name, so that the order is stable
    // and a change of the folder during the scan does not matter.
    const QStringList files = dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    // Not an error: the loop has nothing to do, the final line is still traced and the result is
    // 0.
    if (files.isEmpty()) {
        trace(0, 0, "No plugins found!");
    }
    int appended = 0;
    for (const QString& file : files) {
        const QString path = dir.absoluteFilePath(file);
        trace(0, 0, "Found dll :%s", qUtf8Printable(file));

        QLibrary library(path);
        // Resolving all symbols at once makes a missing one fail the load here and not at some
        // later call. Preventing the unload matters because the same file is opened once for each
        // kind: a library without this kind may already have handed out prototypes of another, and
        // their code must stay mapped in spite of the unload calls below.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        if (!library.load()) {
            trace_with_file(texts.load_failure, file);
            trace(1, 1, "%s", qUtf8Printable(library.errorString()));
            continue;
        }
        auto version = reinterpret_cast<VersionFunction>(library.resolve(plugin_interface_version_export));
        // The version is checked before any prototype is requested, since objects built for
        // another interface could not be used through this one. The null test comes first, so a
        // missing export is not called.
        if (version == nullptr || version() != prototype_interface_version) {
            trace(0, 0, "%s plugin: interface version %d expected, refused", qUtf8Printable(file),
                prototype_interface_version);
            library.unload();
            continue;
        }
        auto enumerate = reinterpret_cast<EnumerateFunction>(library.resolve(texts.name));
        if (enumerate == nullptr) {
            // Second try with a leading underscore, such as "_LoadVisualObjects". The named
            // variable keeps the bytes alive during the lookup.
            const QByteArray underscored = QByteArray("_") + texts.name;
            enumerate = reinterpret_cast<EnumerateFunction>(library.resolve(underscored.constData()));
        }
        if (enumerate == nullptr) {
            trace_with_file(texts.missing, file);
            library.unload();
            continue;
        }
        try {
            // The function takes no index, so the plug-in itself keeps track of its position. At
            // the limit the loop just ends, and the prototypes received so far are kept.
            for (int i = 0; i < max_prototypes_per_export; ++i) {
                Prototype* prototype = enumerate();
                if (prototype == nullptr) {
                    break;
                }
                list.append(prototype);
                ++appended;
            }
        } catch (const std::exception& e) {
            // Prototypes appended before the exception stay in the list and in the count, and the
            // scan goes on with the next file.
            trace(1, 0, "%s plugin failed: %s", qUtf8Printable(file), e.what());
        } catch (...) {
            trace(1, 0, "%s plugin failed", qUtf8Printable(file));
        }
        // The library stays loaded: its prototypes live until the end.
    }
    trace_line(texts.final_line);
    return appended;
}

} // namespace tessary
