/*
 * Checks the functional relations of the primset: the formula text each family builds from its
 * coefficients, what that text evaluates to, and which state a clone takes from its prototype.
 * Formula texts go through checked_value, which runs them through the expression checker and then
 * the compiled engine. The tests mostly work on clones; where a prototype is changed, it is to see
 * what its clones inherit. The picture test also depends on how many clones of its relation are
 * alive.
 */
#include "formula/compiled_expression.h"
#include "formula/expression_checker.h"
#include "plugin_fixture.h"

#include <cmath>

namespace tessary {
namespace {

// A relation's formula must pass the same check as a typed one, keep its text
// when normalised, and evaluate with the program's own formula engine.
double checked_value(const QString& formula, double x)
{
    const std::string text = formula.toStdString();
    ExpressionChecker checker(text);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A text that fails
    // here is therefore still compiled and evaluated, and may report several failures.
    EXPECT_EQ(checker.check(), 0) << text << ": " << checker.error().text();
    EXPECT_EQ(checker.normalised_text(), text);
    CompiledExpression compiled(text);
    EXPECT_TRUE(compiled.ok()) << text;
    compiled.set_variable("x", x);
    return compiled.evaluate();
}

// Returns the palette prototype itself, so a caller that wants to change coefficients has to clone
// it first.
Prototype& functional(const char* name)
{
    Prototype* p = testing::primset_prototype(PluginExport::FuncRelations, QString::fromUtf8(name));
    if (p == nullptr) {
        throw std::runtime_error(std::string("no functional relation ") + name);
    }
    return *p;
}

struct FormulaCase {
    const char* name;
    std::array<int, 4> coefficients; // all 1 for the defaults
    // When false, the zeros that {} puts in coefficients are never passed on.
    bool set; // false: the constructed defaults
    // There is no unary minus, so a negative number is written as 0-n. Within a sum this needs no
    // parentheses, but in an exponent it does: at x = 2, x^(0-2) is 0.25, while x^0-2 would be 1 -
    // 2 = -1.
    const char* formula;
    double x;
    double y;
};

// Every family with its defaults and with negative coefficients: the exact
// text, and what the text means at one x.
const FormulaCase formula_cases[] = {
    {"Αναλογία", {}, false, "y=1*x", 3, 3},
    {"Αναλογία", {-3, 0, 0, 0}, true, "y=0-3*x", 2, -6},
    {"Αντίστροφη Αναλογία", {}, false, "y=1/x", 4, 0.25},
    {"Αντίστροφη Αναλογία", {-4, 0, 0, 0}, true, "y=(0-4)/x", 2, -2},
    {"Παραβολή", {}, false, "y=1*x^2", 3, 9},
    {"Παραβολή", {-4, 0, 0, 0}, true, "y=0-4*x^2", 3, -36},
    {"Α βαθμού Γραμμική", {}, false, "y=1*x+1", 2, 3},
    {"Α βαθμού Γραμμική", {-2, -5, 0, 0}, true, "y=0-2*x+0-5", 3, -11},
    {"Πολυώνυμο β βαθμού", {}, false, "y=1*x^2+1*x+1", 2, 7},
    {"Πολυώνυμο β βαθμού", {2, -3, -1, 0}, true, "y=2*x^2+0-3*x+0-1", 2, 1},
    {"Πολυώνυμο γ βαθμού", {}, false, "y=1*x^3+1*x^2+1*x+1", 2, 15},
    {"Πολυώνυμο γ βαθμού", {2, -1, 0, 5}, true, "y=2*x^3+0-1*x^2+0*x+5", 2, 17},
    {"Τετραγωνική Ρίζα", {}, false, "y=sqrt(x)", 9, 3},
    {"Τετραγωνική Ρίζα", {-7, -7, -7, -7}, true, "y=sqrt(x)", 16, 4},
    {"Ημιτονοειδής", {}, false, "y=sin(x)", 0.5, std::sin(0.5)},
    {"Συνημιτονοειδής", {}, false, "y=cos(x)", 0.5, std::cos(0.5)},
    {"Εφαπτόμενη", {}, false, "y=tan(x)", 0.5, std::tan(0.5)},
    {"Λογάριθμος", {}, false, "y=log(x)", 2, std::log(2.0)},
    {"Εκθετική", {}, false, "y=exp(x)", 1, std::exp(1.0)},
    {"Ομογραφική", {}, false, "y=(1*x+1)/(1*x+1)", 3, 1},
    {"Ομογραφική", {2, -1, -3, 4}, true, "y=(2*x+0-1)/(0-3*x+4)", 2, -1.5},
    {"ax^3", {}, false, "y=1*x^3", 2, 8},
    {"ax^3", {-2, 0, 0, 0}, true, "y=0-2*x^3", 3, -54},
    {"Νιοστή Δύναμη", {}, false, "y=x^1", 5, 5},
    {"Νιοστή Δύναμη", {-2, 0, 0, 0}, true, "y=x^(0-2)", 2, 0.25},
    {"Νιοστή Δύναμη", {3, 0, 0, 0}, true, "y=x^3", 2, 8},
};

TEST(FunctionalRelations, FormulaTextsAndTheirValues)
{
    for (const FormulaCase& c : formula_cases) {
        // A clone, so that the palette prototype keeps its defaults.
        const std::unique_ptr<Prototype> relation = functional(c.name).clone();
        ASSERT_TRUE(relation) << c.name;
        if (c.set) {
            // Four values go in whatever the family uses. The square root row passes -7 in each
            // slot and still expects sqrt(x).
            relation->set_coefficients(c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3]);
        }
        const QString formula = relation->get_formula();
        EXPECT_EQ(formula, QString::fromUtf8(c.formula)) << c.name;
        EXPECT_NEAR(checked_value(formula, c.x), c.y, 1e-12) << c.formula;
    }
}

TEST(FunctionalRelations, ExtremeCoefficientsStayWellFormed)
{
    const std::unique_ptr<Prototype> cubic = functional("Πολυώνυμο γ βαθμού").clone();
    // The magnitude of INT32_MIN, 2147483648, does not fit in an int, so negating the coefficient
    // as an int to write 0-n would overflow.
    cubic->set_coefficients(INT32_MIN, INT32_MAX, INT32_MIN, -1);
    EXPECT_EQ(cubic->get_formula(), "y=0-2147483648*x^3+2147483647*x^2+0-2147483648*x+0-1");
    // No value is compared here, but the checks inside checked_value still report a text that is
    // refused or normalised differently.
    EXPECT_NO_THROW(checked_value(cubic->get_formula(), 1.5));
}

TEST(FunctionalRelations, CoefficientSlots)
{
    struct Case {
        const char* name;
        int count;
        // Slots and count are separate: the sine has a count of 0 and yet gives back 7 from the
        // first slot, while "Συνάρτηση" gives back nothing.
        std::array<int, 4> read_back; // after set_coefficients(7, 8, 9, 10)
    };
    const Case cases[] = {
        {"Αναλογία", 1, {7, 0, 0, 0}},
        {"Α βαθμού Γραμμική", 2, {7, 8, 0, 0}},
        {"Πολυώνυμο β βαθμού", 3, {7, 8, 9, 0}},
        {"Πολυώνυμο γ βαθμού", 4, {7, 8, 9, 10}},
        {"Ομογραφική", 4, {7, 8, 9, 10}},
        {"Ημιτονοειδής", 0, {7, 0, 0, 0}},
        {"Νιοστή Δύναμη", 1, {7, 0, 0, 0}},
        {"Συνάρτηση", 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Prototype> r = functional(c.name).clone();
        EXPECT_EQ(r->get_coefficient_count(), c.count) << c.name;
        r->set_coefficients(7, 8, 9, 10);
        const std::array<int, 4> got{
            r->get_coefficient1(), r->get_coefficient2(), r->get_coefficient3(), r->get_coefficient4()};
        EXPECT_EQ(got, c.read_back) << c.name;
    }
    const std::unique_ptr<Prototype> sine = functional("Ημιτονοειδής").clone();
    sine->set_coefficients(7, 8, 9, 10);
    // The 7 that the sine stores must not show in its text.
    EXPECT_EQ(sine->get_formula(), "y=sin(x)");
}

TEST(FunctionalRelations, MembersAndSize)
{
    for (Prototype* p : testing::primset_prototypes(PluginExport::FuncRelations)) {
        // One less each way than the picture of a placed clone, which is 56 by 46.
        EXPECT_EQ(p->get_width(), 55) << qPrintable(p->get_name());
        EXPECT_EQ(p->get_height(), 45) << qPrintable(p->get_name());
        const AttributeList& members = p->get_attributes();
        const bool user = p->get_name() == "Συνάρτηση";
        // Fatal, since members 0 and 1 are read next without a further check.
        ASSERT_EQ(members.count(), user ? 9 : 2) << qPrintable(p->get_name());
        EXPECT_EQ(members.get(0)->name, "x");
        EXPECT_EQ(members.get(0)->member_role, 1);
        EXPECT_EQ(members.get(1)->name, "y");
        EXPECT_EQ(members.get(1)->member_role, 0);
        for (int i = 0; i < members.count(); ++i) {
            EXPECT_EQ(members.get(i)->type, user ? attribute_numeric : attribute_function_member);
            EXPECT_EQ(members.get(i)->maximum, 0);
            if (i >= 2) {
                EXPECT_EQ(members.get(i)->name, "none");
                // Extra members are numbered on from 8: member 2 has role 8 and the last one,
                // member 8, has role 14.
                EXPECT_EQ(members.get(i)->member_role, 6 + i);
            }
        }
    }
}

TEST(FunctionalRelations, UserFunctionKeepsItsFormulaAndCaption)
{
    Prototype& prototype = functional("Συνάρτηση");
    EXPECT_TRUE(prototype.get_formula().isNull());
    // Set before cloning, to see whether the clone takes it over. The user function's clone does;
    // the clone of "Αναλογία" below starts with a null caption instead.
    prototype.set_caption("function");
    const std::unique_ptr<Prototype> placed = prototype.clone();
    EXPECT_TRUE(placed->get_formula().isNull()) << "a new relation has no formula yet";
    EXPECT_EQ(placed->get_caption(), "function");
    placed->set_formula("y=2*x+none");
    EXPECT_EQ(placed->get_formula(), "y=2*x+none");
    // A formula set on the clone must not reach the prototype, or later relations would start with
    // it.
    EXPECT_TRUE(prototype.get_formula().isNull());

    Prototype& proportion = functional("Αναλογία");
    proportion.set_caption("ax");
    const std::unique_ptr<Prototype> other = proportion.clone();
    EXPECT_TRUE(other->get_caption().isNull()) << "placed relations show their display name";
    EXPECT_EQ(other->get_name(), "Αναλογία");
    // This family builds its text from the coefficients, so a formula given from outside has no
    // effect.
    other->set_formula("ignored");
    EXPECT_EQ(other->get_formula(), "y=1*x");
}

TEST(FunctionalRelations, ConditionsAndInversion)
{
    const std::unique_ptr<Prototype> r = functional("Παραβολή").clone();
    EXPECT_TRUE(r->get_activation_condition().isNull());
    r->set_activation_condition(">5");
    r->set_deactivation_condition("none");
    // The flag is set by its own call, separately from the two condition texts.
    r->set_has_activation_condition(1);
    r->toggle_inverted();
    EXPECT_EQ(r->get_activation_condition(), ">5");
    EXPECT_EQ(r->get_deactivation_condition(), "none");
    EXPECT_EQ(r->has_activation_condition(), 1);
    EXPECT_EQ(r->is_inverted(), 1);
    r->toggle_inverted();
    EXPECT_EQ(r->is_inverted(), 0);

    // Made after r was changed, so a value that leaked into the prototype would show here.
    const std::unique_ptr<Prototype> fresh = functional("Παραβολή").clone();
    EXPECT_EQ(fresh->has_activation_condition(), 0) << "clones start from the defaults";
    EXPECT_EQ(fresh->get_formula(), "y=1*x^2");
}

TEST(FunctionalRelations, SharedPictureLivesWhileAClonesExists)
{
    Prototype& prototype = functional("Λογάριθμος");
    // Holds only if no other clone of this relation is alive, so a clone kept beyond its own test
    // would break it.
    EXPECT_TRUE(prototype.get_picture().isNull()) << "only the palette prototype exists";
    std::unique_ptr<Prototype> first = prototype.clone();
    std::unique_ptr<Prototype> second = prototype.clone();
    EXPECT_EQ(first->get_picture().size(), QSize(56, 46));
    EXPECT_EQ(first->shared_icon(), prototype.shared_icon());
    // Dropping one of two clones must leave the picture. It goes with the last clone, while the
    // icon and the name stay with the prototype.
    second.reset();
    EXPECT_FALSE(first->get_picture().isNull());
    first.reset();
    EXPECT_TRUE(prototype.get_picture().isNull());
    EXPECT_FALSE(prototype.get_icon().isNull());
    EXPECT_EQ(prototype.get_name(), "Λογάριθμος");
    // The temporary clone lives to the end of the full expression, so the picture still exists
    // when isNull runs.
    EXPECT_FALSE(prototype.clone()->get_picture().isNull()) << "and comes back with the next clone";
}

} // namespace
} // namespace tessary
