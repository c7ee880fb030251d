// The school's flows as the dialogs run them: refusals and problems wait
// for the window, changes reach the settings file and the
// data tree at once.

#include "platform/ini_file.h"
#include "school/school.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Runs a School on a settings file and a data tree in a temporary folder, then compares the
// register, the file, the folders and the waiting messages. In the usual course
// create_first_school writes the first register, log_in sets the current user, and the add, delete
// and password calls follow. A refused change returns a failure, and the add and delete calls
// leave a text that take_messages hands out once, in the order of the calls. No language is set,
// so those texts are message keys. tree_of lists everything below a folder, hidden entries too, as
// sorted relative paths, so that listings from two moments can be compared.
QStringList tree_of(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// GoogleTest makes a new fixture for each test, so each has its own temporary folder. The School
// is left to the test, as some need another data folder or no examples.
class SchoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(root()));
        ASSERT_TRUE(QDir().mkpath(examples() + QStringLiteral("/logic")));
        // The three files are closed when SetUp returns, so their contents are on disk before a
        // test copies them.
        QFile model(examples() + QStringLiteral("/logic/teacher.mdl"));
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        model.write("model");
        QFile theme(examples() + QStringLiteral("/logic/teacher.prb"));
        ASSERT_TRUE(theme.open(QIODevice::WriteOnly));
        theme.write("theme");
        QFile reference(examples() + QStringLiteral("/logic/MA.txt"));
        ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
        reference.write("lamp(on) :- switch(closed).");
    }
    // SetUp makes no config folder, so the first write of the settings has to make it as well.
    QString settings() const { return dir.filePath(QStringLiteral("config/tessary.ini")); }
    QString root() const { return dir.filePath(QStringLiteral("data")); }
    QString examples() const { return dir.filePath(QStringLiteral("examples")); }
    // The texts the school has waiting for the window.
    static QStringList messages(School& school)
    {
        QStringList out;
        for (const SchoolMessage& m : school.take_messages())
            out << m.text;
        return out;
    }
    // The user must be in the register already, so create_first_school has to run first.
    void log_in(School& school, const char* name)
    {
        const auto place = school.find_user(QString::fromUtf8(name));
        ASSERT_TRUE(place.has_value());
        school.set_current_user(*place);
    }

    // Removes the folder with all its contents when the fixture is destroyed, which is after the
    // test body's own School is gone.
    QTemporaryDir dir;
};

TEST_F(SchoolTest, FirstStartMakesAWorkingSchoolOnce)
{
    School school(settings(), root());
    ASSERT_TRUE(school.create_first_school(examples()).ok());
    const SchoolRegister& reg = school.reg();
    ASSERT_EQ(reg.classes().size(), 2u);
    EXPECT_EQ(reg.classes()[0].name, QStringLiteral("teachers"));
    EXPECT_EQ(reg.classes()[0].users, QStringList{QStringLiteral("teacher")});
    EXPECT_EQ(reg.classes()[1].users, QStringList{QStringLiteral("pupil")});
    EXPECT_EQ(reg.subjects(), (QStringList{QStringLiteral("IncomingFiles"), QStringLiteral("Examples")}));
    // A copied example takes its folder into its name: logic/teacher.mdl becomes
    // logic_teacher.mdl. The class folder gets a copy as well as each user's folder.
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/pupils/pupil/Examples/logic_teacher.mdl")));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/teachers/Examples/logic_teacher.mdl")));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/pupils/pupil/Examples/logic_teacher.prb")));
    // The logic example's reference comes with it, under its own name.
    for (const char* folder : {"/teachers/Examples/", "/teachers/teacher/Examples/", "/pupils/pupil/Examples/"}) {
        QFile reference(root() + QString::fromLatin1(folder) + QStringLiteral("MA.txt"));
        ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << folder;
        QFile source(examples() + QStringLiteral("/logic/MA.txt"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(reference.readAll(), source.readAll()) << folder;
    }
    EXPECT_TRUE(QDir(root() + QStringLiteral("/pupils/pupil/IncomingFiles")).exists());
    // The teacher has no password yet and sets one at the first login.
    const auto teacher = school.find_user(QStringLiteral("teacher"));
    // Needing a password and having one are separate questions: the teacher needs one while none
    // is stored, and the pupil does not need one.
    EXPECT_TRUE(school.needs_password(*teacher));
    EXPECT_EQ(school.password_state(QStringLiteral("teacher")), StoredPassword::None);
    EXPECT_FALSE(school.needs_password(*school.find_user(QStringLiteral("pupil"))));

    // A second start keeps what the school changed since.
    ASSERT_TRUE(school.add_class(QStringLiteral("b1")));
    // This object has loaded nothing, so create_first_school must also bring in the register it
    // finds. Three classes, not two, show that b1 was kept.
    School again(settings(), root());
    ASSERT_TRUE(again.create_first_school(examples()).ok());
    EXPECT_EQ(again.reg().classes().size(), 3u);
}

TEST_F(SchoolTest, ManagementChangesFileAndFoldersAndNothingOutside)
{
    School school(settings(), root());
    // Without an examples folder there is nothing to copy, but the subject Examples is still made,
    // as the folder checked below shows.
    ASSERT_TRUE(school.create_first_school({}).ok());
    log_in(school, "teacher");
    // Everything beside the data folder and the settings stays as it is.
    const QRegularExpression beside(QStringLiteral("^(?!data|config)"));
    // The pattern drops paths that begin with data or config and keeps the rest, such as
    // examples/logic/MA.txt.
    const QStringList beside_before = tree_of(dir.path()).filter(beside);

    EXPECT_TRUE(school.add_class(QStringLiteral("β1")));
    EXPECT_TRUE(school.add_user(QStringLiteral("β1"), QStringLiteral("Νίκος")));
    // A new user gets a folder for each subject there is; in turn, a new subject gets a folder
    // under each user, which the Ecology check shows.
    EXPECT_TRUE(QDir(root() + QStringLiteral("/β1/Νίκος/Examples")).exists());
    EXPECT_TRUE(school.add_subject(QStringLiteral("Ecology")));
    EXPECT_TRUE(QDir(root() + QStringLiteral("/β1/Νίκος/Ecology")).exists());
    // Class names are keys beside the count, so a class named USER_CLASSES_NUM would collide with
    // it. The other names would lead to a different folder than the one meant.
    for (const char* hostile : {"..", "../../x", "a/b", "USER_CLASSES_NUM"}) {
        EXPECT_FALSE(school.add_class(QString::fromUtf8(hostile))) << hostile;
        EXPECT_FALSE(school.add_user(QStringLiteral("β1"), QString::fromUtf8(hostile))) << hostile;
    }

    // The class may be deleted; deleting removes the class and its folder.
    EXPECT_TRUE(school.may_delete_class(QStringLiteral("β1")));
    // Asking whether the class may be deleted changes nothing; the folder goes only with
    // delete_class.
    EXPECT_TRUE(QDir(root() + QStringLiteral("/β1")).exists());
    EXPECT_TRUE(school.delete_class(QStringLiteral("β1")));
    EXPECT_FALSE(QDir(root() + QStringLiteral("/β1")).exists());
    EXPECT_EQ(school.reg().find_class(QStringLiteral("β1")), -1);

    // Had ../../x been taken as a user of β1, data/β1/../../x would have made a new entry x beside
    // the data folder, and it would show here.
    EXPECT_EQ(tree_of(dir.path()).filter(beside), beside_before);
    // The settings file must be alone in its folder: neither the lock file nor a temporary file
    // may remain after the changes.
    EXPECT_EQ(tree_of(dir.path() + QStringLiteral("/config")), QStringList{QStringLiteral("tessary.ini")});
}

TEST_F(SchoolTest, RefusalsWaitForTheWindow)
{
    School school(settings(), root());
    ASSERT_TRUE(school.create_first_school({}).ok());
    log_in(school, "teacher");
    // An empty name has its own key for each kind: Msg55 for a class, Msg58 for a user and Msg53
    // for a subject.
    EXPECT_FALSE(school.may_delete_class({}));
    EXPECT_FALSE(school.delete_class(QStringLiteral("teachers")));
    EXPECT_FALSE(school.may_delete_user(QStringLiteral("Teacher")));
    EXPECT_FALSE(school.delete_user(QStringLiteral("pupils"), {}));
    EXPECT_FALSE(school.may_delete_subject({}, {}));
    EXPECT_FALSE(school.add_user(QStringLiteral("pupils"), QStringLiteral("PUPIL")));
    // Six refused calls leave six texts in the order of the calls, whether the call was a question
    // or the change itself.
    EXPECT_EQ(messages(school),
        (QStringList{QStringLiteral("Msg55"), QStringLiteral("Msg57"), QStringLiteral("You can not delete yourself!"),
            QStringLiteral("Msg58"), QStringLiteral("Msg53"), QStringLiteral("Msg28")}));
    EXPECT_TRUE(messages(school).isEmpty()) << "taken once";
    EXPECT_TRUE(school.may_delete_user(QStringLiteral("pupil")));
    EXPECT_TRUE(school.delete_user(QStringLiteral("pupils"), QStringLiteral("pupil")));
    // Neither a question answered with yes nor a completed deletion leaves a message.
    EXPECT_TRUE(messages(school).isEmpty());
    EXPECT_FALSE(QDir(root() + QStringLiteral("/pupils/pupil")).exists());
}

TEST_F(SchoolTest, PasswordsAreSetCheckedAndBrokenOnesRefused)
{
    School school(settings(), root());
    ASSERT_TRUE(school.create_first_school({}).ok());
    EXPECT_FALSE(school.set_password(QStringLiteral("teacher"), QStringLiteral("abc")).ok()); // too short
    // The password is set under TEACHER and checked under teacher, so the spelling of the user
    // name does not matter.
    ASSERT_TRUE(school.set_password(QStringLiteral("TEACHER"), QStringLiteral("chalk-42")).ok());
    EXPECT_TRUE(school.check_password(QStringLiteral("teacher"), QStringLiteral("chalk-42")));
    EXPECT_FALSE(school.check_password(QStringLiteral("teacher"), QStringLiteral("chalk-43")));
    EXPECT_FALSE(school.set_password(QStringLiteral("nobody"), QStringLiteral("chalk-42")).ok());

    // A teacher may give a pupil a password; from then on the pupil needs it.
    ASSERT_TRUE(school.set_password(QStringLiteral("pupil"), QStringLiteral("apple")).ok());
    EXPECT_TRUE(school.needs_password(*school.find_user(QStringLiteral("pupil"))));

    // This changes the file behind the school's back. No load follows, so password_state has to
    // look at the file again to see the broken entry.
    IniFile ini = IniFile::load(settings());
    ASSERT_TRUE(ini.write_string(QStringLiteral("PASSWORDS"), QStringLiteral("teacher"), QStringLiteral("xyz")));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(school.password_state(QStringLiteral("teacher")), StoredPassword::Broken);
    // The typed text equals the stored text and is still refused: an entry that is not in the
    // stored form matches no password.
    EXPECT_FALSE(school.check_password(QStringLiteral("teacher"), QStringLiteral("xyz")));
}

// A data folder in which no folder can be made, not even by the superuser
// (who writes into folders without write permission): the register is
// still written, and the folders that could not be made are reported.
TEST_F(SchoolTest, ReadOnlyDataFolderIsReportedNotFatal)
{
    const QString unwritable = QStringLiteral("/proc/self/fdinfo");
    ASSERT_TRUE(QFileInfo(unwritable).isDir());
    // Only the data folder is unwritable; the settings stay in the temporary folder, so the
    // register can be saved.
    School school(settings(), unwritable);
    EXPECT_TRUE(school.create_first_school(examples()).ok());
    const QStringList waiting = messages(school);
    // All the folders that failed share one message; there is not one for each class or user.
    ASSERT_EQ(waiting.size(), 1);
    const QString message = waiting[0];
    EXPECT_TRUE(message.contains(QStringLiteral("FoldersNotMade"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("/fdinfo/teachers"))) << message.toStdString();
    EXPECT_EQ(school.reg().classes().size(), 2u);
    // Read from disk again, because the register in memory alone would not show that the file was
    // written.
    EXPECT_EQ(SchoolRegister::read(IniFile::load(settings())).classes().size(), 2u);
}

TEST_F(SchoolTest, AHeldLockRefusesTheChangeWithAMessage)
{
    School school(settings(), root());
    ASSERT_TRUE(school.create_first_school({}).ok());
    // The name must be that of the lock the school itself takes, the settings path with .lock
    // added. It is taken only after the first school is made, which needs to write the settings.
    QLockFile other(settings() + QStringLiteral(".lock"));
    ASSERT_TRUE(other.lock());
    // The lock is never released during the call, so the whole wait is spent; a short one keeps
    // the test quick.
    school.set_lock_wait_ms(50);
    EXPECT_FALSE(school.add_class(QStringLiteral("late")));
    const QStringList waiting = messages(school);
    ASSERT_EQ(waiting.size(), 1);
    // Only the start is compared, as the text may go on after the key.
    EXPECT_TRUE(waiting[0].startsWith(QStringLiteral("RegisterBusy")));
}

} // namespace
} // namespace tessary
