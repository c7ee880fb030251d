// tessary-cli: the commands a teacher runs without the main window.
#include "cli/check_command.h"
#include "cli/cli_output.h"
#include "cli/commands.h"

#include "platform/log.h"
#include "platform/program_info.h"

#include <QCoreApplication>
#include <QTextStream>

#include <glib.h>

#include <exception>

namespace {

// The compound-file library reports damaged files through GLib's log as
// well; we report them ourselves in one line, so its words go to the trace.
void glib_to_trace(const gchar* domain, GLogLevelFlags /*level*/, const gchar* message, gpointer /*data*/)
{
    // GLib passes a null domain for messages logged without one, and a null pointer must not reach
    // "%s", so both texts get a substitute.
    tessary::trace(2, 0, "%s: %s", domain != nullptr ? domain : "glib", message != nullptr ? message : "");
}

// Picks the command by its first word and returns its exit status. Help and version text that was
// asked for goes to `out` with 0; a call without arguments prints the same usage to `err` with 1,
// so a script notices it.
int dispatch(QStringList arguments, QTextStream& out, QTextStream& err)
{
    using namespace tessary::cli;
    if (arguments.isEmpty()) {
        err << usage_text();
        return 1;
    }
    if (arguments.front() == QStringLiteral("--help") || arguments.front() == QStringLiteral("-h")
        || arguments.front() == QStringLiteral("help")) {
        out << usage_text();
        return 0;
    }
    if (arguments.front() == QStringLiteral("--version") || arguments.front() == QStringLiteral("-v")) {
        out << "tessary-cli " << tessary::program_version() << '\n';
        return 0;
    }
    const QString command = arguments.takeFirst();
    // Tested before the command's name is looked at, so "run x.mdl --help" prints the usage and
    // loads nothing, and an unknown command followed by --help also ends with 0.
    if (arguments.contains(QStringLiteral("--help"))) {
        out << usage_text();
        return 0;
    }
    if (command == QStringLiteral("info"))
        return info_command(arguments, out, err);
    if (command == QStringLiteral("run"))
        return run_command(arguments, out, err);
    if (command == QStringLiteral("sweep"))
        return sweep_command(arguments, out, err);
    if (command == QStringLiteral("xml"))
        return xml_command(arguments, out, err);
    if (command == QStringLiteral("check"))
        return check_command(arguments, out, err);
    return fail(err, QString(), QStringLiteral("unknown command \"%1\" (see tessary-cli --help)").arg(command));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_log_set_default_handler(glib_to_trace, nullptr);
    // The same settings and data folder as the main program.
    QCoreApplication::setApplicationName(QStringLiteral("tessary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    // Both streams are declared outside the try block so that the handler can still write to
    // `err`.
    QTextStream out(stdout);
    QTextStream err(stderr);
    int status = 1;
    try {
        // The first argument is the program's own name; mid(1) drops it, which leaves an empty
        // list for a bare call.
        status = dispatch(QCoreApplication::arguments().mid(1), out, err);
    } catch (const std::exception& e) {
        status
            = tessary::cli::fail(err, QString(), QStringLiteral("internal error: %1").arg(QString::fromUtf8(e.what())));
    }
    out.flush();
    err.flush();
    return status;
}
