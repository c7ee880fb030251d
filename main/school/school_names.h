#pragma once
// The rules for names of classes, users and subjects. A name becomes a
// folder of the data tree and a section or key of the settings file, so it
// must be one harmless path component and one harmless INI name.

#include <QString>

namespace tessary {

inline constexpr int max_classes = 10;
inline constexpr int max_users_per_class = 20;
inline constexpr int max_name_length = 19; // characters, not bytes
inline constexpr int max_subjects = 100;

enum class NameProblem {
    None,
    Empty,
    TooLong,
    Blanks, // leading or trailing blanks
    BadCharacter, // separators, wildcards, INI syntax, control characters
    Reserved, // ".", "..", or the name of a section of the settings file
};

NameProblem check_name(const QString& name);
// The key of the language text (section "School") that explains a problem.
QString name_problem_key(NameProblem problem);
// Characters as the user counts them (code points).
int name_length(const QString& name);
// Names are compared without letter case, like the settings file does.
bool same_name(const QString& a, const QString& b);

// The classes whose users count as teachers.
bool is_teacher_class(const QString& class_name);
// The class that cannot be deleted.
inline const QString& teachers_class_name()
{
    static const QString name = QStringLiteral("teachers");
    return name;
}
inline const QString& incoming_subject_name()
{
    static const QString name = QStringLiteral("IncomingFiles");
    return name;
}

} // namespace tessary
