// tessary-cli: the commands a teacher runs without the main window.
#include "cli/check_command.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.front() == QStringLiteral("--help")) {
        out << "usage: tessary-cli check STUDENT.mdl --reference MA.txt\n";
        return arguments.isEmpty() ? 1 : 0;
    }
    const QString command = arguments.takeFirst();
    if (command == QStringLiteral("check")) {
        return tessary::cli::check_command(arguments, out, err);
    }
    err << "tessary-cli: unknown command " << command << "\n";
    return 1;
}
