#include "engine/compiled_expression.h"
#include "engine/expression_checker.h"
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
    EXPECT_EQ(checker.check(), 0) << text << ": " << checker.error().text();
    EXPECT_EQ(checker.normalised_text(), text);
    CompiledExpression compiled(text);
    EXPECT_TRUE(compiled.ok()) << text;
    compiled.set_variable("x", x);
    return compiled.evaluate();
}

CPrototype& functional(const char* name)
{
    CPrototype* p = testing::primset_prototype(PluginExport::FuncRelations, QString::fromUtf8(name));
    if (p == nullptr) {
        throw std::runtime_error(std::string("no functional relation ") + name);
    }
    return *p;
}

struct FormulaCase {
    const char* name;
    std::array<int, 4> coefficients; // all 1 for the defaults
    bool set; // false: the constructed defaults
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
        const std::unique_ptr<CPrototype> relation = functional(c.name).Clone();
        ASSERT_TRUE(relation) << c.name;
        if (c.set) {
            relation->SetCoefficients(c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3]);
        }
        const QString formula = relation->GetFormula();
        EXPECT_EQ(formula, QString::fromUtf8(c.formula)) << c.name;
        EXPECT_NEAR(checked_value(formula, c.x), c.y, 1e-12) << c.formula;
    }
}

TEST(FunctionalRelations, ExtremeCoefficientsStayWellFormed)
{
    const std::unique_ptr<CPrototype> cubic = functional("Πολυώνυμο γ βαθμού").Clone();
    cubic->SetCoefficients(INT32_MIN, INT32_MAX, INT32_MIN, -1);
    EXPECT_EQ(cubic->GetFormula(), "y=0-2147483648*x^3+2147483647*x^2+0-2147483648*x+0-1");
    EXPECT_NO_THROW(checked_value(cubic->GetFormula(), 1.5));
}

TEST(FunctionalRelations, CoefficientSlots)
{
    struct Case {
        const char* name;
        int count;
        std::array<int, 4> read_back; // after SetCoefficients(7, 8, 9, 10)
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
        const std::unique_ptr<CPrototype> r = functional(c.name).Clone();
        EXPECT_EQ(r->GetCoefficientCount(), c.count) << c.name;
        r->SetCoefficients(7, 8, 9, 10);
        const std::array<int, 4> got{
            r->GetCoefficient1(), r->GetCoefficient2(), r->GetCoefficient3(), r->GetCoefficient4()};
        EXPECT_EQ(got, c.read_back) << c.name;
    }
    const std::unique_ptr<CPrototype> sine = functional("Ημιτονοειδής").Clone();
    sine->SetCoefficients(7, 8, 9, 10);
    EXPECT_EQ(sine->GetFormula(), "y=sin(x)");
}

TEST(FunctionalRelations, MembersAndSize)
{
    for (CPrototype* p : testing::primset_prototypes(PluginExport::FuncRelations)) {
        EXPECT_EQ(p->GetWidth(), 55) << qPrintable(p->GetName());
        EXPECT_EQ(p->GetHeight(), 45) << qPrintable(p->GetName());
        const AttributeList& members = p->GetAttributes();
        const bool user = p->GetName() == "Συνάρτηση";
        ASSERT_EQ(members.count(), user ? 9 : 2) << qPrintable(p->GetName());
        EXPECT_EQ(members.get(0)->name, "x");
        EXPECT_EQ(members.get(0)->member_role, 1);
        EXPECT_EQ(members.get(1)->name, "y");
        EXPECT_EQ(members.get(1)->member_role, 0);
        for (int i = 0; i < members.count(); ++i) {
            EXPECT_EQ(members.get(i)->type, user ? attribute_numeric : attribute_function_member);
            EXPECT_EQ(members.get(i)->maximum, 0);
            if (i >= 2) {
                EXPECT_EQ(members.get(i)->name, "none");
                EXPECT_EQ(members.get(i)->member_role, 6 + i);
            }
        }
    }
}

TEST(FunctionalRelations, UserFunctionKeepsItsFormulaAndCaption)
{
    CPrototype& prototype = functional("Συνάρτηση");
    EXPECT_TRUE(prototype.GetFormula().isNull());
    prototype.SetCaption("function");
    const std::unique_ptr<CPrototype> placed = prototype.Clone();
    EXPECT_TRUE(placed->GetFormula().isNull()) << "a new relation has no formula yet";
    EXPECT_EQ(placed->GetCaption(), "function");
    placed->SetFormula("y=2*x+none");
    EXPECT_EQ(placed->GetFormula(), "y=2*x+none");
    EXPECT_TRUE(prototype.GetFormula().isNull());

    CPrototype& proportion = functional("Αναλογία");
    proportion.SetCaption("ax");
    const std::unique_ptr<CPrototype> other = proportion.Clone();
    EXPECT_TRUE(other->GetCaption().isNull()) << "placed relations show their display name";
    EXPECT_EQ(other->GetName(), "Αναλογία");
    other->SetFormula("ignored");
    EXPECT_EQ(other->GetFormula(), "y=1*x");
}

TEST(FunctionalRelations, ConditionsAndInversion)
{
    const std::unique_ptr<CPrototype> r = functional("Παραβολή").Clone();
    EXPECT_TRUE(r->GetActivationCondition().isNull());
    r->SetActivationCondition(">5");
    r->SetDeactivationCondition("none");
    r->SetHasActivationCondition(1);
    r->ToggleInverted();
    EXPECT_EQ(r->GetActivationCondition(), ">5");
    EXPECT_EQ(r->GetDeactivationCondition(), "none");
    EXPECT_EQ(r->HasActivationCondition(), 1);
    EXPECT_EQ(r->IsInverted(), 1);
    r->ToggleInverted();
    EXPECT_EQ(r->IsInverted(), 0);

    const std::unique_ptr<CPrototype> fresh = functional("Παραβολή").Clone();
    EXPECT_EQ(fresh->HasActivationCondition(), 0) << "clones start from the defaults";
    EXPECT_EQ(fresh->GetFormula(), "y=1*x^2");
}

TEST(FunctionalRelations, SharedPictureLivesWhileAClonesExists)
{
    CPrototype& prototype = functional("Λογάριθμος");
    EXPECT_TRUE(prototype.GetPicture().isNull()) << "only the palette prototype exists";
    std::unique_ptr<CPrototype> first = prototype.Clone();
    std::unique_ptr<CPrototype> second = prototype.Clone();
    EXPECT_EQ(first->GetPicture().size(), QSize(56, 46));
    EXPECT_EQ(first->SharedIcon(), prototype.SharedIcon());
    second.reset();
    EXPECT_FALSE(first->GetPicture().isNull());
    first.reset();
    EXPECT_TRUE(prototype.GetPicture().isNull());
    EXPECT_FALSE(prototype.GetIcon().isNull());
    EXPECT_EQ(prototype.GetName(), "Λογάριθμος");
    EXPECT_FALSE(prototype.Clone()->GetPicture().isNull()) << "and comes back with the next clone";
}

} // namespace
} // namespace tessary
