/*
 * Declares the two command-line options of the school and turns their values into a SchoolOptions.
 * add_school_options must run before the parser processes the arguments; school_options reads them
 * afterwards and stops at the first bad value with an error text that repeats it.
 */
#include "school/school_options.h"

#include "platform/language.h"
#include "school/school_names.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace tessary {

namespace {

const QString user_option = QStringLiteral("user");
const QString data_option = QStringLiteral("data");

} // namespace

void add_school_options(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(user_option,
        QStringLiteral("Preselects NAME in the login; a teacher still types the password."), QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(data_option,
        QStringLiteral("Uses DIR as the data folder (classes, users, subjects) for this run."), QStringLiteral("DIR")));
}

Expected<SchoolOptions> school_options(const QCommandLineParser& parser)
{
    SchoolOptions options;
    if (parser.isSet(user_option)) {
        options.user = parser.value(user_option);
        // Only the form of the name is checked, not whether the register has such a user. An empty
        // value is refused as well.
        if (const NameProblem problem = check_name(options.user); problem != NameProblem::None)
            return Status::error(ErrorCode::Refused,
                text(QStringLiteral("School"), name_problem_key(problem)) + QStringLiteral(": ") + options.user);
    }
    if (parser.isSet(data_option)) {
        const QFileInfo dir(parser.value(data_option));
        if (!dir.isDir())
            return Status::error(ErrorCode::NotFound,
                text(QStringLiteral("School"), QStringLiteral("DataFolderMissing")) + QStringLiteral(": ")
                    + QDir::toNativeSeparators(parser.value(data_option)));
        // Made absolute so that a later change of the working directory does not move the data
        // folder.
        options.data_dir = dir.absoluteFilePath();
    }
    return options;
}

} // namespace tessary
