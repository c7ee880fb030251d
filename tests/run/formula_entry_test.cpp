// The formula keypad's checks: what it opens with and which formulas fit
// the attributes attached to the user-defined function.

#include "model_fixture.h"

#include "platform/language.h"
#include "run/formula_entry.h"
#include "test_paths.h"

namespace tessary::testing {
namespace {

// The user-defined function: x (role 1), y (role 0), up to seven more.
class UserFunction final : public Prototype {
public:
    UserFunction()
        : Prototype(nullptr)
    {
        name_ = user_function_name();
        add("x", 1);
        add("y", 0);
        // Roles 8 to 14 inclusive make seven further members, nine in all with x and y.
        for (int role = 8; role <= 14; ++role)
            add("none", role);
    }
    // The constructor builds the same members again, so only the formula has to be copied; changes
    // made to the source's attributes are not carried over.
    std::unique_ptr<Prototype> clone() override
    {
        auto c = std::make_unique<UserFunction>();
        c->formula_ = formula_;
        return c;
    }
    // The base class returns a null formula and drops what it is given, so both functions are
    // needed for an applied formula to be kept.
    QString get_formula() override { return formula_; }
    void set_formula(const QString& text) override { formula_ = text; }

private:
    void add(const char* name, int role)
    {
        auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(name));
        a->member_role = role;
        attributes_.append(std::move(a));
    }
    QString formula_;
};

class FormulaEntryTest : public ModelTest {
protected:
    // An object whose attributes carry `names`, a slider for each.
    SheetObject& named(const std::vector<const char*>& names)
    {
        auto prototype = std::make_unique<TestEntity>(QStringLiteral("car"));
        for (const char* name : names)
            prototype->add(QString::fromUtf8(name), 0, 100);
        SheetObject& o = sheet.add_object(prototype.get());
        // The given names are numbered from 1, so for Distance, Speed and Time the sliders are 1,
        // 2 and 3.
        for (size_t i = 0; i < names.size(); ++i)
            o.add_slider(static_cast<int>(i) + 1);
        // The sheet was handed a plain pointer, so the prototype is kept by the fixture. Moving
        // the unique_ptr leaves the object itself at the same address.
        prototypes.push_back(std::move(prototype));
        return o;
    }

    // Distance = f(Speed), and a Time attribute left free.
    SheetRelation& function_of_speed()
    {
        SheetObject& o = named({"Distance", "Speed", "Time"});
        SheetRelation& r = relation(std::make_unique<UserFunction>());
        // Speed goes first and takes the place of x, then Distance takes that of y; the other
        // order would turn the function round. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(sheet.attach(r, {&slider(o, 2)}), AttachOutcome::Attached);
        EXPECT_EQ(sheet.attach(r, {&slider(o, 1)}), AttachOutcome::Attached);
        return r;
    }
};

TEST_F(FormulaEntryTest, OpensWithTheAttachedAttributesOrTheStoredFormula)
{
    SheetRelation& r = function_of_speed();
    FormulaEntryStart start = formula_entry_start(r);
    // With no formula stored, the text is built from the attached names as y=x. The variables
    // follow the order of the members instead, so Speed comes first.
    EXPECT_EQ(start.initial_text, QStringLiteral("Distance=Speed"));
    EXPECT_EQ(start.variables, (QStringList{QStringLiteral("Speed"), QStringLiteral("Distance")}));

    apply_formula(r, QStringLiteral("Distance=2*Speed"), sheet.history());
    EXPECT_EQ(formula_entry_start(r).initial_text, QStringLiteral("Distance=2*Speed"));
    ASSERT_FALSE(history.lines.empty());
    // A history line is separated by tabs, with the translated title first and the formula last.
    EXPECT_TRUE(history.lines.back().startsWith(text(QStringLiteral("Equation Editor")) + QLatin1Char('\t')));
    EXPECT_TRUE(history.lines.back().endsWith(QStringLiteral("\tDistance=2*Speed")));
}

// An attribute that is not attached is reported apart for the left side (Msg35) and the right
// (Msg36), and both can come together, as in "Time=2*Time". An accepted formula is stored without
// blanks, and a leading minus becomes "0-"; a refused one leaves the stored text empty.
TEST_F(FormulaEntryTest, FormulasAreMatchedToTheMembers)
{
    SheetRelation& r = function_of_speed();
    const struct {
        const char* typed;
        QStringList keys;
        const char* stored;
    } cases[] = {
        {"Distance = 2*Speed+1", {}, "Distance=2*Speed+1"},
        {"Distance=-Speed", {}, "Distance=0-Speed"},
        {"Distance=2*Time", {"Msg36"}, ""},
        {"Time=Speed", {"Msg35"}, ""},
        {"Time=2*Time", {"Msg35", "Msg36"}, ""},
        {"Distance=Speed*Time", {"Msg34"}, ""},
        {"Distance=5", {"Msg36"}, ""},
        {"Distance=ln(Speed)", {"Msg16"}, ""},
        {"Distance=", {"Msg14"}, ""},
        {"Distance=Speed+", {"Msg14"}, ""},
        {"Distance=Speed)", {"Msg21"}, ""},
        {"Distance=sqrt(Speed,Speed)", {"Formula argument count"}, ""},
    };
    for (const auto& c : cases) {
        const FormulaVerdict v = check_formula_entry(r, QString::fromUtf8(c.typed));
        EXPECT_EQ(v.message_keys, c.keys) << c.typed;
        EXPECT_EQ(v.accepted(), c.keys.isEmpty()) << c.typed;
        EXPECT_EQ(v.normalised, QString::fromUtf8(c.stored)) << c.typed;
    }
}

// Positions count from 0: "Distance=" takes 0 to 8 and Speed 9 to 13, so the stray bracket is at
// 14. For a formula that breaks off, the fault is placed just past its end, at 15.
TEST_F(FormulaEntryTest, TheFaultIsPlacedWhereTheTextTurnsWrong)
{
    SheetRelation& r = function_of_speed();
    for (const auto& [typed, at] : std::vector<std::pair<const char*, int>>{
             {"Distance=Speed)", 14}, {"Distance=(Speed))*2", 16}, {"Distance=Speed+", 15}, {"Distance=Speed/0", 15}}) {
        EXPECT_EQ(check_formula_entry(r, QString::fromUtf8(typed)).fault_at, at) << typed;
    }
}

TEST_F(FormulaEntryTest, MoreMembersAllowAnyOfTheirAttributesAndBlanksDoNotCount)
{
    SheetObject& o = named({"Initial Speed", "Speed", "Time"});
    SheetRelation& r = relation(std::make_unique<UserFunction>());
    // Speed becomes x, Initial Speed becomes y and Time the third member.
    for (int a : {2, 1, 3})
        ASSERT_EQ(sheet.attach(r, {&slider(o, a)}), AttachOutcome::Attached);
    ASSERT_EQ(r.member_count, 3);
    const QString time = slider(o, 3).attribute()->name; // renamed after its object
    EXPECT_EQ(formula_entry_start(r).variables.last(), time);

    // The attribute is called "Initial Speed", yet it is typed without the blank and still
    // matches. The name of the third is read from its slider, since it is no longer plain "Time".
    EXPECT_TRUE(check_formula_entry(r, QStringLiteral("InitialSpeed=Speed*") + time).accepted());
    EXPECT_EQ(check_formula_entry(r, QStringLiteral("InitialSpeed=Speed*Distance")).message_keys,
        QStringList{QStringLiteral("Msg36")});
}

TEST_F(FormulaEntryTest, HostileTextGetsItsOwnMessages)
{
    SheetRelation& r = function_of_speed();
    // The brackets balance, so the text is well formed and the depth of 80 is the only ground for
    // refusing it.
    const QString deep = QStringLiteral("Distance=") + QString(80, QLatin1Char('(')) + QStringLiteral("Speed")
        + QString(80, QLatin1Char(')'));
    EXPECT_EQ(check_formula_entry(r, deep).message_keys, QStringList{QStringLiteral("Formula nested too deeply")});
    // The keypad takes 300 characters; a longer paste is cut, not stored.
    const QString long_text = QStringLiteral("Distance=Speed") + QString(400, QLatin1Char('+'));
    // The text has 14 + 400 = 414 characters; cut to 300 it still ends in a run of plus signs, so
    // it must be refused either way.
    EXPECT_FALSE(check_formula_entry(r, long_text).accepted());
}

// Codes without a message give an empty key and are skipped. For the others, getting the key
// itself back is taken to mean that the language file has no entry for it.
TEST(FormulaMessages, EveryCodeThatShowsSomethingHasItsTextInEachLanguage)
{
    for (const char* file : {"Greek.txt", "english.txt", "french.txt", "portuguese.txt"}) {
        Language language(QStringLiteral(TESSARY_SOURCE_DIR "/data/lang"), nullptr);
        language.set_language(QString::fromLatin1(file));
        for (int code = 1; code <= 100; ++code) {
            const QString key = formula_message_key(code);
            if (!key.isEmpty()) {
                EXPECT_NE(language.text(QStringLiteral("Tessary"), key), key) << file << " " << code;
            }
        }
    }
}

} // namespace
} // namespace tessary::testing
