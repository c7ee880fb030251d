// Models in the folders of the data tree: which names may become files, what
// the dialogs list, who may delete, and that nothing outside the owner's
// folder is touched.

#include "documents/model_places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Creates the parent folder first, because opening a QFile for writing does not make folders. The
// file closes when the QFile goes out of scope, so the bytes are on disk before the caller looks.
// A failed ASSERT_TRUE leaves only this helper, not the test that called it; the test goes on with
// the failure recorded.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

TEST(ModelNames, HarmlessNamesPassAndEveryOtherIsRefusedWithItsReason)
{
    struct Case {
        QString name;
        ModelNameProblem problem;
    };
    // Where two rules could apply, the row fixes which one wins: "..\other" starts with dots but
    // is reported as Separator. Reserved names are matched whole and in either letter case, so
    // "MA" and "ma" are refused while "MAP" passes, and "LPT1.x" shows that an extension does not
    // rescue a device name. The last row is 130 letters of two UTF-8 bytes each, 260 bytes, as
    // long on disk as the 260 plain letters above it.
    const Case cases[] = {
        {QStringLiteral("Falling stone"), ModelNameProblem::None},
        {QStringLiteral("Φυσική 2"), ModelNameProblem::None},
        {QStringLiteral("v1.2"), ModelNameProblem::None},
        {QStringLiteral("MAP"), ModelNameProblem::None},
        {QString(), ModelNameProblem::Empty},
        {QStringLiteral("   "), ModelNameProblem::Empty},
        {QStringLiteral("a/b"), ModelNameProblem::Separator},
        {QStringLiteral("..\\other"), ModelNameProblem::Separator},
        {QStringLiteral("tab\there"), ModelNameProblem::Separator},
        {QStringLiteral(".."), ModelNameProblem::Dots},
        {QStringLiteral("."), ModelNameProblem::Dots},
        {QStringLiteral(".hidden"), ModelNameProblem::Dots},
        {QStringLiteral("MA"), ModelNameProblem::Reserved},
        {QStringLiteral("ma"), ModelNameProblem::Reserved},
        {QStringLiteral("con"), ModelNameProblem::Reserved},
        {QStringLiteral("LPT1.x"), ModelNameProblem::Reserved},
        {QString(260, QLatin1Char('a')), ModelNameProblem::TooLong},
        // Few characters but more bytes than a file name may take.
        {QString(130, QChar(0x03A6)), ModelNameProblem::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(check_model_name(c.name), c.problem);
        // Holds the key function to the same table: a refused name must have a message key, and an
        // accepted one must have none.
        EXPECT_EQ(model_name_problem_key(c.problem).isEmpty(), c.problem == ModelNameProblem::None);
    }
}

TEST(ModelNames, PathsStayInsideTheSubjectOfTheOwner)
{
    QTemporaryDir temp;
    const QString owner = temp.filePath(QStringLiteral("pupils/anna"));
    const Expected<ModelPaths> ok = model_paths_in(owner, QStringLiteral("Physics"), QStringLiteral("Lamp"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->model(), owner + QStringLiteral("/Physics/Lamp.mdl"));

    // Each row spoils one part of a good request. Joined without a check, the second title would
    // lead from pupils/anna/Physics up two folders to pupils/teachers/teacher/Physics/x, outside
    // the owner's folder.
    for (const auto& [subject, title] : std::initializer_list<std::pair<QString, QString>>{
             {QStringLiteral(".."), QStringLiteral("x")},
             {QStringLiteral("Physics"), QStringLiteral("../../teachers/teacher/Physics/x")},
             {QStringLiteral("Physics"), QStringLiteral("MA")},
         }) {
        const Expected<ModelPaths> refused = model_paths_in(owner, subject, title);
        EXPECT_FALSE(refused) << title.toStdString();
    }
    // With no owner a plain join would give /Physics/Lamp.mdl, a path from the root, so an empty
    // owner has to be refused.
    EXPECT_FALSE(model_paths_in(QString(), QStringLiteral("Physics"), QStringLiteral("Lamp")));
}

TEST(ModelListing, TitlesAreSortedWithoutTheirExtensionInAnyLetterCase)
{
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("Physics"));
    for (const char* name : {"b.mdl", "A.MDL", "c.mdl", "notes.txt", "MA.txt", "bhisxml.xml"})
        touch(QDir(folder).filePath(QString::fromLatin1(name)));
    // A folder whose name ends in .mdl passes a test on the name alone; the listing must also
    // check that the entry is a file.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("folder.mdl")));
    EXPECT_EQ(model_titles(folder), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    // The path comes back with the spelling found on disk. Adding ".mdl" to the title would miss
    // A.MDL on a file system that tells letter cases apart.
    EXPECT_EQ(model_file_in(folder, QStringLiteral("A")), QDir(folder).filePath(QStringLiteral("A.MDL")));
    EXPECT_TRUE(model_titles(temp.filePath(QStringLiteral("gone"))).isEmpty());

    const Expected<ModelPaths> existing = model_paths_in(temp.path(), QStringLiteral("Physics"), QStringLiteral("A"));
    ASSERT_TRUE(existing);
    // The only file with this title is A.MDL, while the paths are built with a small .mdl, so the
    // check must ignore the case of the extension.
    EXPECT_TRUE(model_exists(*existing)) << "saving over it must ask first";
    const Expected<ModelPaths> fresh = model_paths_in(temp.path(), QStringLiteral("Physics"), QStringLiteral("new"));
    EXPECT_FALSE(model_exists(*fresh));
}

TEST(ModelDelete, OnlyOwnersAndTeachersDeleteAndAModelMustBeChosen)
{
    const QString own = QStringLiteral("/data/pupils/anna/");
    const QString other = QStringLiteral("/data/pupils/bill/");
    const QString class_folder = QStringLiteral("/data/pupils/");
    struct Case {
        QString owner;
        bool teacher;
        QString title;
        DeleteVerdict verdict;
    };
    // The rows fix the order of the checks. For a pupil ownership comes first, so another pupil's
    // folder gives NotOwner even with no title chosen. A teacher passes that check but still needs
    // a title. A missing slash at the end of the owner's path makes no difference, and
    // /data/pupils/ does not count as the pupil's own merely because it is the start of the
    // pupil's path.
    const Case cases[] = {
        {own, false, QStringLiteral("Lamp"), DeleteVerdict::Ask},
        {QStringLiteral("/data/pupils/anna"), false, QStringLiteral("Lamp"), DeleteVerdict::Ask},
        {own, false, QString(), DeleteVerdict::NoModel},
        {other, false, QStringLiteral("Lamp"), DeleteVerdict::NotOwner},
        {other, false, QString(), DeleteVerdict::NotOwner},
        {class_folder, false, QStringLiteral("Lamp"), DeleteVerdict::NotOwner},
        {other, true, QStringLiteral("Lamp"), DeleteVerdict::Ask},
        {other, true, QString(), DeleteVerdict::NoModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner.toStdString() + " " + c.title.toStdString());
        // The request lists the user's own folder first, then the teacher flag, then the folder
        // being shown and the chosen title.
        EXPECT_EQ(judge_delete({own, c.teacher, c.owner, c.title}), c.verdict);
    }
    EXPECT_EQ(delete_verdict_key(DeleteVerdict::NotOwner), QStringLiteral("Msg94"));
    EXPECT_EQ(delete_verdict_key(DeleteVerdict::NoModel), QStringLiteral("Msg50"));
    EXPECT_EQ(delete_verdict_key(DeleteVerdict::Ask), QStringLiteral("Msg51"));
}

TEST(ModelDelete, RemovesTheModelWithItsCompanionsAndNothingElse)
{
    QTemporaryDir temp;
    const QString owner = temp.filePath(QStringLiteral("anna"));
    const QString folder = owner + QStringLiteral("/Physics/");
    // The history twin joins "hisxml" to the title without a dot, so swapping the extension of
    // Lamp.mdl would not find it.
    const QStringList companions{QStringLiteral("Lamp.mdl"), QStringLiteral("Lamp.his"), QStringLiteral("Lamp.txt"),
        QStringLiteral("Lamphisxml.xml"), QStringLiteral("Lamp.xml")};
    for (const QString& name : companions)
        touch(folder + name);
    touch(folder + QStringLiteral("MA.txt"));
    // Shares its first letters with the deleted title. Deleting by a pattern such as Lamp* would
    // take it too.
    touch(folder + QStringLiteral("Lamp2.mdl"));
    const QString outside = temp.filePath(QStringLiteral("x.mdl"));
    touch(outside);

    // Both refused requests aim at the file made just above: from anna/Physics, "../../x" leads up
    // to x.mdl beside anna, and subject ".." with title "x" leads to the same place. A missing
    // check would therefore show as a lost file.
    EXPECT_FALSE(delete_model_in(owner, QStringLiteral("Physics"), QStringLiteral("../../x")));
    EXPECT_FALSE(delete_model_in(owner, QStringLiteral(".."), QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo::exists(outside));

    ASSERT_TRUE(delete_model_in(owner, QStringLiteral("Physics"), QStringLiteral("Lamp")));
    for (const QString& name : companions)
        EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("MA.txt")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Lamp2.mdl")));

    // Another machine removed the subject while the dialog was open.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A model that has already gone is reported as NotFound rather than as success, so the caller
    // can tell the two apart.
    const Status gone = delete_model_in(owner, QStringLiteral("Physics"), QStringLiteral("Lamp2"));
    EXPECT_EQ(gone.code(), ErrorCode::NotFound);
}

} // namespace
} // namespace tessary
