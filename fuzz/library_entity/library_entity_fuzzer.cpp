// Feeds arbitrary bytes to EntityLibraryReader::load_entity as an entity file
// of a library in a scratch data folder. A refused file must say why; an
// accepted one must keep its pictures inside the library folder.

#include "library/entity_library_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1 << 20)) {
        return 0;
    }
    static QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::abort();
    }
    const QString library_folder = scratch.filePath(QStringLiteral("ActiveLibraries/fuzz"));
    QDir(library_folder).removeRecursively();
    QDir().mkpath(library_folder);
    const QString path = library_folder + QStringLiteral("/entity.mof");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    const tessary::EntityLibraryReader reader(scratch.path(), nullptr);
    std::vector<tessary::LibraryProblem> problems;
    const auto definition = reader.load_entity(QStringLiteral("fuzz"), path, problems);
    if (!definition && problems.empty()) {
        std::abort(); // a refusal without a reason
    }
    if (definition && !QDir::cleanPath(definition->picture_file).startsWith(QDir::cleanPath(library_folder) + '/')) {
        std::abort(); // a picture outside the library folder
    }
    return 0;
}
