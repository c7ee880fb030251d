/*
 * Compares rule texts byte for byte, first in memory and then on disk. Hand-built RuleSheet values
 * go through build_rule_text, which gives back either a text or a refusal with a key. The file
 * tests pass such sheets to save_rule_file and compare what lands in a temporary folder with the
 * same text, or check that a refusal left the target alone. Line ends, brackets and spaces belong
 * to the expectations, so a change in the writer's layout shows up in several tests at once. The
 * final test looks at the folder that holds the private rule file.
 */
#include "logic/rule_file.h"

#include "platform/language.h"
#include "platform/notifier.h"
#include "platform/text_codec.h"
#include "rule_sheets.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using namespace testing;

// A refusal fails the test without stopping it, and its key goes into the failure message. Empty
// options select the teacher form, which has neither header nor facts.
QString teacher_text(const RuleSheet& sheet)
{
    const RuleTextResult result = build_rule_text(sheet, {});
    EXPECT_FALSE(result.refusal) << (result.refusal ? result.refusal->key.toStdString() : "");
    return result.text;
}

// The options are, in order, the student flag, the test counter that picks the header, and the
// reference text placed between the header and the student's own rule.
QString student_text(const RuleSheet& sheet, int counter, const QString& reference)
{
    const RuleTextResult result = build_rule_text(sheet, {true, counter, reference});
    EXPECT_FALSE(result.refusal);
    return result.text;
}

// A file that can't be opened and an empty file both give empty bytes, so a test that must tell
// them apart has to check existence as well.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST(RuleText, TeacherExampleIsSixLines)
{
    // The -1 stands in the place where an eventual attribute writes a probability. A condition
    // made of one slider is followed by a single blank line before "then".
    EXPECT_EQ(teacher_text(simple_rule(lamp(), room())).toStdString(),
        "\r\n"
        "teacher(1,((entity(1,'Lamp','state','on',-1)))\r\n"
        "\r\n"
        " then \r\n"
        "((entity(2,'Room','light','lit',-1)))).\r\n"
        "\r\n");
}

TEST(RuleText, AndTermAddsItsOwnLineEnd)
{
    // An operator term ends with a CR LF of its own, inside the text of the condition. That is why
    // two blank lines come before "then" here, against one for a plain slider.
    EXPECT_EQ(teacher_text(and_rule(lamp(), switch_up(), room())).toStdString(),
        "\r\n"
        "teacher(1,(((entity(1,'Lamp','state','on',-1)))and((entity(3,'Switch','position','up',-1))))\r\n"
        "\r\n"
        "\r\n"
        " then \r\n"
        "((entity(2,'Room','light','lit',-1)))).\r\n"
        "\r\n");
}

TEST(RuleText, NotTermAndElsePart)
{
    RuleSheet sheet;
    // Sliders 1 and 2 are the same Room at different positions, so the "then" and "else" parts
    // differ only in 'lit' and 'dark'.
    sheet.sliders = {lamp(0), room(1), room(0)};
    // ELSE is listed first and IF last on purpose: the text is ordered by keyword, not by place in
    // this list. The places still matter for members, since result(1) means the relation at index
    // 1, the "not".
    sheet.relations = {
        relation("ELSE", {RuleMember::slider(2)}),
        relation("not", {RuleMember::slider(0)}),
        relation("THEN", {RuleMember::slider(1)}),
        relation("IF", {RuleMember::result(1)}),
    };
    EXPECT_EQ(teacher_text(sheet).toStdString(),
        "\r\n"
        "teacher(1,(not((entity(1,'Lamp','state','off',-1))))\r\n"
        "\r\n"
        "\r\n"
        " then \r\n"
        "((entity(2,'Room','light','lit',-1)))\r\n"
        " else \r\n"
        "((entity(2,'Room','light','dark',-1)))).\r\n"
        "\r\n");
}

TEST(RuleText, NestedTermsAndTermsUsedTwice)
{
    // IF ((lamp or switch) and not lamp) THEN (lamp or switch): the shared
    // "or" is written complete at both places.
    RuleSheet sheet;
    sheet.sliders = {lamp(), switch_up(), room()};
    // Reordering this list would change the rule, because result(n) is an index into it. IF takes
    // 1 (and), which takes 2 (or) and 3 (not), and THEN takes 2 again. Using a relation twice is
    // allowed; only a relation that reaches itself counts as a cycle.
    sheet.relations = {
        relation("IF", {RuleMember::result(1)}),
        relation("and", {RuleMember::result(2), RuleMember::result(3)}),
        relation("or", {RuleMember::slider(0), RuleMember::slider(1)}),
        relation("not", {RuleMember::slider(0)}),
        relation("THEN", {RuleMember::result(2)}),
    };
    const QString lamp_on = "((entity(1,'Lamp','state','on',-1)))";
    const QString switch_term = "((entity(3,'Switch','position','up',-1)))";
    // The CR LF belongs to the "or" term and is repeated wherever the term is used, even in the
    // middle of the "and" below.
    const QString either = "(" + lamp_on + "or" + switch_term + ")\r\n";
    EXPECT_EQ(teacher_text(sheet),
        "\r\nteacher(1,(" + either + "and(not" + lamp_on + ")\r\n)\r\n\r\n\r\n then \r\n" + either + ").\r\n\r\n");
}

TEST(RuleText, EventualAttributeWritesEveryValueWithItsProbability)
{
    RuleSlider dice = discrete(5, "Dice", "face", {"low", "middle", "high"}, 0);
    // An eventual attribute has no single chosen value, so the position no longer matters. The
    // values from 0 up to the maximum are written, joined by " and " within one pair of brackets.
    dice.eventual = true;
    dice.maximum = 2.7; // truncated: values 0, 1 and 2
    dice.probabilities = {0.0, 0.5, 1.0};
    const QString text = teacher_text(simple_rule(dice, room()));
    EXPECT_TRUE(text.contains("teacher(1,((entity(5,'Dice','face','low',0.0) and entity(5,'Dice','face','middle',0.5)"
                              " and entity(5,'Dice','face','high',1.0)))\r\n"))
        << text.toStdString();
}

TEST(RuleText, ProbabilityTexts)
{
    // Numbers keep five significant digits, so 0.123456 becomes 0.12346 and 0.999999 rounds up to
    // 1. A result without a decimal point gets ".0", before the exponent if there is one
    // (1.0e-05), because standard Prolog reads a bare 1 as an integer.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {1.0, "1.0"},
        {0.5, "0.5"},
        {1.0 / 3, "0.33333"},
        {2.0 / 3, "0.66667"},
        {0.25, "0.25"},
        {0.123456, "0.12346"},
        {0.1, "0.1"},
        {1e-5, "1.0e-05"},
        {2.5e-7, "2.5e-07"},
        {0.99999, "0.99999"},
        {0.999999, "1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probability_text(c.value).toStdString(), c.text) << c.value;
}

TEST(RuleText, NamesAreQuotedAsPrologAtoms)
{
    // In the C++ literals a backslash is already written twice. The attribute is really a\b, and
    // the rule text holds it with two backslashes, just as the quote in O'Brien is doubled.
    const RuleSheet sheet = simple_rule(discrete(7, "O'Brien", "a\\b", {"it's", "c:\\d"}, 1), room());
    const QString text = teacher_text(sheet);
    EXPECT_TRUE(text.contains("(entity(7,'O''Brien','a\\\\b','c:\\\\d',-1))")) << text.toStdString();

    // A name stays bare if it starts with a small ASCII letter and goes on with ASCII letters,
    // digits or underscores. A leading capital or underscore would make it a Prolog variable, so
    // such names are quoted. Accented and Greek letters are quoted too, and an empty name becomes
    // a pair of quotes.
    const struct {
        const char* name;
        const char* atom;
    } atoms[] = {
        {"lamp", "lamp"},
        {"lamp_2B", "lamp_2B"},
        {"Lamp", "'Lamp'"},
        {"_lamp", "'_lamp'"},
        {"2lamp", "'2lamp'"},
        {"red lamp", "'red lamp'"},
        {"o'x", "'o''x'"},
        {"a\\b", "'a\\\\b'"},
        {"λάμπα", "'λάμπα'"},
        {"lampé", "'lampé'"},
        {"", "''"},
    };
    for (const auto& a : atoms)
        EXPECT_EQ(prolog_atom(QString::fromUtf8(a.name)).toStdString(), a.atom) << a.name;
}

TEST(RuleText, StudentFileHeaderReferenceAndFacts)
{
    // The three sliders with serial 4 must leave no fact: one is eventual, one is not discrete and
    // one has no attribute. They are skipped, not refused, because no relation refers to them; a
    // non-discrete slider inside the rule would be refused.
    RuleSheet sheet = simple_rule(lamp(), room(0));
    RuleSlider eventual = discrete(4, "Dice", "face", {"a", "b"}, 1);
    eventual.eventual = true;
    eventual.probabilities = {0.5, 0.5};
    RuleSlider continuous = discrete(4, "Dice", "size", {"x"}, 0);
    continuous.discrete = false;
    RuleSlider empty = discrete(4, "Dice", "", {}, 0);
    empty.has_attribute = false;
    sheet.sliders.push_back(eventual);
    sheet.sliders.push_back(continuous);
    sheet.sliders.push_back(empty);
    sheet.sliders.push_back(discrete(6, "lamp", "state", {"off", "on"}, 0));
    sheet.sliders.push_back(discrete(8, "Λάμπα", "κατάσταση", {"σβηστή", "αναμμένη"}, 1));

    const QString reference = "\r\nteacher(1,x).\r\n";
    // The reference goes in unchanged after the header, then three line ends, then the rule with
    // its own leading one. Facts follow the order of the sliders. Their entity name is quoted only
    // where an atom needs it, so lamp stays bare beside 'Lamp', while the value 'off' is quoted
    // although it could stand bare.
    EXPECT_EQ(student_text(sheet, 1, reference).toStdString(),
        QString("start.\r\n"
                "\r\nteacher(1,x).\r\n"
                "\r\n\r\n\r\n"
                "\r\nstudent(1,((entity(1,'Lamp','state','on',-1)))\r\n"
                "\r\n then \r\n"
                "((entity(2,'Room','light','dark',-1)))).\r\n"
                "\r\n"
                "entity_description('Lamp','on',-1).\r\n"
                "entity_description('Room','dark',-1).\r\n"
                "entity_description(lamp,'off',-1).\r\n"
                "entity_description('Λάμπα','αναμμένη',-1).\r\n")
            .toStdString());
}

TEST(RuleText, HeaderFollowsTheTestCounter)
{
    const RuleSheet sheet = simple_rule(lamp(), room());
    // The header does not alternate: counter 2 gives "continue.", while 3 and 0 give "start." just
    // as 1 does.
    const struct {
        int counter;
        const char* header;
    } cases[] = {{1, "start.\r\n"}, {2, "continue.\r\n"}, {3, "start.\r\n"}, {0, "start.\r\n"}};
    for (const auto& c : cases)
        EXPECT_TRUE(student_text(sheet, c.counter, {}).startsWith(c.header)) << c.counter;
    EXPECT_FALSE(teacher_text(sheet).contains("start."));
}

TEST(RuleText, ReferenceTextIsKeptWholeAndEndedByALineFeed)
{
    // What gets added is a bare line feed, not CR LF, and only when non-empty text lacks one at
    // its end. Bare feeds inside the text are not turned into CR LF either, as the last case
    // shows.
    const struct {
        QByteArray bytes;
        const char* kept;
    } cases[] = {
        // A teacher's editor left the last line without its line feed.
        {"\r\nteacher(1,a).\r\n\r\n then \r\n(b)).", "\r\nteacher(1,a).\r\n\r\n then \r\n(b)).\n"},
        {"no line feed at all", "no line feed at all\n"},
        {"ends with a feed\n", "ends with a feed\n"},
        {"ends with CR LF\r\n", "ends with CR LF\r\n"},
        {"", ""},
        {"a\nb\nc", "a\nb\nc\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reference_text_for_student(c.bytes).toStdString(), c.kept) << c.bytes.toStdString();
}

TEST(RuleText, OldSingleByteReferenceIsConverted)
{
    // Qt offers this encoding only where its build has a codec for it, so the test stops here
    // instead of encoding with an invalid encoder.
    QStringEncoder encoder("windows-1253");
    ASSERT_TRUE(encoder.isValid());
    const QString greek = QString::fromUtf8("\r\nteacher(1,((entity(1,'Λάμπα','κατάσταση','αναμμένη',-1)))\r\n");
    const QByteArray old_bytes = encoder.encode(greek);
    // Were the two byte sequences equal, the checks below would pass without any conversion. The
    // second one makes sure that text already in UTF-8 is not converted again.
    ASSERT_NE(old_bytes, greek.toUtf8());
    EXPECT_EQ(reference_text_for_student(old_bytes), greek);
    EXPECT_EQ(reference_text_for_student(greek.toUtf8()), greek);
}

// One relation is made for each keyword, in the order given; key is the refusal expected for that
// set.
struct RefusalCase {
    const char* name;
    std::vector<const char*> keywords;
    const char* key;
};

TEST(RuleText, CountChecksRefuseInTheirOrder)
{
    // IF is counted first, then THEN, then ELSE. The cases named "beats" break two counts at once
    // and expect the key of the earlier one: IF, THEN, THEN, ELSE, ELSE gives Msg45, not Msg46.
    const RefusalCase cases[] = {
        {"nothing", {}, "Msg42"},
        {"no IF", {"THEN", "ELSE"}, "Msg42"},
        {"no IF beats two THEN", {"THEN", "THEN"}, "Msg42"},
        {"two IF", {"IF", "IF", "THEN"}, "Msg43"},
        {"two IF beats no THEN", {"IF", "IF"}, "Msg43"},
        {"no THEN", {"IF", "ELSE"}, "Msg44"},
        {"two THEN", {"IF", "THEN", "THEN"}, "Msg45"},
        {"two THEN beats two ELSE", {"IF", "THEN", "THEN", "ELSE", "ELSE"}, "Msg45"},
        {"two ELSE", {"IF", "THEN", "ELSE", "ELSE"}, "Msg46"},
    };
    for (const auto& c : cases) {
        RuleSheet sheet;
        sheet.sliders = {lamp()};
        // Every relation gets an attached member, so the counts are left as the reason to refuse.
        for (const char* keyword : c.keywords)
            sheet.relations.push_back(relation(keyword, {RuleMember::slider(0)}));
        const RuleTextResult result = build_rule_text(sheet, {});
        ASSERT_TRUE(result.refusal) << c.name;
        EXPECT_EQ(result.refusal->key.toStdString(), c.key) << c.name;
        EXPECT_TRUE(result.text.isEmpty()) << c.name;
    }
}

TEST(RuleText, BrokenChainsAreRefused)
{
    // Starts each case from a complete "and" rule and spoils one thing in it, so the refusal can
    // be traced to that change. Relation 0 is the IF, 1 the "and" and 2 the THEN.
    const auto with = [](auto change) {
        RuleSheet sheet = and_rule(lamp(), switch_up(), room());
        change(sheet);
        return sheet;
    };
    // Members that are missing, surplus, unattached or out of range share the key RuleUnattached.
    // So does an IF fed by relation 2, since a THEN gives no result to use as a condition. A
    // relation that contains itself has its own key and must be refused before it is written out,
    // as its text would never end.
    const struct {
        const char* name;
        RuleSheet sheet;
        const char* key;
    } cases[] = {
        {"IF without member", with([](RuleSheet& s) { s.relations[0].members.clear(); }), "RuleUnattached"},
        {"THEN member unattached", with([](RuleSheet& s) { s.relations[2].members[0] = {}; }), "RuleUnattached"},
        {"and with one member", with([](RuleSheet& s) { s.relations[1].members.pop_back(); }), "RuleUnattached"},
        {"and with three members", with([](RuleSheet& s) { s.relations[1].members.push_back(RuleMember::slider(0)); }),
            "RuleUnattached"},
        {"and member unattached", with([](RuleSheet& s) { s.relations[1].members[1] = {}; }), "RuleUnattached"},
        {"not with two members", with([](RuleSheet& s) { s.relations[1].keyword = "not"; }), "RuleUnattached"},
        {"slider index out of range", with([](RuleSheet& s) { s.relations[1].members[0].index = 9; }),
            "RuleUnattached"},
        {"relation index out of range", with([](RuleSheet& s) { s.relations[0].members[0].index = -3; }),
            "RuleUnattached"},
        {"result of an IF", with([](RuleSheet& s) { s.relations[0].members[0] = RuleMember::result(2); }),
            "RuleUnattached"},
        {"non-discrete attribute", with([](RuleSheet& s) { s.sliders[0].discrete = false; }), "RuleUnattached"},
        {"and of itself", with([](RuleSheet& s) { s.relations[1].members[1] = RuleMember::result(1); }), "RuleCycle"},
        {"position past the values", with([](RuleSheet& s) { s.sliders[2].position = 2; }), "RuleBadValue"},
        {"negative position", with([](RuleSheet& s) { s.sliders[0].position = -1; }), "RuleBadValue"},
        {"negative serial", with([](RuleSheet& s) { s.sliders[0].serial = -1; }), "RuleBadValue"},
        {"eventual maximum past the values", with([](RuleSheet& s) {
             // A maximum of 2 asks for the values 0, 1 and 2, but there are just two
             // probabilities.
             s.sliders[0].eventual = true;
             s.sliders[0].probabilities = {0.5, 0.5};
             s.sliders[0].maximum = 2;
         }),
            "RuleBadValue"},
        {"eventual without probabilities", with([](RuleSheet& s) {
             s.sliders[0].eventual = true;
             s.sliders[0].maximum = 1;
         }),
            "RuleBadValue"},
        {"eventual NaN probability", with([](RuleSheet& s) {
             // NaN compares false with every number, so a check written as "below 0 or above 1"
             // would let it through.
             s.sliders[0].eventual = true;
             s.sliders[0].probabilities = {0.5, std::nan("")};
         }),
            "RuleBadValue"},
        {"eventual negative maximum", with([](RuleSheet& s) {
             s.sliders[0].eventual = true;
             s.sliders[0].maximum = -1;
         }),
            "RuleBadValue"},
    };
    for (const auto& c : cases) {
        const RuleTextResult result = build_rule_text(c.sheet, {true, 1, {}});
        ASSERT_TRUE(result.refusal) << c.name;
        EXPECT_EQ(result.refusal->key.toStdString(), c.key) << c.name;
    }
}

TEST(RuleText, FactOfAnUnusedSliderOutOfRangeIsRefused)
{
    RuleSheet sheet = simple_rule(lamp(), room());
    // The only valid position for a single value is 0, so 4 is out of range. No relation uses the
    // Bell; the student form reaches it when it writes the facts.
    sheet.sliders.push_back(discrete(9, "Bell", "sound", {"quiet"}, 4));
    EXPECT_FALSE(build_rule_text(sheet, {}).refusal); // the teacher file has no facts
    const auto refusal = build_rule_text(sheet, {true, 1, {}}).refusal;
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->key, "RuleBadValue");
}

TEST(RuleText, OverlongRuleIsRefused)
{
    // The name alone has as many characters as the limit allows, so the words and brackets around
    // it push the text over.
    RuleSheet sheet = simple_rule(discrete(1, QString(max_rule_text_length, 'x'), "a", {"v"}, 0), room());
    const auto refusal = build_rule_text(sheet, {}).refusal;
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->key, "RuleTooLong");
}

// gtest builds the fixture anew for each test, so each starts in an empty folder that is deleted
// along with the fixture.
class RuleFileWrite : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingNotifier notifier;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(RuleFileWrite, WritesUtf8BytesOfTheText)
{
    const RuleSheet sheet = simple_rule(discrete(1, "Λάμπα", "κατάσταση", {"σβηστή", "αναμμένη"}, 1), room());
    ASSERT_TRUE(save_rule_file(sheet, path("MA.txt"), false, 0, {}).written());
    EXPECT_TRUE(notifier.messages.empty());
    // Comparing raw bytes also rules out a byte order mark and any change to the CR LF pairs on
    // the way to disk.
    EXPECT_EQ(read_bytes(path("MA.txt")), build_rule_text(sheet, {}).text.toUtf8());
}

TEST_F(RuleFileWrite, StudentFileEmbedsTheReferenceFile)
{
    const RuleSheet teacher = simple_rule(lamp(), room());
    ASSERT_TRUE(save_rule_file(teacher, path("MA.txt"), false, 0, {}).written());
    // The teacher file has to exist before this call, which reads it as the reference. Counter 2
    // brings the "continue." header.
    ASSERT_TRUE(save_rule_file(teacher, path("prolog.txt"), true, 2, path("MA.txt")).written());
    const QByteArray student = read_bytes(path("prolog.txt"));
    EXPECT_TRUE(student.startsWith("continue.\r\n" + read_bytes(path("MA.txt")) + "\r\n\r\n\r\n\r\nstudent(1,"))
        << student.toStdString();
}

TEST_F(RuleFileWrite, MissingReferenceLeavesTheTeacherPartEmptyAndIsNotCreated)
{
    ASSERT_TRUE(save_rule_file(simple_rule(lamp(), room()), path("prolog.txt"), true, 1, path("MA.txt")).written());
    // Five line ends in a row: one closes the header, three follow the empty reference and one
    // opens the student rule.
    EXPECT_TRUE(read_bytes(path("prolog.txt")).startsWith("start.\r\n\r\n\r\n\r\n\r\nstudent(1,"));
    EXPECT_FALSE(QFileInfo::exists(path("MA.txt")));
}

TEST_F(RuleFileWrite, RefusalShowsItsMessageAndKeepsTheOldFile)
{
    QFile old(path("MA.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old rule");
    // Closing flushes the old content to disk, so that the comparison at the end has something
    // real to find.
    old.close();

    RuleSheet sheet = simple_rule(lamp(), room());
    // The second IF brings the refusal Msg43. It has to come before the target is opened for
    // writing, or the old rule would already be cut off.
    sheet.relations.push_back(relation("IF", {RuleMember::slider(0)}));
    const RuleFileOutcome outcome = save_rule_file(sheet, path("MA.txt"), false, 0, {});
    EXPECT_FALSE(outcome.written());
    EXPECT_EQ(outcome.message, text("Msg43"));
    EXPECT_EQ(read_bytes(path("MA.txt")), "old rule");
}

TEST_F(RuleFileWrite, UnwritableFileIsReported)
{
    // An ordinary file stands where a folder is needed, so the target can't be opened whatever
    // rights the user has. A read-only folder would not stop an administrator.
    QFile blocker(path("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = path("not-a-folder/prolog.txt");
    const RuleFileOutcome outcome = save_rule_file(simple_rule(lamp(), room()), target, true, 1, {});
    EXPECT_FALSE(outcome.written());
    EXPECT_TRUE(outcome.message.startsWith(text("RuleNotWritten")));
    EXPECT_TRUE(outcome.message.contains(target));
}

TEST_F(RuleFileWrite, OverlongReferenceFileIsRefused)
{
    QFile reference(path("MA.txt"));
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    // One byte over the limit is enough. The rule itself is short, so the refusal comes from the
    // reference, and the student file must not be created.
    reference.write(QByteArray(max_rule_text_length + 1, 'x'));
    reference.close();
    const RuleFileOutcome outcome
        = save_rule_file(simple_rule(lamp(), room()), path("prolog.txt"), true, 1, path("MA.txt"));
    EXPECT_FALSE(outcome.written());
    EXPECT_TRUE(outcome.message.startsWith(text("RuleTooLong")));
    EXPECT_FALSE(QFileInfo::exists(path("prolog.txt")));
}

TEST(PrivateRuleFile, LivesInAFolderOnlyItsUserCanEnter)
{
    // Test mode has to be on before the path is asked for, so that the standard locations lead
    // away from the user's real data.
    QStandardPaths::setTestModeEnabled(true);
    const QString path = private_rule_file_path();
    const QFileInfo folder(QFileInfo(path).absolutePath());
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    // Only the group and other bits are masked out and compared with none; the owner's bits are
    // left open.
    EXPECT_EQ(folder.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::WriteOther | QFileDevice::ExeOther),
        QFileDevice::Permissions{});
}

} // namespace
} // namespace tessary
