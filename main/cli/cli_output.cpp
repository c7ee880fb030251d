/*
 * Formats every failure the same way, so that a command can print its error and return the exit
 * status in one statement.
 */
#include "cli/cli_output.h"

namespace tessary::cli {

int fail(QTextStream& err, const QString& subject, const QString& what)
{
    err << "tessary-cli: ";
    if (!subject.isEmpty())
        err << one_line(subject) << ": ";
    err << one_line(what) << '\n';
    err.flush();
    return 1;
}

QString one_line(QString text)
{
    // Pairs go first, or each would leave two spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace tessary::cli
