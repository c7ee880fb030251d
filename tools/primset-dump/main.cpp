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

using tessary::ModellingMode;
using tessary::ObjectList;
using tessary::PluginExport;

ObjectList::CaptionKeys caption_keys(PluginExport kind)
{
    switch (kind) {
    case PluginExport::AbstractObjects:
        return ObjectList::abstract_caption_keys();
    case PluginExport::QualitativeRelations:
        return ObjectList::relation_caption_keys(0, ModellingMode::Quantitative);
    case PluginExport::SemiQuantitativeRelations:
        return ObjectList::relation_caption_keys(1, ModellingMode::Quantitative);
    case PluginExport::LogicalRelations:
        return ObjectList::relation_caption_keys(1, ModellingMode::Logical);
    case PluginExport::FuncRelations:
        return ObjectList::relation_caption_keys(2, ModellingMode::Quantitative);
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
        ObjectList list;
        loader.load(kind, list);
        const ObjectList::CaptionKeys keys = caption_keys(kind);
        out << "\n== " << tessary::plugin_export_name(kind) << " (" << list.count() << ")\n";
        for (int i = 0; i < list.count(); ++i) {
            tessary::Prototype* p = list.get(i);
            const QString key = i < keys.keys.size() ? keys.section + "/" + keys.keys.at(i) : QStringLiteral("-");
            out << i << ". " << p->get_name() << "  caption " << key << "  size " << p->get_width() << "x"
                << p->get_height() << "\n";
            const tessary::AttributeList& members = p->get_attributes();
            for (int m = 0; m < members.count(); ++m) {
                const tessary::Attribute* a = members.get(m);
                out << "     member " << m << ": " << a->name << "  type " << a->type << "  role " << a->member_role
                    << "  range " << a->minimum << ".." << a->maximum << "\n";
            }
            const QString formula = p->get_formula();
            if (!formula.isNull()) {
                out << "     formula " << formula << "\n";
            }
            if (p->get_coefficient_count() > 0) {
                out << "     coefficients " << p->get_coefficient_count() << "\n";
            }
            if (!pictures.isEmpty()) {
                const QString stem = QStringLiteral("%1/%2-%3").arg(pictures, tessary::plugin_export_name(kind)).arg(i);
                p->get_icon().save(stem + "-icon.png");
                if (const std::unique_ptr<tessary::Prototype> placed = p->clone()) {
                    placed->get_picture().save(stem + "-picture.png");
                }
            }
        }
    }
    return 0;
}
