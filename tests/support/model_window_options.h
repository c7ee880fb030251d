#pragma once
// The model window's options as most window tests want them: the data
// folder of the test's fixture, the plug-in and texts of the build, and
// links that open nothing (no browser starts under a test).

#include "app/model_window.h"
#include "test_paths.h"

#include <QString>
#include <QUrl>

namespace tessary::testing {

inline ModelWindowOptions window_options(const QString& data_folder)
{
    ModelWindowOptions options;
    options.data_folder = data_folder;
    options.program_dir = QStringLiteral(TESSARY_PROGRAM_DIR);
    options.open_url = [](const QUrl&) { return true; };
    return options;
}

} // namespace tessary::testing
