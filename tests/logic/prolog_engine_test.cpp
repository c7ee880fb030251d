// The embedded engine with our reasoning program, end to end: rule files
// written by the writer, judged by the saved state the build made.
#include "logic/logic_test.h"
#include "logic/prolog_engine.h"
#include "logic/prolog_interface.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "rule_sheets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "test_paths.h"
#include <gtest/gtest.h>

namespace tessary {
namespace {

using namespace testing;

// At namespace level because the start-up tests at the end need it too and have no fixture.
const QString program_folder = QStringLiteral(TESSARY_PROGRAM_DIR);

// One engine serves the whole suite, so whatever a test changes in it, such as the language, is
// still there for the next test. SetUp restores what the tests rely on.
class PrologEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite's set-up runs again when the tests are repeated in one process; the engine of
        // the first round is then kept.
        if (engine)
            return;
        // Read before the engine starts, so a later comparison shows whether starting or judging
        // wrote to the file. If it cannot be opened the bytes stay empty, which the first test
        // checks for.
        QFile state(prolog_state_path(program_folder));
        if (state.open(QIODevice::ReadOnly))
            state_before_start = state.readAll();
        QString error;
        engine = PrologEngine::start(program_folder + "/tessary", prolog_state_path(program_folder), 2, &error);
        ASSERT_TRUE(engine) << error.toStdString();
    }

    void SetUp() override
    {
        ASSERT_TRUE(engine);
        // Back to English, the language of most expected answers, after tests that switch to
        // another one.
        engine->set_language(2);
        // Writes the teacher's rule as the reference before each test. A test that changes teacher
        // afterwards has to save it again.
        ASSERT_TRUE(save_rule_file(teacher, reference_path(), false, 0, {}).written());
    }

    QString reference_path() const { return dir.filePath("MA.txt"); }

    // Runs Test for `student` against the reference and returns the message.
    QString verdict(const RuleSheet& student)
    {
        // A new LogicTest for each call, so its counter starts afresh and earlier verdicts in the
        // same test have no influence.
        LogicTest test(*engine, dir.filePath("prolog.txt"));
        test.set_reference(reference_path(), "Light");
        const TestOutcome outcome = test.run(student);
        EXPECT_TRUE(outcome.judged());
        const QString shown = outcome.message;
        // The pupil never reads the engine's error; the words it said are
        // those of the same rule file judged again.
        EXPECT_FALSE(shown.contains("PlException")) << shown.toStdString();
        // LogicTest replaces the engine's words with this text, so a test that expects a certain
        // error needs the answer of a direct call.
        if (shown == text("ModelDialogs", "ReferenceUnreadable"))
            return engine->judge(test.rule_file()).text;
        return shown;
    }

    // Replaces the whole file, and {} leaves it empty. The file is closed on return, so the bytes
    // are on disk before the verdict is asked for.
    void write_reference(const QByteArray& bytes)
    {
        QFile file(reference_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Kept until the process ends; the suite has no teardown that stops it.
    static inline std::unique_ptr<PrologEngine> engine;
    static inline QByteArray state_before_start;
    QTemporaryDir dir;
    RecordingNotifier notifier;
    // IF Lamp state = on and Switch position = up THEN Room light = lit.
    RuleSheet teacher = and_rule(lamp(), switch_up(), room());
};

// The answer itself is ignored here; the call only makes the engine do its work before the file is
// read again.
TEST_F(PrologEngineTest, StartingAndJudgingLeaveTheSavedStateAsItWas)
{
    // A state that kept the goal which built it would write itself again.
    verdict(and_rule(lamp(), switch_up(), room()));
    QFile state(prolog_state_path(program_folder));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    // Without this, two empty reads would count as equal and the test would pass on a file that
    // was never read.
    EXPECT_FALSE(state_before_start.isEmpty());
    EXPECT_TRUE(state.readAll() == state_before_start);
}

// The serial numbers are 7, 4 and 9 here, so the rules can only be matched by the names of
// entities, attributes and values.
TEST_F(PrologEngineTest, EquivalentRuleInAnotherOrderIsJudgedEqual)
{
    // Other serial numbers, the members of "and" swapped.
    const QString answer = verdict(and_rule(switch_up(7), discrete(4, "Lamp", "state", {"off", "on"}, 1), room(1, 9)));
    EXPECT_TRUE(answer.startsWith("Well done! Your rule is equivalent")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("both rules conclude: Room (light) = lit")) << answer.toStdString();
}

TEST_F(PrologEngineTest, EquivalentConditionWrittenDifferently)
{
    // not (not lamp on or not switch up) is lamp on and switch up.
    RuleSheet student;
    student.sliders = {lamp(), switch_up(), room()};
    // result(n) points to the relation at index n and slider(n) to the slider at index n. IF takes
    // 1, a "not" over the "or" at 2, which joins 3 and 4, the negated lamp and the negated switch;
    // THEN takes slider 2, the room.
    student.relations = {
        relation("IF", {RuleMember::result(1)}),
        relation("not", {RuleMember::result(2)}),
        relation("or", {RuleMember::result(3), RuleMember::result(4)}),
        relation("not", {RuleMember::slider(0)}),
        relation("not", {RuleMember::slider(1)}),
        relation("THEN", {RuleMember::slider(2)}),
    };
    const QString answer = verdict(student);
    EXPECT_TRUE(answer.startsWith("Well done!")) << answer.toStdString();
}

TEST_F(PrologEngineTest, DifferentConclusionIsNamed)
{
    // room(0) picks the first value, "dark"; the condition is the teacher's own.
    const QString answer = verdict(and_rule(lamp(), switch_up(), room(0)));
    EXPECT_TRUE(answer.startsWith("Your rule differs")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("you conclude Room (light) = dark, the reference model concludes Room (light) = lit"))
        << answer.toStdString();
    // The conditions agree, so only the conclusion may be mentioned.
    EXPECT_FALSE(answer.contains("IF condition")) << answer.toStdString();
}

TEST_F(PrologEngineTest, DifferentConditionGivesACaseWhereTheyDisagree)
{
    // The student leaves the switch out. With the lamp on and the switch not up, the student's
    // condition holds and the reference's "and" fails, which is the case the answer must give.
    // "another value" stands for a value that neither rule names.
    const QString answer = verdict(simple_rule(lamp(), room()));
    EXPECT_TRUE(answer.contains("The IF condition is not equivalent: when Lamp (state) = on and "
                                "Switch (position) = another value, yours is true but the reference one is false"))
        << answer.toStdString();
}

TEST_F(PrologEngineTest, MissingElseAndCurrentValues)
{
    teacher.sliders.push_back(room(0));
    // The teacher's rule already has three sliders, 0 to 2, so the room added above is at index 3.
    teacher.relations.push_back(relation("ELSE", {RuleMember::slider(3)}));
    // The file saved by SetUp has no ELSE yet, so it must be written again.
    ASSERT_TRUE(save_rule_file(teacher, reference_path(), false, 0, {}).written());
    // The student's lamp is off: the student's rule names "off", and with
    // these values the reference rule takes its ELSE.
    const QString answer = verdict(and_rule(lamp(0), switch_up(), room()));
    EXPECT_TRUE(answer.contains("The ELSE part is missing: the reference model concludes Room (light) = dark."))
        << answer.toStdString();
    // The current values are the student's: lamp off, switch up. The student's condition asks for
    // exactly these, hence true and "lit".
    EXPECT_TRUE(answer.contains("With the current values your condition is true; your rule concludes: Room (light) = "
                                "lit, but the reference model concludes: Room (light) = dark."))
        << answer.toStdString();
}

TEST_F(PrologEngineTest, CurrentValuesWhereNeitherRuleConcludes)
{
    // IF not (Lamp state = off) THEN ...: the lamp is off, so the student's
    // rule reaches nothing; the reference rule names "on" and reaches nothing.
    RuleSheet student;
    student.sliders = {lamp(0), switch_up(), room()};
    // IF takes the "and" at 1, which joins the "not" at 2 with the switch, slider 1. The "not"
    // negates slider 0, the lamp being off.
    student.relations = {
        relation("IF", {RuleMember::result(1)}),
        relation("and", {RuleMember::result(2), RuleMember::slider(1)}),
        relation("not", {RuleMember::slider(0)}),
        relation("THEN", {RuleMember::slider(2)}),
    };
    const QString answer = verdict(student);
    // With the lamp on and the switch up both conditions hold, so that case does not tell them
    // apart. A lamp neither off nor on does: "not off" is true and "on" is false.
    EXPECT_TRUE(answer.contains("when Lamp (state) = another value and Switch (position) = up, yours is true but "
                                "the reference one is false"))
        << answer.toStdString();
    // The lamp is off, so both conditions are false, and as neither rule has an ELSE they agree on
    // no conclusion.
    EXPECT_TRUE(answer.contains("With the current values your condition is false and both rules conclude: no "
                                "conclusion."))
        << answer.toStdString();
}

// The language is changed on the running engine and must apply to the very next verdict. The
// numbers 0 and 9 have no language of their own and give English.
TEST_F(PrologEngineTest, AnswerInTheUsersLanguage)
{
    const struct {
        int language;
        const char* opening;
    } cases[] = {
        {1, "Μπράβο!"},
        {2, "Well done!"},
        {3, "Bravo !"},
        {4, "Muito bem!"},
        {0, "Well done!"},
        {9, "Well done!"},
    };
    for (const auto& c : cases) {
        engine->set_language(c.language);
        const QString answer = verdict(and_rule(lamp(), switch_up(), room()));
        EXPECT_TRUE(answer.startsWith(QString::fromUtf8(c.opening))) << c.language << ": " << answer.toStdString();
    }
}

TEST_F(PrologEngineTest, GreekNamesAndFoldersSurviveTheRoundTrip)
{
    // Greek letters and a space in the path; Qt replaces the XXXXXX with characters that make the
    // name unique.
    const QTemporaryDir greek_dir(QDir::tempPath() + QString::fromUtf8("/Μάθημα Φυσικής-XXXXXX"));
    ASSERT_TRUE(greek_dir.isValid());
    // Builds the same lamp with another serial number and position, so the two rules differ only
    // in the state they ask for.
    const auto lamp_gr = [](int serial, int position) {
        return discrete(serial, QString::fromUtf8("Λάμπα"), QString::fromUtf8("κατάσταση"),
            {QString::fromUtf8("σβηστή"), QString::fromUtf8("αναμμένη")}, position);
    };
    const RuleSlider room_gr = discrete(2, QString::fromUtf8("Δωμάτιο"), QString::fromUtf8("φως"),
        {QString::fromUtf8("σκοτάδι"), QString::fromUtf8("φωτεινό")}, 0);
    const QString reference = greek_dir.filePath("MA.txt");
    ASSERT_TRUE(save_rule_file(simple_rule(lamp_gr(1, 1), room_gr), reference, false, 0, {}).written());
    engine->set_language(1);
    // The rule file has a Greek name as well, so the path handed to the engine is tested along
    // with the contents.
    LogicTest test(*engine, greek_dir.filePath(QString::fromUtf8("κανόνας.txt")));
    test.set_reference(reference, "Light");
    const TestOutcome outcome = test.run(simple_rule(lamp_gr(5, 0), room_gr));
    ASSERT_TRUE(outcome.judged());
    const QString answer = outcome.message;
    EXPECT_TRUE(answer.startsWith(QString::fromUtf8("Ο κανόνας σου διαφέρει"))) << answer.toStdString();
    // The teacher asks for the lit lamp and the student for the unlit one, so a lit lamp is a case
    // where they disagree.
    EXPECT_TRUE(answer.contains(QString::fromUtf8("όταν Λάμπα (κατάσταση) = αναμμένη"))) << answer.toStdString();
    // Both rules conclude the room's first value, but the lamp is off at present, so it is the
    // student's rule that reaches it.
    EXPECT_TRUE(answer.contains(QString::fromUtf8("ο κανόνας σου καταλήγει σε: Δωμάτιο (φως) = σκοτάδι")))
        << answer.toStdString();
}

TEST_F(PrologEngineTest, RuleWithTooManyCombinationsIsAnError)
{
    // 21 attributes of two values each (the named one and any other): more
    // combinations than the program tries.
    RuleSheet student;
    // Two values for each of 21 attributes make 2^21 = 2097152 combinations.
    const int count = 21;
    // A different attribute name for each slider; sliders sharing one name would not add to the
    // combinations.
    for (int i = 0; i < count; ++i)
        student.sliders.push_back(discrete(i + 1, "Box", QString("side%1").arg(i), {"open", "shut"}, i % 2));
    student.sliders.push_back(room());
    student.relations.push_back(relation("IF", {RuleMember::result(1)}));
    // Chains 20 "or" relations. The first is at index 1, after the IF, and each takes slider i and
    // the relation after it: at i = 0 the size is 1, so the result is number 2. The last, i = 19,
    // has no successor and takes slider 20 instead.
    for (int i = 0; i + 1 < count; ++i) {
        const RuleMember last = i + 2 < count ? RuleMember::result(static_cast<int>(student.relations.size()) + 1)
                                              : RuleMember::slider(i + 1);
        student.relations.push_back(relation("or", {RuleMember::slider(i), last}));
    }
    // Index 21 is the room, added after the 21 attributes.
    student.relations.push_back(relation("THEN", {RuleMember::slider(count)}));
    // The reference is the very same rule, so the error comes from the number of combinations and
    // not from a difference.
    teacher = student;
    ASSERT_TRUE(save_rule_file(teacher, reference_path(), false, 0, {}).written());
    const QString answer = verdict(student);
    // The pupil's text hides this error; verdict() fetches the engine's words by judging the file
    // again.
    EXPECT_TRUE(answer.startsWith("PlException ")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("tessary_rule_combinations")) << answer.toStdString();
}

TEST_F(PrologEngineTest, EmptyReferenceIsSaid)
{
    // The file exists but has no bytes, which is answered with a plain sentence and not with an
    // error.
    write_reference({});
    EXPECT_TRUE(verdict(and_rule(lamp(), switch_up(), room())).startsWith("The reference model holds no rule"));
}

// A reference is data for the reader. Goals in it must not be run, and a clause of the wrong shape
// must end in an error instead of a verdict.
TEST_F(PrologEngineTest, MalformedReferenceIsAnErrorAndNeverRun)
{
    // The first two rows hold goals that would create this file if they were executed.
    const QString marker = dir.filePath("ran");
    const struct {
        const char* name;
        QByteArray text;
        // Only a part of the error text is compared, because the rest depends on the offending
        // term.
        const char* message;
    } cases[] = {
        {"directive", ":- open('" + marker.toUtf8() + "', write, S), close(S).\r\n", "Domain error"},
        {"goal term", "open('" + marker.toUtf8() + "', write, _).\r\n", "Domain error"},
        {"syntax", "teacher(1,((entity(1,'Lamp','state','on',-1))) then ).\r\n", "Syntax error"},
        {"variable", "teacher(1, X).\r\n", "Domain error"},
        {"bad entity", "teacher(1,((entity(one,'L','s','on',-1))) then ((entity(2,'R','l','lit',-1)))).\r\n",
            "Domain error"},
        {"no then", "teacher(1,((entity(1,'L','s','on',-1)))).\r\n", "Domain error"},
        {"second teacher",
            "teacher(1,(entity(1,a,b,c,-1) then entity(1,a,b,d,-1))).\r\n"
            "teacher(1,(entity(1,a,b,c,-1) then entity(1,a,b,d,-1))).\r\n",
            "Domain error"},
        {"quasi quotation", "teacher(1,{|string(X)||text|}).\r\n", "error"},
    };
    for (const auto& c : cases) {
        // Replaces the good reference from SetUp, and then the previous row's text.
        write_reference(c.text);
        const QString answer = verdict(and_rule(lamp(), switch_up(), room()));
        EXPECT_TRUE(answer.startsWith("PlException ")) << c.name << ": " << answer.toStdString();
        EXPECT_TRUE(answer.contains(c.message)) << c.name << ": " << answer.toStdString();
    }
    // Checked once after the loop, since a file created by either row would still be there.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// Calls the engine without LogicTest, as run() would write the rule file first. The name has a
// space in it.
TEST_F(PrologEngineTest, MissingRuleFileIsAPrologError)
{
    const PrologAnswer answer = engine->judge(dir.filePath("nothing here.txt"));
    EXPECT_TRUE(answer.error);
    EXPECT_TRUE(answer.text.startsWith("PlException ")) << answer.text.toStdString();
    EXPECT_TRUE(answer.text.contains("does not exist")) << answer.text.toStdString();
}

// Runs goals through the C++ wrapper and checks which exception class each Prolog error turns
// into.
TEST_F(PrologEngineTest, ErrorsBecomeTheirExceptionClass)
{
    enum class Kind { Type, Domain, Other, None };
    const struct {
        const char* goal;
        Kind kind;
    } cases[] = {
        {"must_be(integer, abc)", Kind::Type},
        {"throw(error(type_error(atom, 1), _))", Kind::Type},
        {"throw(error(domain_error(colour, blue), _))", Kind::Domain},
        {"atom_length(abc, foo)", Kind::Type},
        {"throw(error(existence_error(file, x), _))", Kind::Other},
        {"throw(just_a_term)", Kind::Other},
        {"true", Kind::None},
        {"fail", Kind::None},
    };
    for (const auto& c : cases) {
        // One frame per goal, discarded at the end of the round, so terms and bindings of one row
        // do not stay for the next.
        pl::Frame frame;
        frame.discard_at_end();
        const pl::TermRefs args(1);
        // Turns the text into a term. A goal that does not parse stops the test here and is not
        // mistaken for an error of the goal itself.
        ASSERT_TRUE(PL_chars_to_term(c.goal, args[0]));
        Kind kind = Kind::None;
        QString message;
        try {
            // Calls call/1 in module user with the parsed goal as its single argument.
            pl::Query query("user", "call", args, 1);
            // The result is not looked at: "true" and "fail" both return without an exception and
            // count as None.
            query.next_solution();
        } catch (const pl::PlTypeError& e) {
            kind = Kind::Type;
            message = e.message();
        } catch (const pl::PlDomainError& e) {
            kind = Kind::Domain;
            message = e.message();
        } catch (const pl::PlException& e) {
            // Takes what is neither a type nor a domain error, such as existence_error or a thrown
            // term that is no error(...) at all.
            kind = Kind::Other;
            message = e.message();
        }
        EXPECT_EQ(kind, c.kind) << c.goal;
        // A message must be there exactly when something was thrown.
        EXPECT_EQ(message.isEmpty(), kind == Kind::None) << c.goal;
    }
    const pl::TermRefs args(1);
    // Here the error term is only built, not thrown, to check the wording of message_text on its
    // own.
    ASSERT_TRUE(PL_chars_to_term("error(type_error(integer, abc), _)", args[0]));
    EXPECT_EQ(pl::message_text(args[0]).toStdString(), "Type error: `integer' expected, found `abc' (an atom)");
}

// Text comes out without its quotes, also inside a compound term: f(x, 'Y') gives f(x,Y). Text in
// backquotes is read as characters and joined to "abc".
TEST_F(PrologEngineTest, AnswerTermsBecomeText)
{
    const struct {
        const char* term;
        const char* text;
    } cases[] = {
        {"hello", "hello"},
        {"\"a string\"", "a string"},
        {"42", "42"},
        {"`abc`", "abc"},
        {"f(x, 'Y')", "f(x,Y)"},
        {"'Γειά'", "Γειά"},
    };
    for (const auto& c : cases) {
        pl::Frame frame;
        frame.discard_at_end();
        const pl::TermRefs term(1);
        // The encoding is named because of the Greek row; a length of -1 means the text ends at
        // its zero byte.
        ASSERT_TRUE(PL_put_term_from_chars(term[0], REP_UTF8, static_cast<size_t>(-1), c.term)) << c.term;
        EXPECT_EQ(pl::term_text(term[0]).toStdString(), c.text) << c.term;
    }
}

// Every bad state must give a null engine and an error text, without ending the process.
TEST(PrologStartUp, MissingOrBrokenStateIsRefused)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.qlf"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(3000, '\x5a') + "PK\x05\x06" + QByteArray(18, '\xff'));
    // Closed before the loop, so that the engine sees the complete file and not what has been
    // flushed so far.
    garbage.close();
    QFile truncated(dir.filePath("truncated.qlf"));
    QFile real(prolog_state_path(program_folder));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    // The first half of the real state, which begins correctly and then breaks off.
    truncated.write(real.read(real.size() / 2));
    truncated.close();

    // In turn: no such file, garbage, a cut state, a relative path, and a folder in place of a
    // file.
    for (const QString& state : {dir.filePath("none.qlf"), dir.filePath("garbage.qlf"), dir.filePath("truncated.qlf"),
             QStringLiteral("relative/tessary_code.qlf"), dir.path()}) {
        // New for each state, so the text of an earlier failure cannot satisfy the check below.
        QString error;
        EXPECT_FALSE(PrologEngine::start("tessary", state, 2, &error)) << state.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PrologStartUp, AMissingSavedStateIsAStatusAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    // init_prolog is given a folder, here an empty one, and reports the failure in its return
    // value instead of throwing.
    const auto started = init_prolog("tessary", dir.path(), 2);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.status().code(), ErrorCode::Refused);
    EXPECT_TRUE(started.message().startsWith(QStringLiteral("Init of Prolog failed!")));
    EXPECT_TRUE(started.message().contains(dir.path())) << "the log says where it looked";
}

} // namespace
} // namespace tessary
