#pragma once
// Where a subject keeps the reference model of modelling mode 1: beside the
// rule file of logical modelling, which it leaves as it is.

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace tessary {

inline constexpr const char* reference_model_file_name = "MA.mdl";

// The reference model beside the rule file at `rule_file`.
inline QString reference_model_beside(const QString& rule_file)
{
    return QFileInfo(rule_file).dir().filePath(QLatin1String(reference_model_file_name));
}

} // namespace tessary
