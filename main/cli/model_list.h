#pragma once
// The pupils' models a check names: files, or every model under a folder.

#include <QString>
#include <QStringList>

namespace tessary::cli {

// More models than any school has in one go.
inline constexpr int max_checked_models = 10000;

// The file itself, or every ".mdl" under a folder, sorted.
QStringList models_of(const QString& argument);
// The pupil: the folder above the subject folder of the data tree
// (<class>/<user>/<subject>/<title>.mdl).
QString user_of(const QString& model);

} // namespace tessary::cli
