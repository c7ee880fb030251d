/*
 * Decides at construction which settings file is used and derives the other folders from the roots
 * it is given. If data.ini in the program's folder leads to a writable settings file, that file is
 * used and the default data folder lies beside it. Otherwise the settings go to the config root
 * and the data to the data root.
 */
#include "platform/places.h"

#include "platform/ini_file.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessary {

namespace {

const QString settings_name = QStringLiteral("tessary.ini");

} // namespace

Places::Places(PlaceRoots roots, WritableCheck writable)
    : roots_(std::move(roots))
{
    if (!writable)
        writable = &Places::can_write;
    const QDir program(roots_.program_dir);
    const QString redirect = program.filePath(QStringLiteral("data.ini"));
    if (QFileInfo::exists(redirect)) {
        const IniFile data_ini = IniFile::load(redirect);
        // A data.ini without this key still counts: the fallback names the settings file in the
        // program's own folder.
        const QString named = data_ini.read_string(
            QStringLiteral("INIPATH"), QStringLiteral("TessaryIniFullName"), program.filePath(settings_name));
        // A relative name is taken from the program's folder.
        const QString candidate = QDir::cleanPath(program.absoluteFilePath(named));
        // A blank name is ruled out first, since an empty one would resolve to the program folder
        // itself.
        if (!named.trimmed().isEmpty() && writable(candidate)) {
            settings_file_ = candidate;
            beside_program_ = true;
            return;
        }
        trace(0, 2, "data.ini names a settings file that cannot be written; using the user's folder");
    }
    settings_file_ = QDir(roots_.config_dir).filePath(settings_name);
}

Places Places::of_application()
{
    // The QCoreApplication must exist and have its names set before this call, because Qt uses
    // them to build these paths.
    return Places(PlaceRoots{
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
    });
}

QString Places::objects_dir() const
{
    return QDir(roots_.program_dir).filePath(QStringLiteral("objects"));
}

QString Places::lang_dir() const
{
    return QDir(roots_.program_dir).filePath(QStringLiteral("lang"));
}

QString Places::default_data_dir() const
{
    if (beside_program_)
        return QFileInfo(settings_file_).dir().filePath(QStringLiteral("DATA"));
    return roots_.data_dir;
}

bool Places::can_write(const QString& file_path)
{
    const QFileInfo info(file_path);
    if (info.exists())
        return info.isFile() && info.isWritable();
    // A new file needs a folder that exists (or can be made) and takes files.
    QFileInfo folder(info.absolutePath());
    // Climbs to the nearest folder that exists and creates nothing: for /a/b/c.ini with only /a
    // present, /a is tested. A root is its own parent, which ends the climb when no folder is
    // found.
    while (!folder.exists()) {
        const QString parent = folder.absolutePath();
        if (parent == folder.absoluteFilePath())
            return false;
        folder = QFileInfo(parent);
    }
    return folder.isDir() && folder.isWritable();
}

} // namespace tessary
