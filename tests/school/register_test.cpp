// The register as the settings file holds it, and the edits of the
// management dialogs on it.

#include "platform/ini_file.h"
#include "platform/language.h"
#include "platform/log.h"
#include "school/school_names.h"
#include "school/school_register.h"

#include "test_paths.h"
#include <gtest/gtest.h>

#include <functional>

namespace tessary {
namespace {

// Checks three things against small settings files built from text in memory: the rules for names,
// how SchoolRegister::read turns the sections into classes, users and subjects, and how the edit
// functions change the file. Each edit takes the IniFile by reference and returns a Verdict; a
// fresh read or a look at single keys then shows what it did. The tests share no fixture and each
// starts from its own text. The state they do share is the current language: one test sets it and
// puts it back to null, and with none set the messages are bare keys.
IniFile ini_of(const char* text)
{
    return IniFile::from_bytes(QByteArray(text));
}

// Keeps the order in which section_entries gives the entries, so comparing the list checks the
// place of each key as well as its number and value.
QStringList subject_keys(const IniFile& ini)
{
    QStringList out;
    for (const auto& [key, value] : ini.section_entries(QStringLiteral("SUBJECTS")))
        out << key + QLatin1Char('=') + value;
    return out;
}

TEST(SchoolNames, RulesForClassUserAndSubjectNames)
{
    // The length limit counts letters, not bytes. These nineteen Greek letters take 38 bytes in
    // UTF-8 and still pass, while the same name with one more letter is too long.
    const QString greek19 = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤ");
    ASSERT_EQ(name_length(greek19), 19);
    ASSERT_GT(greek19.toUtf8().size(), 19);
    // Some rows settle which problem wins. Three blanks are Empty and not Blanks; "../x" is a
    // BadCharacter because of its slash, while ".." alone is Reserved. Reserved words match in any
    // case, as "Passwords" shows, and "USER_CLASSES_X" shows that more than the exact section and
    // count names is kept back.
    const struct {
        QString name;
        NameProblem problem;
    } cases[] = {
        {QStringLiteral("maria"), NameProblem::None},
        {greek19, NameProblem::None},
        {greek19 + QStringLiteral("Υ"), NameProblem::TooLong},
        {QString(), NameProblem::Empty},
        {QStringLiteral("   "), NameProblem::Empty},
        {QStringLiteral(" maria"), NameProblem::Blanks},
        {QStringLiteral("maria "), NameProblem::Blanks},
        {QStringLiteral("a/b"), NameProblem::BadCharacter},
        {QStringLiteral("a\\b"), NameProblem::BadCharacter},
        {QStringLiteral("../x"), NameProblem::BadCharacter},
        {QStringLiteral("a\tb"), NameProblem::BadCharacter},
        {QStringLiteral("a\nb"), NameProblem::BadCharacter},
        {QStringLiteral("a=b"), NameProblem::BadCharacter},
        {QStringLiteral("[x]"), NameProblem::BadCharacter},
        {QStringLiteral(".."), NameProblem::Reserved},
        {QStringLiteral("."), NameProblem::Reserved},
        {QStringLiteral("datapath"), NameProblem::Reserved},
        {QStringLiteral("Passwords"), NameProblem::Reserved},
        {QStringLiteral("USER_CLASSES_X"), NameProblem::Reserved},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_name(c.name), c.problem) << c.name.toStdString();
}

TEST(SchoolRegister, ReadsClassesUsersAndSubjectsInOrder)
{
    // Classes and users are the keys of their sections, with empty values, while subjects are the
    // values of sub0, sub1 and so on. The user u1 stands in both classes on purpose.
    const IniFile ini = ini_of("[USER_CLASSES]\nUSER_CLASSES_NUM=2\na=\nb=\n[a]\nu1=\n[b]\nu1=\nu2=\n"
                               "[SUBJECTS]\nSUBJECTS_NUM=2\nsub0=IncomingFiles\nsub1=Physics\n");
    const SchoolRegister reg = SchoolRegister::read(ini);
    ASSERT_EQ(reg.classes().size(), 2u);
    EXPECT_TRUE(reg.has_register());
    // A name in two classes belongs to the first.
    EXPECT_EQ(reg.class_of(QStringLiteral("u1")), 0);
    // Users are found without regard to case: U2 finds u2, which stands only in b, the class with
    // index 1.
    EXPECT_EQ(reg.class_of(QStringLiteral("U2")), 1);
    // The place found carries the name as the file spells it, not as the caller typed it.
    EXPECT_EQ(reg.find_user(QStringLiteral("U2"))->user, QStringLiteral("u2"));
    EXPECT_EQ(reg.class_of(QStringLiteral("nobody")), -1);
    EXPECT_EQ(reg.subjects(), (QStringList{QStringLiteral("IncomingFiles"), QStringLiteral("Physics")}));
    // The second u1 is passed over quietly; a user repeated in a later class is not listed as a
    // problem.
    EXPECT_TRUE(reg.problems().isEmpty());
}

TEST(SchoolRegister, MissingCountIsAnEmptyRegister)
{
    // The class a and its section are both there, but USER_CLASSES_NUM is not. The count decides
    // whether the file holds a register, so neither is read.
    const SchoolRegister reg = SchoolRegister::read(ini_of("[USER_CLASSES]\na=\n[a]\nu=\n"));
    EXPECT_FALSE(reg.has_register());
    EXPECT_TRUE(reg.classes().empty());
    EXPECT_TRUE(reg.subjects().isEmpty());
}

TEST(SchoolRegister, HandEditedFileIsCutToTheLimitsWithProblemsListed)
{
    // The summed-up messages are compared as English sentences further down, so this test needs a
    // language where the others do without.
    auto english = std::make_shared<Language>(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang"), nullptr);
    english->set_language(QStringLiteral("english.txt"));
    set_current_language(english);
    QByteArray text = "[USER_CLASSES]\nUSER_CLASSES_NUM=50\n";
    for (int i = 0; i < 50; ++i)
        text += "c" + QByteArray::number(i) + "=\n";
    // These names follow the fifty good ones: C1 repeats c1 in another case, ../up has a slash and
    // DATAPATH is reserved. Each must be named among the problems although the limit was passed
    // long before them.
    text += "C1=\n../up=\nDATAPATH=\n[c0]\n";
    for (int i = 0; i < 1000; ++i)
        text += "u" + QByteArray::number(i) + "=\n";
    // The count claims a million subjects where four are written. Of these, a/b has a bad
    // character and A repeats a in another case, so a and c remain, in file order.
    text += "[SUBJECTS]\nSUBJECTS_NUM=1000000\nsub0=a\nsub1=a/b\nsub2=A\nsub3=c\n";
    const SchoolRegister reg = SchoolRegister::read(IniFile::from_bytes(text));
    ASSERT_EQ(reg.classes().size(), static_cast<size_t>(max_classes));
    EXPECT_EQ(reg.classes()[0].users.size(), max_users_per_class);
    EXPECT_EQ(reg.subjects(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    const QString problems = reg.problems().join(QLatin1Char('\n'));
    for (const char* named : {"c10", "C1", "../up", "DATAPATH", "u20", "a/b"})
        EXPECT_TRUE(problems.contains(QLatin1String(named))) << named << " in " << problems.toStdString();
    // Hundreds of names beyond the limits are summed up, not listed one a
    // line; the whole list is in the log.
    EXPECT_LE(reg.problems().size(), 8) << problems.toStdString();
    // Fifty good classes less the ten kept make 40. C1, ../up and DATAPATH are not part of that
    // sum, as they fail for reasons of their own. Five names are given before the ellipsis.
    EXPECT_TRUE(problems.contains(
        QStringLiteral("40 classes beyond the first 10 were left out; the first are: c10, c11, c12, c13, c14, …")))
        << problems.toStdString();
    // c0 lists u0 to u999; the first 20 stay, so 980 are left out, beginning with u20.
    EXPECT_TRUE(problems.contains(QStringLiteral(
        "980 users beyond the first 20 of their class were left out; the first are: u20, u21, u22, u23, u24, …")))
        << problems.toStdString();
    EXPECT_FALSE(problems.contains(QStringLiteral("c49")));
    QString log;
    // The lines are joined so that a name is found whichever line of the log holds it.
    for (int age = 0; age < log_ring().count(); ++age)
        log += log_ring().line_from_oldest(age).text + QLatin1Char('\n');
    // c49 and u999 are the last names left out, so finding them shows that the log's list runs to
    // its end and is not shortened like the message.
    for (const char* named : {"c10", "c49", "u20", "u999"})
        EXPECT_TRUE(log.contains(QLatin1String(named))) << named;
    // Tests that run later in this process may compare bare keys, such as ClassBeyondLimit, in
    // place of which English sentences would appear.
    set_current_language(nullptr);
}

TEST(SchoolRegister, AFewNamesBeyondTheLimitsAreListedOneALine)
{
    QByteArray text = "[USER_CLASSES]\nUSER_CLASSES_NUM=12\n";
    for (int i = 0; i < 12; ++i)
        text += "c" + QByteArray::number(i) + "=\n";
    const SchoolRegister reg = SchoolRegister::read(IniFile::from_bytes(text));
    // Twelve classes are two more than the limit of ten, few enough for a line each. With no
    // language set, a line is the message key followed by the name.
    EXPECT_EQ(
        reg.problems(), (QStringList{QStringLiteral("ClassBeyondLimit c10"), QStringLiteral("ClassBeyondLimit c11")}));
}

// A subject and a user of one name would share the folder <class>/<name>:
// a hand-edited file keeps the user and leaves the subject out.
TEST(SchoolRegister, HandEditedSubjectNamedLikeAUserIsLeftOut)
{
    // Maria and maria differ only in case and still clash. The subjects on either side of the one
    // left out keep their order.
    const SchoolRegister reg
        = SchoolRegister::read(ini_of("[USER_CLASSES]\nUSER_CLASSES_NUM=1\npupils=\n[pupils]\nmaria=\n"
                                      "[SUBJECTS]\nSUBJECTS_NUM=3\nsub0=IncomingFiles\nsub1=Maria\nsub2=Physics\n"));
    EXPECT_EQ(reg.subjects(), (QStringList{QStringLiteral("IncomingFiles"), QStringLiteral("Physics")}));
    ASSERT_TRUE(reg.find_user(QStringLiteral("maria")).has_value());
    // Exactly one problem is expected, and it names the subject as the file spells it.
    ASSERT_EQ(reg.problems().size(), 1);
    EXPECT_TRUE(reg.problems()[0].contains(QLatin1String("Maria"))) << reg.problems()[0].toStdString();
}

TEST(SchoolEdits, RefusalsCarryTheirMessageKeys)
{
    // The class is listed as teachers but its section is written [Teachers]. The refusal of
    // TEACHER as a new pupil depends on that section being found in spite of the difference.
    const char* base
        = "[USER_CLASSES]\nUSER_CLASSES_NUM=2\nteachers=\npupils=\n[Teachers]\nteacher=\n[pupils]\npupil=\n"
          "[SUBJECTS]\nSUBJECTS_NUM=2\nsub0=IncomingFiles\nsub1=Physics\n";
    // The edits take different arguments, so each row wraps its call in a function of the file
    // alone. Refused comes with a message key; Ignored has an empty one, as when a class to be
    // added exists already or the class for a new user does not.
    const struct {
        const char* what;
        std::function<Verdict(IniFile&)> edit;
        Verdict::Kind kind;
        const char* key;
    } cases[] = {
        {"add class, empty", [](IniFile& i) { return add_class(i, QString()); }, Verdict::Kind::Refused, "Msg26"},
        {"add class, exists in other case", [](IniFile& i) { return add_class(i, QStringLiteral("PUPILS")); },
            Verdict::Kind::Ignored, ""},
        {"add class, hostile", [](IniFile& i) { return add_class(i, QStringLiteral("../etc")); },
            Verdict::Kind::Refused, "NameBadCharacter"},
        {"add class, section name", [](IniFile& i) { return add_class(i, QStringLiteral("Subjects")); },
            Verdict::Kind::Refused, "NameReserved"},
        {"delete teachers", [](IniFile& i) { return delete_class(i, QStringLiteral("teachers"), {}); },
            Verdict::Kind::Refused, "Msg57"},
        {"delete own class",
            [](IniFile& i) { return delete_class(i, QStringLiteral("pupils"), QStringLiteral("pupils")); },
            Verdict::Kind::Refused, "OwnClass"},
        {"add user, empty", [](IniFile& i) { return add_user(i, QStringLiteral("pupils"), QString()); },
            Verdict::Kind::Refused, "Msg27"},
        {"add user, exists in another class",
            [](IniFile& i) { return add_user(i, QStringLiteral("pupils"), QStringLiteral("TEACHER")); },
            Verdict::Kind::Refused, "Msg28"},
        {"add user, no class", [](IniFile& i) { return add_user(i, QStringLiteral("nope"), QStringLiteral("x")); },
            Verdict::Kind::Ignored, ""},
        {"add teacher, exists", [](IniFile& i) { return add_teacher(i, QStringLiteral("pupil")); },
            Verdict::Kind::Refused, "NameInClass"},
        {"delete yourself",
            [](IniFile& i) {
                // The last argument is the user who is logged in, and it matches pupil in spite of
                // the capital. The key expected here is the English sentence itself, not a short
                // name like Msg57.
                return delete_user(i, QStringLiteral("pupils"), QStringLiteral("pupil"), QStringLiteral("Pupil"));
            },
            Verdict::Kind::Refused, "You can not delete yourself!"},
        {"add subject, empty", [](IniFile& i) { return add_subject(i, QString()); }, Verdict::Kind::Refused, "Msg60"},
        {"add subject, exists", [](IniFile& i) { return add_subject(i, QStringLiteral("physics")); },
            Verdict::Kind::Refused, "Msg54"},
        {"add user, named like a subject",
            [](IniFile& i) { return add_user(i, QStringLiteral("pupils"), QStringLiteral("physics")); },
            Verdict::Kind::Refused, "UserLikeSubject"},
        {"add teacher, named like a subject", [](IniFile& i) { return add_teacher(i, QStringLiteral("PHYSICS")); },
            Verdict::Kind::Refused, "UserLikeSubject"},
        {"add subject, named like a user", [](IniFile& i) { return add_subject(i, QStringLiteral("Pupil")); },
            Verdict::Kind::Refused, "SubjectLikeUser"},
        {"delete open subject",
            [](IniFile& i) { return delete_subject(i, QStringLiteral("Physics"), QStringLiteral("physics")); },
            Verdict::Kind::Refused, "Msg96"},
        {"delete incoming files", [](IniFile& i) { return delete_subject(i, QStringLiteral("IncomingFiles"), {}); },
            Verdict::Kind::Refused, "IncomingKept"},
    };
    for (const auto& c : cases) {
        // A new file for each row keeps a change made by one edit from reaching the next.
        IniFile ini = ini_of(base);
        // The whole text is compared byte for byte, so even a moved line or a changed count would
        // show. This holds for ignored edits as well as refused ones.
        const QByteArray before = ini.to_bytes();
        const Verdict verdict = c.edit(ini);
        EXPECT_EQ(verdict.kind, c.kind) << c.what;
        EXPECT_EQ(verdict.key, QString::fromUtf8(c.key)) << c.what;
        EXPECT_EQ(ini.to_bytes(), before) << c.what << ": a refused edit changed the file";
    }
}

TEST(SchoolEdits, LimitsAreRefusedNotCut)
{
    IniFile ini = ini_of("[USER_CLASSES]\nUSER_CLASSES_NUM=1\nteachers=\n");
    // One class is there already, so the loop starts at 1: with a limit of ten it adds c1 to c9
    // and fills the register exactly.
    for (int i = 1; i < max_classes; ++i)
        ASSERT_TRUE(add_class(ini, QStringLiteral("c%1").arg(i)).is_accepted());
    EXPECT_EQ(add_class(ini, QStringLiteral("one too many")).key, QStringLiteral("TooManyClasses"));
    // u0 to u19 fill c1 to its limit of twenty; the next user must be turned away rather than
    // added and cut at the next read.
    for (int i = 0; i < max_users_per_class; ++i)
        ASSERT_TRUE(add_user(ini, QStringLiteral("c1"), QStringLiteral("u%1").arg(i)).is_accepted());
    EXPECT_EQ(add_user(ini, QStringLiteral("c1"), QStringLiteral("late")).key, QStringLiteral("TooManyUsers"));
    const SchoolRegister reg = SchoolRegister::read(ini);
    EXPECT_EQ(reg.classes().size(), static_cast<size_t>(max_classes));
    // The stored count has to stop at the limit too, as the refused class must not be counted.
    EXPECT_EQ(ini.read_int(QStringLiteral("USER_CLASSES"), QStringLiteral("USER_CLASSES_NUM"), -1), max_classes);
    EXPECT_EQ(reg.class_of(QStringLiteral("late")), -1);
}

TEST(SchoolEdits, DeletingTheOnlyClassIsRefused)
{
    IniFile ini = ini_of("[USER_CLASSES]\nUSER_CLASSES_NUM=1\npupils=\n[pupils]\npupil=\n");
    // The class is not the teachers' and no own class is passed, so neither of those refusals
    // applies. What remains is that the register would be left without a class.
    EXPECT_EQ(delete_class(ini, QStringLiteral("pupils"), {}).kind, Verdict::Kind::Refused);
    EXPECT_EQ(SchoolRegister::read(ini).classes().size(), 1u);
}

TEST(SchoolEdits, DeletingAClassRemovesItsSectionAndPasswords)
{
    IniFile ini = ini_of("[USER_CLASSES]\nUSER_CLASSES_NUM=2\nteachers=\nb=\n[Teachers]\nt=\n[b]\nx=\n"
                         "[PASSWORDS]\nt=hash-t\nx=hash-x\n");
    // B finds the class b. The caller's own class is teachers, so the rule against deleting one's
    // own class does not apply.
    ASSERT_TRUE(delete_class(ini, QStringLiteral("B"), QStringLiteral("teachers")).is_accepted());
    const SchoolRegister reg = SchoolRegister::read(ini);
    ASSERT_EQ(reg.classes().size(), 1u);
    EXPECT_EQ(ini.read_int(QStringLiteral("USER_CLASSES"), QStringLiteral("USER_CLASSES_NUM"), -1), 1);
    EXPECT_TRUE(ini.section_entries(QStringLiteral("b")).empty());
    // Passwords are stored under the user name alone, so an entry left behind would pass to a
    // later user named x. The entry of t, whose class stays, must survive.
    EXPECT_FALSE(ini.value(QStringLiteral("PASSWORDS"), QStringLiteral("x")).has_value());
    EXPECT_TRUE(ini.value(QStringLiteral("PASSWORDS"), QStringLiteral("t")).has_value());
}

TEST(SchoolEdits, DeletingTheSecondOfFourSubjectsRenumbers)
{
    IniFile ini = ini_of("[SUBJECTS]\nSUBJECTS_NUM=4\nsub0=IncomingFiles\nsub1=Two\nsub2=Three\nsub3=Four\n");
    ASSERT_TRUE(delete_subject(ini, QStringLiteral("Two"), {}).is_accepted());
    // Three moves from sub2 to sub1 and Four from sub3 to sub2, while the count drops from 4 to 3.
    // The whole section is compared, so a leftover sub3 would fail the test.
    EXPECT_EQ(subject_keys(ini),
        (QStringList{QStringLiteral("SUBJECTS_NUM=3"), QStringLiteral("sub0=IncomingFiles"),
            QStringLiteral("sub1=Three"), QStringLiteral("sub2=Four")}));
}

TEST(SchoolEdits, AddedSubjectGetsTheNextNumber)
{
    IniFile ini = ini_of("[SUBJECTS]\nSUBJECTS_NUM=1\nsub0=IncomingFiles\n");
    ASSERT_TRUE(add_subject(ini, QStringLiteral("Ecology")).is_accepted());
    EXPECT_EQ(SchoolRegister::read(ini).subjects(),
        (QStringList{QStringLiteral("IncomingFiles"), QStringLiteral("Ecology")}));
    // The new subject and the raised count belong together: one subject was there, so the count
    // must now be 2.
    EXPECT_EQ(ini.read_int(QStringLiteral("SUBJECTS"), QStringLiteral("SUBJECTS_NUM"), -1), 2);
}

TEST(SchoolEdits, AddTeacherMakesTheTeachersClassWhenMissing)
{
    IniFile ini = ini_of("[USER_CLASSES]\nUSER_CLASSES_NUM=1\npupils=\n");
    ASSERT_TRUE(add_teacher(ini, QStringLiteral("Ελένη")).is_accepted());
    const SchoolRegister reg = SchoolRegister::read(ini);
    // The teacher was added with a capital letter and is looked up without it, so ignoring case
    // has to work for Greek as well as for Latin letters.
    const auto place = reg.find_user(QStringLiteral("ελένη"));
    ASSERT_TRUE(place.has_value());
    // The file had only the class pupils, so the class found here was made by add_teacher itself.
    EXPECT_TRUE(is_teacher_class(place->class_name));
}

} // namespace
} // namespace tessary
