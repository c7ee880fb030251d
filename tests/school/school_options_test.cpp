/*
 * Checks how the --user and --data options become a SchoolOptions value or a refusal. Each case
 * goes through the parse helper in two stages: QCommandLineParser splits the arguments, then
 * school_options judges their content. A bad name or folder therefore shows up as a result without
 * a value, with a message, and not as a parser error.
 */
#include "school/school_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

Expected<SchoolOptions> parse(const QStringList& args)
{
    QCommandLineParser parser;
    add_school_options(parser);
    // The parser takes the first entry as the program name; without it the first real option would
    // be skipped.
    EXPECT_TRUE(parser.parse(QStringList{QStringLiteral("tessary")} + args)) << parser.errorText().toStdString();
    return school_options(parser);
}

TEST(SchoolOptions, UserAndDataFolderAreCheckedBeforeUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto none = parse({});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->user.isEmpty());
    EXPECT_TRUE(none->data_dir.isEmpty());

    const auto both = parse({QStringLiteral("--user"), QStringLiteral("Μαρία"), QStringLiteral("--data"), dir.path()});
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->user, QStringLiteral("Μαρία"));
    EXPECT_EQ(both->data_dir, dir.path());

    for (const QStringList& bad : {QStringList{QStringLiteral("--user"), QStringLiteral("../root")},
             QStringList{QStringLiteral("--user"), QStringLiteral(" ")},
             QStringList{QStringLiteral("--data"), dir.filePath(QStringLiteral("missing"))}}) {
        const auto refused = parse(bad);
        EXPECT_FALSE(refused.has_value()) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(refused.message().isEmpty());
    }
    // Refusing a folder that does not exist must not create it.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
}

} // namespace
} // namespace tessary
