// --version and --help of every program, parsed in process and asked of the
// built programs with no display at all.

#include "platform/program_info.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tessary {
namespace {

TEST(ProgramVersion, IsADottedVersion)
{
    // The pattern is anchored at both ends and wants three groups of digits: "1.2.3" matches,
    // "1.2" and "1.2.3-rc1" do not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(program_version()).hasMatch())
        << program_version().toStdString();
}

TEST(ProgramOptions, AnswersOnlyHelpAndVersion)
{
    // One argument list, with the program's name first as in QCoreApplication::arguments(), and
    // whether it asks for help or the version. The option may stand anywhere before "--" and must
    // match as a whole, which "--helpful" checks.
    struct Case {
        QStringList arguments;
        bool asks;
    };
    const Case cases[] = {
        {{"tessary"}, false},
        {{"tessary", "model.mdl"}, false},
        {{"tessary", "--user", "ann"}, false},
        {{"tessary", "--version"}, true},
        {{"tessary", "-v"}, true},
        {{"tessary", "model.mdl", "--help"}, true},
        {{"tessary", "-h"}, true},
        {{"tessary", "--help-all"}, true},
        // After "--" a file may be called anything.
        {{"tessary", "--", "--help"}, false},
        {{"tessary", "--helpful"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(asks_for_help_or_version(c.arguments), c.asks) << c.arguments.join(' ').toStdString();
}

TEST(ProgramOptions, TextsNameTheProgramAndItsOptions)
{
    // The function in the text adds the program's own options to the parser, so they show up in
    // the help beside the common ones.
    const ProgramText program{
        QStringLiteral("tessary"), QStringLiteral("A modelling environment."), [](QCommandLineParser& parser) {
            // "NAME" is the name of the option's value; QCommandLineParser prints it in the help
            // as "--user <NAME>".
            parser.addOption(QCommandLineOption(QStringLiteral("user"), QStringLiteral("Login name."), "NAME"));
        }};
    // A full path, unlike the bare name in the text above, so that the last check on the help can
    // tell which of the two was printed.
    const QString path = QStringLiteral("/usr/lib/tessary/tessary");
    const std::optional<QString> version = help_or_version_text({path, "--version"}, program);
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, QStringLiteral("tessary ") + program_version() + QLatin1Char('\n'));

    // Unknown options beside --help do not stop the help.
    const std::optional<QString> help = help_or_version_text({path, "--bogus", "--help"}, program);
    // Fatal, because the checks below dereference the optional.
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->contains(QStringLiteral("A modelling environment."))) << help->toStdString();
    EXPECT_TRUE(help->contains(QStringLiteral("--user <NAME>"))) << help->toStdString();
    EXPECT_TRUE(help->contains(QStringLiteral("--version"))) << help->toStdString();
    EXPECT_FALSE(help->contains(path)) << help->toStdString();

    // An empty optional means that neither was asked for; a file name alone must give that.
    EXPECT_FALSE(help_or_version_text({path, "model.mdl"}, program));
}

// The result of one run. A status of -1 stands for a run without a normal end: not started, timed
// out or crashed.
struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// Without DISPLAY and without the offscreen platform a window program that
// made a QApplication would abort: these must answer before.
ProgramRun run_without_display(const QString& name, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variables go from a copy of the environment, so this process keeps its own display for
    // other tests.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSARY_PROGRAM_DIR "/") + name, arguments);
    // False both when the program did not start and when it still runs after 30 seconds. The
    // second wait lets the killed process end before the QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    ProgramRun run;
    // After a crash exitCode() is not valid, so it is replaced by -1, which fails the callers'
    // comparison with 0.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(BuiltPrograms, AnswerVersionAndHelpWithoutADisplay)
{
    struct Case {
        const char* program;
        const char* in_help; // a word only this program's help has
    };
    const Case cases[] = {
        {"tessary", "--user"},
        {"formwright", "entity"},
        {"grapher", "tessary N"},
        {"tessary-cli", "tessary-cli check"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.program);
        // Names the program in each failure message of this round.
        SCOPED_TRACE(c.program);
        const ProgramRun version = run_without_display(name, {QStringLiteral("--version")});
        EXPECT_EQ(version.status, 0) << version.err.toStdString();
        // Compared whole, so standard output may hold nothing but this line. Standard error is
        // kept apart and only shown when the status is wrong.
        EXPECT_EQ(version.out, name + QLatin1Char(' ') + program_version() + QLatin1Char('\n'));

        const ProgramRun help = run_without_display(name, {QStringLiteral("--help")});
        EXPECT_EQ(help.status, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.contains(QLatin1String(c.in_help))) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();
    }
}

} // namespace
} // namespace tessary
