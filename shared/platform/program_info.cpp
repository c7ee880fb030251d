/*
 * Answers version and help requests before the program builds its own application object. A cheap
 * scan of the arguments decides whether there is anything to answer; only then are a core
 * application and a parser set up and the text made and printed. An empty result at any stage
 * means that the program should start as usual.
 */
#include "platform/program_info.h"

#include "version_number.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace tessary {

QString program_version()
{
    return QStringLiteral(TESSARY_VERSION_TEXT);
}

bool asks_for_help_or_version(const QStringList& arguments)
{
    static const QStringList asked{QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--help-all"),
        QStringLiteral("--version"), QStringLiteral("-v")};
    // Index 0 is the program name, so the scan starts at 1. In "tessary-cli -- -h" it stops at
    // "--" and "-h" counts as a file.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--"))
            return false;
        if (asked.contains(arguments[i]))
            return true;
    }
    return false;
}

std::optional<QString> help_or_version_text(const QStringList& arguments, const ProgramText& program)
{
    if (!asks_for_help_or_version(arguments))
        return std::nullopt;
    QCommandLineParser parser;
    parser.setApplicationDescription(program.description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (program.describe)
        program.describe(parser);
    // Unknown options do not matter here: --help still shows the help.
    parser.parse(arguments);
    if (parser.isSet(version))
        return program.name + QLatin1Char(' ') + program_version() + QLatin1Char('\n');
    if (parser.isSet(help) || arguments.contains(QStringLiteral("--help-all"))) {
        // The usage line names the program as installed, not the path it ran from.
        QString text = parser.helpText();
        const QString first = arguments.value(0);
        // "Usage: " has 7 characters, so the path to replace starts at index 7. A text that starts
        // otherwise, as a translated one may, stays as it is.
        if (!first.isEmpty() && text.startsWith(QStringLiteral("Usage: ") + first))
            text.replace(7, first.size(), program.name);
        return text;
    }
    // Reached when an option that takes a value has consumed the flag, such as "-v" in "--name
    // -v".
    return std::nullopt;
}

std::optional<int> answer_help_or_version(int argc, char** argv, const ProgramText& program)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!asks_for_help_or_version(arguments))
        return std::nullopt;
    // The parser's texts need an application object; a core one needs no display.
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(program.name);
    QCoreApplication::setApplicationVersion(program_version());
    const std::optional<QString> text = help_or_version_text(arguments, program);
    if (!text)
        return std::nullopt;
    std::fputs(qUtf8Printable(*text), stdout);
    return 0;
}

} // namespace tessary
