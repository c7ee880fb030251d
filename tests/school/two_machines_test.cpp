// Two programs sharing one data folder add pupils at the same moment: the
// lock beside the settings file and the re-read before each write keep
// every pupil.

#include "school/school.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessary {
namespace {

QString helper_path()
{
    // The helper is built beside this test program.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("school_add_users"));
}

TEST(TwoMachines, BothProgramsAddingPupilsKeepEveryPupil)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("tessary.ini"));
    const QString root = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(root));
    School school(settings, root);
    ASSERT_TRUE(school.create_first_school({}).ok());

    constexpr int each = 9;
    std::vector<std::unique_ptr<QProcess>> machines;
    for (const char* prefix : {"a", "b"}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(helper_path(),
            {settings, root, QStringLiteral("pupils"), QString::fromLatin1(prefix), QString::number(each)});
        machines.push_back(std::move(process));
    }
    for (auto& process : machines) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    (void)school.load();
    const SchoolRegister& reg = school.reg();
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < each; ++i) {
            const QString pupil = QString::fromLatin1(prefix) + QString::number(i);
            EXPECT_EQ(reg.class_of(pupil), 1) << pupil.toStdString();
            EXPECT_TRUE(QDir(root + QStringLiteral("/pupils/") + pupil).exists()) << pupil.toStdString();
        }
    }
    EXPECT_EQ(reg.classes()[1].users.size(), 1 + 2 * each);
}

} // namespace
} // namespace tessary
