// primset-dump [objects-folder] [--pictures folder]
// Loads the plug-ins of the folder (by default objects/ beside this
// program) the way the main program does and lists, for each export in
// order, every prototype with its name, caption key, size, members and
// formula. With --pictures it also saves each prototype's icon and the
// picture of a placed copy as PNG files, to look at the artwork.

#include "library/plugin_loader.h"
#include "model/object_list.h"
#include "prototype/prototype.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

using tessary::CObjectList;
using tessary::ModellingMode;
using tessary::PluginExport;

CObjectList::CaptionKeys caption_keys(PluginExport kind)
{
    switch (kind) {
    case PluginExport::AbstractObjects:
        return CObjectList::abstract_caption_keys();
    case PluginExport::QualitativeRelations:
        return CObjectList::relation_caption_keys(0, ModellingMode::Quantitative);
    case PluginExport::SemiQuantitativeRelations:
        return CObjectList::relation_caption_keys(1, ModellingMode::Quantitative);
    case PluginExport::LogicalRelations:
        return CObjectList::relation_caption_keys(1, ModellingMode::Logical);
    case PluginExport::FuncRelations:
        return CObjectList::relation_caption_keys(2, ModellingMode::Quantitative);
    case PluginExport::VisualObjects:
        break;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    // Text in pictures needs a GUI application; without a display it runs
    // on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    QString pictures;
    if (const qsizetype at = args.indexOf("--pictures"); at > 0 && at + 1 < args.size()) {
        pictures = args.at(at + 1);
        args.remove(at, 2);
        QDir().mkpath(pictures);
    }
    const tessary::PluginLoader loader(args.size() > 1 ? args.at(1) : tessary::PluginLoader::default_objects_dir());
    QTextStream out(stdout);
    out << "objects: " << loader.objects_dir() << "\n";
    for (PluginExport kind : tessary::all_plugin_exports) {
        CObjectList list;
        loader.Load(kind, list);
        const CObjectList::CaptionKeys keys = caption_keys(kind);
        out << "\n== " << tessary::plugin_export_name(kind) << " (" << list.count() << ")\n";
        for (int i = 0; i < list.count(); ++i) {
            tessary::CPrototype* p = list.Get(i);
            const QString key = i < keys.keys.size() ? keys.section + "/" + keys.keys.at(i) : QStringLiteral("-");
            out << i << ". " << p->GetName() << "  caption " << key << "  size " << p->GetWidth() << "x"
                << p->GetHeight() << "\n";
            const tessary::AttributeList& members = p->GetAttributes();
            for (int m = 0; m < members.count(); ++m) {
                const tessary::Attribute* a = members.get(m);
                out << "     member " << m << ": " << a->name << "  type " << a->type << "  role " << a->member_role
                    << "  range " << a->minimum << ".." << a->maximum << "\n";
            }
            const QString formula = p->GetFormula();
            if (!formula.isNull()) {
                out << "     formula " << formula << "\n";
            }
            if (p->GetCoefficientCount() > 0) {
                out << "     coefficients " << p->GetCoefficientCount() << "\n";
            }
            if (!pictures.isEmpty()) {
                const QString stem = QStringLiteral("%1/%2-%3").arg(pictures, tessary::plugin_export_name(kind)).arg(i);
                p->GetIcon().save(stem + "-icon.png");
                if (const std::unique_ptr<tessary::CPrototype> placed = p->Clone()) {
                    placed->GetPicture().save(stem + "-picture.png");
                }
            }
        }
    }
    return 0;
}
