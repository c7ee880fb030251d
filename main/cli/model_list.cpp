/*
 * Turns an argument of the check into a list of model paths, and a model path into the name of its
 * pupil.
 */
#include "cli/model_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace tessary::cli {

QStringList models_of(const QString& argument)
{
    const QFileInfo info(argument);
    if (!info.isDir())
        return {argument};
    QStringList found;
    QDirIterator it(argument, {QStringLiteral("*.mdl"), QStringLiteral("*.MDL")}, QDir::Files | QDir::Readable,
        QDirIterator::Subdirectories);
    // The "<=" lets one model more than the limit in, 10001 at most, so the caller can tell "too
    // many" from "exactly full" without the whole tree being walked.
    while (it.hasNext() && found.size() <= max_checked_models)
        found.push_back(it.next());
    std::sort(found.begin(), found.end());
    return found;
}

QString user_of(const QString& model)
{
    // For c1/u1/maths/t.mdl, absolutePath() ends in c1/u1/maths, dir() steps up to c1/u1, and
    // dirName() gives "u1".
    return QFileInfo(QFileInfo(model).absolutePath()).dir().dirName();
}

} // namespace tessary::cli
