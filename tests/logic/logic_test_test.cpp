/*
 * Checks LogicTest around the engine, with a fake judge in place of Prolog: choosing a reference,
 * writing the rule file, counting the tests and wording the outcome. With a reference set, run()
 * writes the sheet to the rule file and passes its path to the judge, whose prepared answer comes
 * back as the message. Without a reference, or with a rule that is refused, the judge is not
 * called, and the tests see this from its record. Each test gets its own temporary folder with a
 * small MA.txt, but has to choose it before a run can be judged.
 */
#include "logic/logic_test.h"

#include "logic/prolog_engine.h"
#include "platform/language.h"
#include "rule_sheets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using namespace testing;

// Remembers the rule files it was asked about and what they held.
class FakeJudge final : public RuleJudge {
public:
    // Reads the file during the call, because the next run writes to the same path. "<missing>"
    // sets a file that cannot be opened apart from an empty one.
    PrologAnswer judge(const QString& rule_file) override
    {
        QFile file(rule_file);
        contents.push_back(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"));
        files.push_back(rule_file);
        return answer;
    }
    std::vector<QString> files;
    std::vector<QByteArray> contents;
    // An ordinary verdict by default. A test may replace it after the fixture is built, and the
    // next run returns the new one.
    PrologAnswer answer{QStringLiteral("the verdict"), false};
};

// Members are built in the order they are declared, so dir and judge must stay above test, whose
// constructor uses both.
class LogicTestFixture : public ::testing::Test {
protected:
    LogicTestFixture()
        : test(judge, dir.filePath("prolog.txt"))
    {
        // A constructor cannot use ASSERT, hence the plain if. The file is closed, and so written
        // out, when the constructor ends.
        QFile reference(dir.filePath("MA.txt"));
        if (reference.open(QIODevice::WriteOnly))
            reference.write("\r\nteacher(1,x).\r\n");
        test.on_history = [this](const QString& line) { history.push_back(line); };
    }
    QTemporaryDir dir;
    FakeJudge judge;
    LogicTest test;
    std::vector<QString> history;
    RuleSheet sheet = simple_rule(lamp(), room());
};

// Two runs, to show that the first leaves nothing behind that would let the second through. The
// history still gets a line for each attempt.
TEST_F(LogicTestFixture, WithoutReferenceNothingIsWrittenOrJudged)
{
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(test.run(sheet).kind, TestOutcome::Kind::NoReference);
    EXPECT_TRUE(judge.files.empty());
    EXPECT_FALSE(QFile::exists(test.rule_file()));
    EXPECT_EQ(history, (std::vector<QString>{"Run Model", "Run Model"}));
}

// The counter starts at 1 with a chosen reference and goes up with each run. The first rule file
// opens with "continue.", the second with "start.".
TEST_F(LogicTestFixture, EachTestWritesTheRuleFileAndShowsTheAnswer)
{
    test.set_reference(dir.filePath("MA.txt"), "teacher::Light");
    EXPECT_EQ(test.logic_mode(), 1);
    EXPECT_EQ(test.reference_title(), "teacher::Light");
    const TestOutcome first = test.run(sheet);
    ASSERT_TRUE(test.run(sheet).judged());
    ASSERT_EQ(judge.contents.size(), 2U);
    // After the opening word come the contents of MA.txt; the blank line matches the line break
    // that file begins with.
    EXPECT_TRUE(judge.contents[0].startsWith("continue.\r\n\r\nteacher(1,x).\r\n")) << judge.contents[0].toStdString();
    EXPECT_TRUE(judge.contents[1].startsWith("start.\r\n"));
    EXPECT_EQ(judge.files[0], test.rule_file());
    ASSERT_TRUE(first.judged());
    EXPECT_EQ(first.message, "the verdict");
    EXPECT_FALSE(first.engine_error);

    // Choosing again starts the counter again.
    test.set_reference(dir.filePath("MA.txt"), "teacher::Light");
    ASSERT_TRUE(test.run(sheet).judged());
    EXPECT_TRUE(judge.contents[2].startsWith("continue.\r\n"));
    // One run since the reference was chosen again: 1 + 1 = 2. Without the restart it would be 4.
    EXPECT_EQ(test.test_counter(), 2);
}

// The engine's raw text must not reach the message, while engine_error still tells the caller that
// the verdict is not a real one.
TEST_F(LogicTestFixture, EngineErrorsReachTheLogAndThePupilReadsTheirOwnLanguage)
{
    judge.answer = {QStringLiteral("PlException Syntax error: Operator expected /tmp/x/prolog.txt:3"), true};
    test.set_reference(dir.filePath("MA.txt"), "Light");
    const TestOutcome outcome = test.run(sheet);
    ASSERT_TRUE(outcome.judged());
    EXPECT_EQ(outcome.message, text("ModelDialogs", "ReferenceUnreadable"));
    EXPECT_FALSE(outcome.message.contains("PlException"));
    EXPECT_TRUE(outcome.engine_error);
}

TEST_F(LogicTestFixture, RelationsStandingApartAreLeftOutAndNamed)
{
    test.set_reference(dir.filePath("MA.txt"), "Light");
    RuleSheet with_stray = sheet;
    // An "and" with one slider and one empty place, added to a rule that is complete without it.
    RuleRelation stray = relation("and", {RuleMember::slider(0), RuleMember{}});
    stray.label = QStringLiteral("and (7)");
    with_stray.relations.push_back(stray);
    std::vector<QString> verdicts;
    test.on_verdict = [&](const QString& v) { verdicts.push_back(v); };
    const TestOutcome outcome = test.run(with_stray);
    ASSERT_TRUE(outcome.judged());
    ASSERT_EQ(judge.contents.size(), 1U);
    // Searching for the bare letters works because neither the rule nor the reference has "and" in
    // it otherwise.
    EXPECT_FALSE(judge.contents[0].contains("and")) << judge.contents[0].toStdString();
    EXPECT_TRUE(outcome.message.startsWith("the verdict"));
    EXPECT_TRUE(outcome.message.contains(text("ModelDialogs", "RelationsIgnored")));
    EXPECT_TRUE(outcome.message.endsWith("and (7)"));
    // The callback fires once, with the whole message: the verdict, the notice and the labels of
    // the relations left out.
    EXPECT_EQ(verdicts, std::vector<QString>{outcome.message});
    EXPECT_EQ(test.last_verdict(), outcome.message);
}

TEST_F(LogicTestFixture, RefusedRuleIsNeverJudged)
{
    test.set_reference(dir.filePath("MA.txt"), "Light");
    // A good run comes first, so a rule file from it already exists. The refused rule must not
    // lead to that older file being judged again.
    ASSERT_TRUE(test.run(sheet).judged());
    RuleSheet broken = sheet;
    // One THEN more than the complete rule needs.
    broken.relations.push_back(relation("THEN", {RuleMember::slider(1)}));
    const TestOutcome outcome = test.run(broken);
    EXPECT_EQ(outcome.kind, TestOutcome::Kind::Refused);
    EXPECT_EQ(judge.files.size(), 1U);
    EXPECT_EQ(outcome.message, text("Msg45"));
}

TEST_F(LogicTestFixture, ClearingTheReferenceLeavesLogicalModelling)
{
    int repaints = 0;
    test.on_reference_changed = [&] { ++repaints; };
    test.set_reference(dir.filePath("MA.txt"), "Light");
    test.clear_reference();
    // One call for setting the reference and one for clearing it.
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(test.logic_mode(), 0);
    EXPECT_TRUE(test.reference_file().isEmpty());
    EXPECT_TRUE(test.reference_title().isEmpty());
    EXPECT_EQ(test.run(sheet).kind, TestOutcome::Kind::NoReference);
}

// subjects_with_reference filters the list to offer, and accept_reference checks the choice again
// by itself, so both are tried with the same awkward names.
TEST_F(LogicTestFixture, ReferenceDialogAcceptsOnlyASubjectWithAReferenceFile)
{
    // <user folder>/Light/MA.txt exists; Sound has no reference; a file
    // outside the user's folder must not be reachable by a crafted name.
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("anna/Light") && root.mkpath("anna/Sound") && root.mkpath("other"));
    for (const char* file : {"anna/Light/MA.txt", "other/MA.txt"}) {
        QFile reference(root.filePath(file));
        ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    }
    const QString folder = root.filePath("anna");
    // Sound has a folder but no MA.txt. "../other" is dropped although a MA.txt does exist there,
    // so the name itself must be checked and not just the file.
    EXPECT_EQ(subjects_with_reference(folder, {"Sound", "Light", "../other", ""}), QStringList{"Light"});

    struct Case {
        const char* what;
        ReferenceChoice choice;
        const char* message; // nullptr: accepted
        const char* title;
    };
    // A name that leaves the folder gets the same message as a subject without a reference. The
    // title joins user and subject with "::" and is the subject alone when no user is given; the
    // file is the same in both cases.
    const Case cases[] = {
        {"no subject", {folder, "anna", ""}, "Msg41", nullptr},
        {"subject without reference", {folder, "anna", "Sound"}, "Msg40", nullptr},
        {"name leaving the folder", {folder, "anna", "../other"}, "Msg40", nullptr},
        {"chosen user", {folder, "anna", "Light"}, nullptr, "anna::Light"},
        {"class only", {folder, "", "Light"}, nullptr, "Light"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what an accepted row has set, otherwise the checks for an empty reference would
        // see the previous row's file.
        test.clear_reference();
        const Status closed = test.accept_reference(c.choice);
        EXPECT_EQ(closed.ok(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(closed.message(), text(c.message));
            EXPECT_TRUE(test.reference_file().isEmpty());
            EXPECT_EQ(test.logic_mode(), 0);
        } else {
            EXPECT_EQ(test.reference_title(), c.title);
            // Canonical paths, because the temporary folder may be reached through a link and the
            // two spellings could then differ.
            EXPECT_EQ(QFileInfo(test.reference_file()).canonicalFilePath(),
                QFileInfo(root.filePath("anna/Light/MA.txt")).canonicalFilePath());
            EXPECT_EQ(test.logic_mode(), 1);
            EXPECT_EQ(test.test_counter(), 1);
        }
    }
}

TEST_F(LogicTestFixture, AReferenceFileWithoutATeachersRuleIsRefusedWhenChosen)
{
    QDir root(dir.path());
    const struct {
        const char* subject;
        // A byte array with its length given where needed: the "Model" row has 8 + 2 + 6 = 16
        // bytes, and without the length it would end at its first zero byte, after 8.
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"Rule", "\r\nteacher(1,((entity(1,'L','s','on',-1)))\r\n then \r\n((entity(2,'R','l','lit',-1)))).", true},
        {"Empty", "", true},
        {"Model", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\0\0binary", 16), false},
        {"Text", "notes of the lesson\r\n", false},
    };
    // An empty file is accepted at this point; files with other contents must hold a teacher's
    // rule.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        ASSERT_TRUE(root.mkpath(QStringLiteral("anna/") + c.subject));
        QFile reference(root.filePath(QStringLiteral("anna/%1/MA.txt").arg(c.subject)));
        ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
        reference.write(c.bytes);
        // Closing writes the buffered bytes out before accept_reference reads the file.
        reference.close();
        test.clear_reference();
        const Status accepted = test.accept_reference({root.filePath("anna"), "anna", c.subject});
        EXPECT_EQ(accepted.ok(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(accepted.message(), text("ModelDialogs", "ReferenceNotARule"));
            EXPECT_TRUE(test.reference_file().isEmpty());
        }
    }
}

} // namespace
} // namespace tessary
