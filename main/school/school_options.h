#pragma once
// The command-line options for computer labs: --user NAME preselects the
// login name (a teacher still types the password), --data DIR points this
// run at a data folder.

#include "platform/status.h"

#include <QString>

class QCommandLineParser;

namespace tessary {

struct SchoolOptions {
    QString user;
    QString data_dir; // absolute, empty when not given
};

void add_school_options(QCommandLineParser& parser);
// Checks the values: a user name must be a valid name, a data folder must
// be an existing folder.
Expected<SchoolOptions> school_options(const QCommandLineParser& parser);

} // namespace tessary
