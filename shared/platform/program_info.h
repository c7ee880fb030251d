#pragma once
// What every program answers on its command line without opening a window:
// --version and --help. Asked on a machine without a display (a technician's
// shell, a package check), they must work before a QApplication exists.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCommandLineParser;

namespace tessary {

// The version of all programs, from the build.
QString program_version();

// Whether the arguments (with the program name first) ask for --help, -h,
// --help-all, --version or -v. Arguments after "--" are files, not options.
bool asks_for_help_or_version(const QStringList& arguments);

struct ProgramText {
    QString name; // the program's file name, e.g. "tessary-cli"
    QString description; // one line, first of the help text
    // Adds the program's own options and positional arguments, so that --help
    // lists them; may be empty.
    std::function<void(QCommandLineParser&)> describe;
};

// The text to print for --version or --help, or nothing when the arguments
// ask for neither. Unknown options are left to the program.
std::optional<QString> help_or_version_text(const QStringList& arguments, const ProgramText& program);

// For main(): answers --version or --help on stdout with a core application
// only, and returns the exit code; nothing when the program should start.
std::optional<int> answer_help_or_version(int argc, char** argv, const ProgramText& program);

} // namespace tessary
