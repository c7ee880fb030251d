// Rules read off model sheets built with primset's logical relations.
#include "logic/rule_sheet_builder.h"

#include "logic_models.h"
#include "platform/language.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace tessary {
namespace {

using namespace testing;

// Tests place objects and relations on the model sheet of the base fixture and then ask for a text
// or a refusal. The RuleSheet is built afresh in each call, so later changes to the model count in
// the next one.
class RuleSheetBuilderTest : public LogicModelTest {
protected:
    // The text of the rule on the sheet; fails the test on a refusal.
    std::string rule_text(bool student = false)
    {
        // The student form uses counter 1 and an empty reference, so its text opens with the
        // "start." header and has no teacher rule.
        const RuleTextResult result = build_rule_text(build_rule_sheet(sheet), {student, 1, {}});
        EXPECT_FALSE(result.refusal) << (result.refusal ? result.refusal->key.toStdString() : std::string());
        return result.text.toStdString();
    }

    // Asks for the teacher form, so a refusal found here comes from the rule itself and not from
    // the facts of unused sliders.
    std::optional<RuleRefusal> refusal() { return build_rule_text(build_rule_sheet(sheet), {}).refusal; }

    // Objects carry process-wide serials; the rule texts below use 1, 2, 3.
    static void number(SheetObject& object, int serial) { object.serial_text = QString::number(serial); }
};

TEST_F(RuleSheetBuilderTest, TeacherRuleOfTwoEntities)
{
    SheetObject& l = lamp();
    SheetObject& r = room();
    // The serials must be set before the text is asked for, because they are written into the
    // entity terms.
    number(l, 1);
    number(r, 2);
    relate("IF", {{&slider(l)}});
    relate("THEN", {{&slider(r)}});
    EXPECT_EQ(rule_text(),
        "\r\n"
        "teacher(1,((entity(1,'Lamp','state','on',-1)))\r\n"
        "\r\n"
        " then \r\n"
        "((entity(2,'Room','light','lit',-1)))).\r\n"
        "\r\n");
}

TEST_F(RuleSheetBuilderTest, ResultOfAnAndRelationAsCondition)
{
    SheetObject& l = lamp();
    SheetObject& r = room();
    SheetObject& s = switch_();
    number(l, 1);
    number(r, 2);
    number(s, 3);
    // The relation is kept by reference so that its result can serve as a member. A member names
    // either a slider, in the first place, or another relation, in the third.
    SheetRelation& both = relate("and", {{&slider(l)}, {&slider(s)}});
    relate("IF", {{nullptr, nullptr, &both}});
    relate("THEN", {{&slider(r)}});
    EXPECT_EQ(rule_text(),
        "\r\n"
        "teacher(1,(((entity(1,'Lamp','state','on',-1)))and((entity(3,'Switch','position','up',-1))))\r\n"
        "\r\n"
        "\r\n"
        " then \r\n"
        "((entity(2,'Room','light','lit',-1)))).\r\n"
        "\r\n");
}

TEST_F(RuleSheetBuilderTest, NestedNotOrAndElse)
{
    SheetObject& l = lamp(0);
    SheetObject& s = switch_(0);
    SheetObject& r = room(0);
    // A second Room object with its own serial 4, so the "then" and "else" parts name different
    // entities here.
    SheetObject& r2 = room(1);
    number(l, 1);
    number(s, 3);
    number(r, 2);
    number(r2, 4);
    SheetRelation& off = relate("not", {{&slider(l)}});
    // The "not" term brings its line end along, which is why the expected text breaks right before
    // "or". The "or" then adds its own after the closing bracket.
    SheetRelation& either = relate("or", {{nullptr, nullptr, &off}, {&slider(s)}});
    relate("IF", {{nullptr, nullptr, &either}});
    relate("THEN", {{&slider(r)}});
    relate("ELSE", {{&slider(r2)}});
    EXPECT_EQ(rule_text(),
        "\r\n"
        "teacher(1,((not((entity(1,'Lamp','state','off',-1))))\r\n"
        "or((entity(3,'Switch','position','down',-1))))\r\n"
        "\r\n"
        "\r\n"
        " then \r\n"
        "((entity(2,'Room','light','dark',-1)))\r\n"
        " else \r\n"
        "((entity(4,'Room','light','lit',-1)))).\r\n"
        "\r\n");
}

TEST_F(RuleSheetBuilderTest, StudentFactsFollowObjectsAndSkipEventualValues)
{
    SheetObject& l = lamp(1);
    // The last list gives the positions: 'cloudy' for sky, 'no' for rain and 'calm' for wind. Rain
    // is marked eventual and carries one probability per value, so its position has no effect on
    // the text.
    SheetObject& weather = place("Weather",
        {{"sky", {"clear", "cloudy"}}, {"rain", {"no", "maybe", "yes"}, true, {0, 0.5, 1}},
            {"wind", {"calm", "strong"}}},
        {1, 0, 0});
    SheetObject& r = room(0);
    number(l, 1);
    number(weather, 5);
    number(r, 2);
    // Attributes are counted from 1 here: 2 picks rain, the middle one.
    relate("IF", {{&slider(weather, 2)}});
    relate("THEN", {{&slider(r)}});
    const std::string text = rule_text(true);
    EXPECT_NE(text.find("student(1,((entity(5,'Weather','rain','no',0.0) and entity(5,'Weather','rain','maybe',0.5)"
                        " and entity(5,'Weather','rain','yes',1.0)))\r\n"),
        std::string::npos)
        << text;
    // The rule ends with a bracket, a full stop and two CR LF pairs, six characters in all, so the
    // facts start six places after the match.
    const auto facts = text.substr(text.find(").\r\n\r\n") + 6);
    // Facts follow the order in which the objects were placed, not their serials: Weather with 5
    // comes before Room with 2. Within Weather the order of attributes holds, and rain is left
    // out.
    EXPECT_EQ(facts,
        "entity_description('Lamp','on',-1).\r\n"
        "entity_description('Weather','cloudy',-1).\r\n"
        "entity_description('Weather','calm',-1).\r\n"
        "entity_description('Room','dark',-1).\r\n");
}

TEST_F(RuleSheetBuilderTest, RelationsWithUnattachedMembersAreRefused)
{
    // Each build function gets the fixture and fills an emptied sheet, so the cases do not depend
    // on one another.
    struct Case {
        const char* what;
        const char* refused; // keyword of the relation named in the message
        std::function<void(RuleSheetBuilderTest&)> build;
    };
    const Case cases[] = {
        {"IF without its member", "IF",
            [](RuleSheetBuilderTest& t) {
                // logical places a relation with no member attached, while relate also fills the
                // member places.
                t.logical("IF");
                t.relate("THEN", {{&slider(t.room())}});
            }},
        {"THEN without its member", "THEN",
            [](RuleSheetBuilderTest& t) {
                t.relate("IF", {{&slider(t.lamp())}});
                t.logical("THEN");
            }},
        {"AND with one member", "and",
            [](RuleSheetBuilderTest& t) {
                // The IF is properly attached to the half-filled "and", so the message must name
                // the "and" and not the relation that uses it.
                SheetRelation& half = t.relate("and", {{&slider(t.lamp())}});
                t.relate("IF", {{nullptr, nullptr, &half}});
                t.relate("THEN", {{&slider(t.room())}});
            }},
        {"NOT with no member", "not",
            [](RuleSheetBuilderTest& t) {
                SheetRelation& empty = t.logical("not");
                t.relate("IF", {{nullptr, nullptr, &empty}});
                t.relate("THEN", {{&slider(t.room())}});
            }},
        {"member place left empty, as by a file member that was not found", "and",
            [](RuleSheetBuilderTest& t) {
                SheetRelation& both = t.relate("and", {{&slider(t.lamp())}, {&slider(t.switch_())}});
                // Only the first place is emptied; the second member stays attached, and the
                // relation is still refused.
                both.clear_member(0);
                t.relate("IF", {{nullptr, nullptr, &both}});
                t.relate("THEN", {{&slider(t.room())}});
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Relations go before objects because their members refer to the objects' sliders.
        sheet.relations().remove_all();
        sheet.objects().remove_all();
        c.build(*this);
        const std::optional<RuleRefusal> refused = refusal();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->key, "RuleUnattached");
        // The message shows the name of the relation in the palette, which can differ from the
        // keyword, followed by a part in brackets.
        const QString name = primset_logical(QString::fromLatin1(c.refused))->get_name();
        EXPECT_TRUE(refused->detail.startsWith(name + " (")) << refused->detail.toStdString();

        // Nothing is written, and the user is told.
        QTemporaryDir dir;
        const QString path = dir.filePath("MA.txt");
        notifier.messages.clear();
        const RuleFileOutcome outcome = save_rule_file(build_rule_sheet(sheet), path, false, 0, {});
        EXPECT_FALSE(outcome.written());
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(outcome.message.startsWith(text("RuleUnattached")));
    }
}

TEST_F(RuleSheetBuilderTest, RelationsLyingApartFromTheRuleAreLeftOutAndNamed)
{
    relate("IF", {{&slider(lamp())}});
    relate("THEN", {{&slider(room())}});
    // Both loose relations lack members and would be refused if the rule reached them. Neither IF
    // nor THEN leads to them, so they are listed instead.
    relate("or", {{&slider(switch_())}});
    logical("not");
    const RuleTextResult result = build_rule_text(build_rule_sheet(sheet), {});
    ASSERT_FALSE(result.refusal) << result.refusal->key.toStdString();
    // This plain search works because no name or value in the rule contains "or" or "not". A value
    // such as 'north' would break both checks.
    EXPECT_FALSE(result.text.contains("or")) << result.text.toStdString();
    EXPECT_FALSE(result.text.contains("not"));
    // The assertion stops the test before the two entries are read. They come in the order in
    // which the relations were placed.
    ASSERT_EQ(result.ignored.size(), 2);
    EXPECT_TRUE(result.ignored[0].startsWith(primset_logical("or")->get_name() + " ("));
    EXPECT_TRUE(result.ignored[1].startsWith(primset_logical("not")->get_name() + " ("));

    // The file is written; the caller tells the pupil what was left out.
    QTemporaryDir dir;
    const RuleFileOutcome outcome = save_rule_file(build_rule_sheet(sheet), dir.filePath("MA.txt"), false, 0, {});
    EXPECT_TRUE(outcome.written());
    EXPECT_EQ(outcome.ignored, result.ignored);
}

TEST_F(RuleSheetBuilderTest, CountsComeBeforeAttachment)
{
    // Two IF relations without members break both the count and the attachment rule; the count is
    // answered first.
    logical("IF");
    logical("IF");
    relate("THEN", {{&slider(room())}});
    const std::optional<RuleRefusal> refused = refusal();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->key, "Msg43");
}

TEST_F(RuleSheetBuilderTest, SerialThatIsNotANumberIsRefused)
{
    SheetObject& l = lamp();
    relate("IF", {{&slider(l)}});
    relate("THEN", {{&slider(room())}});
    // The serial goes into the text without quotes, so it has to be a number. Written as it
    // stands, this one would close the entity term early and add terms of its own.
    l.serial_text = QStringLiteral("1,'x'),halt,(");
    const std::optional<RuleRefusal> refused = refusal();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->key, "RuleBadValue");
}

TEST(LogicalKeyword, FromFormulaOrPaletteName)
{
    // The first six names are in Greek letters, including the ΑΝ that looks like Latin. The Latin
    // NOT is accepted as well, and a name that is no logical relation gives an empty keyword.
    const std::pair<const char*, const char*> by_name[] = {{"ΑΝ", "IF"}, {"ΤΟΤΕ", "THEN"}, {"Διαφορετικά", "ELSE"},
        {"ΚΑΙ", "and"}, {"Ή", "or"}, {"ΟΧΙ", "not"}, {"NOT", "not"}, {"Ρολόι", ""}};
    for (const auto& [name, keyword] : by_name) {
        // Only the name is set on this object, so the keyword has to be found from the name.
        LibraryObject prototype(nullptr, nullptr);
        prototype.set_name(QString::fromUtf8(name));
        EXPECT_EQ(logical_keyword(prototype), QString::fromLatin1(keyword)) << name;
    }
    // Here the objects are primset's own, and each must lead back to the keyword it was looked up
    // by, capitals and small letters included.
    for (const char* keyword : {"IF", "THEN", "ELSE", "and", "or", "not"})
        EXPECT_EQ(logical_keyword(*primset_logical(QString::fromLatin1(keyword))), QString::fromLatin1(keyword));
}

} // namespace
} // namespace tessary
