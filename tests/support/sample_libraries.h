#pragma once
// The two small sample libraries (Physics, Ecology) that most tests build
// their models from, copied into a data folder's ActiveLibraries the way a
// first start copies them. Copying only these keeps the tests quick now that
// the shipped curriculum libraries are many.

#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace tessary::testing {

inline QStringList install_sample_libraries(const QString& data_folder)
{
    QStringList installed;
    const QDir shipped(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"));
    for (const QString& library : {QStringLiteral("Ecology"), QStringLiteral("Physics")}) {
        const QDir from(shipped.filePath(library));
        const QDir to(data_folder + QStringLiteral("/ActiveLibraries/") + library);
        if (!QDir().mkpath(to.path()))
            continue;
        bool ok = true;
        for (const QString& file : from.entryList({QStringLiteral("*.mof")}, QDir::Files, QDir::Name)) {
            ok = QFile::copy(from.filePath(file), to.filePath(file)) && ok;
            QFile::setPermissions(to.filePath(file), QFile::permissions(to.filePath(file)) | QFileDevice::WriteOwner);
        }
        if (ok)
            installed << library;
    }
    return installed;
}

} // namespace tessary::testing
