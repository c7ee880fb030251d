/*
 * Decides whether a text may serve as the name of a class, user or subject, and how two names
 * compare. check_name returns the first rule a name breaks and name_problem_key turns that into a
 * text key. The same check serves typed names, command-line values and names read from the
 * settings file.
 */
#include "school/school_names.h"

#include <QStringList>

namespace tessary {

namespace {

// Sections of the settings file a class must not merge with.
bool is_reserved(const QString& name)
{
    static const QStringList reserved = {
        QStringLiteral("DATAPATH"),
        QStringLiteral("LANGUAGE"),
        QStringLiteral("SUBJECTS"),
        QStringLiteral("TESSARY"),
        QStringLiteral("PROBLEMER"),
        QStringLiteral("INIPATH"),
        QStringLiteral("PASSWORDS"),
    };
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    // SchoolRegister::read skips keys with this prefix as count lines, so a class named
    // "user_classes2" would not be read back.
    if (name.startsWith(QLatin1String("USER_CLASSES"), Qt::CaseInsensitive))
        return true;
    for (const QString& r : reserved) {
        if (same_name(name, r))
            return true;
    }
    return false;
}

bool is_bad_character(QChar c)
{
    static const QString bad = QStringLiteral("/\\:*?\"<>|[]=;");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
        || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph || bad.contains(c);
}

} // namespace

NameProblem check_name(const QString& name)
{
    // Blanks alone count as empty: a name of two spaces gives Empty, while " Ann" gives Blanks.
    if (name.isEmpty())
        return NameProblem::Empty;
    if (name.trimmed() != name)
        return name.trimmed().isEmpty() ? NameProblem::Empty : NameProblem::Blanks;
    for (const QChar c : name) {
        if (is_bad_character(c))
            return NameProblem::BadCharacter;
    }
    if (name_length(name) > max_name_length)
        return NameProblem::TooLong;
    if (is_reserved(name))
        return NameProblem::Reserved;
    return NameProblem::None;
}

QString name_problem_key(NameProblem problem)
{
    // There is no default case, so the compiler can warn when a new problem has no key.
    switch (problem) {
    case NameProblem::None:
        return {};
    case NameProblem::Empty:
        return QStringLiteral("NameEmpty");
    case NameProblem::TooLong:
        return QStringLiteral("NameTooLong");
    case NameProblem::Blanks:
        return QStringLiteral("NameBlanks");
    case NameProblem::BadCharacter:
        return QStringLiteral("NameBadCharacter");
    case NameProblem::Reserved:
        return QStringLiteral("NameReserved");
    }
    return {};
}

int name_length(const QString& name)
{
    // QString::size counts UTF-16 units, of which an emoji takes two or more; the length limit is
    // meant in code points.
    return static_cast<int>(name.toUcs4().size());
}

bool same_name(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool is_teacher_class(const QString& class_name)
{
    return class_name == QStringLiteral("Καθηγητές") || class_name == QLatin1String("teachers")
        || class_name == QLatin1String("professeurs");
}

} // namespace tessary
