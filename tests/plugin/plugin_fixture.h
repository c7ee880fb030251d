#pragma once
// A temporary objects/ folder for plug-in tests, and primset loaded from
// the build's objects/ folder.

#include "library/plugin_loader.h"
#include "model/object_list.h"
#include "platform/log.h"
#include "prototype/prototype.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::testing {

inline std::vector<QString> log_lines()
{
    std::vector<QString> lines;
    for (int i = 0; i < log_ring().count(); ++i) {
        lines.push_back(log_ring().line_from_oldest(i).text);
    }
    return lines;
}

inline bool logged(const QString& line)
{
    const std::vector<QString> lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Text drawing needs a GUI application; one offscreen instance per process.
inline void ensure_gui_application()
{
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "plugin_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv); // lives until the process ends
    }
}

// The prototypes of one export of the primset in the build tree.
inline std::vector<Prototype*> primset_prototypes(PluginExport kind)
{
    const PluginLoader loader(QFileInfo(QStringLiteral(PRIMSET_FILE)).absolutePath());
    ObjectList list;
    loader.load(kind, list);
    std::vector<Prototype*> result;
    for (int i = 0; i < list.count(); ++i) {
        result.push_back(list.get(i));
    }
    return result;
}

inline Prototype* primset_prototype(PluginExport kind, const QString& name)
{
    for (Prototype* p : primset_prototypes(kind)) {
        if (p->get_name() == name) {
            return p;
        }
    }
    return nullptr;
}

} // namespace tessary::testing
