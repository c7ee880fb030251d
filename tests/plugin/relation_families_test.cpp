// primset's semi-quantitative relations, links and logical relations, and a
// semi-quantitative relation running in a model.

#include "plugin_fixture.h"

#include "engine/sheet_model.h"
#include "platform/notifier.h"

namespace tessary::testing {
namespace {

QStringList names_of(PluginExport kind)
{
    QStringList names;
    for (CPrototype* p : primset_prototypes(kind)) {
        names << p->GetName();
    }
    return names;
}

TEST(SemiQuantitativeRelations, FormulasScalesAndMembers)
{
    struct Row {
        const char* name;
        const char* formula;
        int scale;
        int members;
    };
    const std::vector<Row> rows{
        {"Αναλογία_", "y=a*x", 0, 3},
        {"Αντίστροφη αναλογία_", "y=a/x", 1, 3},
        {"Ανάλογο Σταθερό", "y=y0+(x-x)", 0, 4},
        {"Μεγαλώνει-Μικραίνει", "y=a-x", 3, 3},
        {"Τετράγωνο", "y=a*x^2", 0, 3},
        {"Αντίστροφο τετράγωνο", "y=a/x^2", 2, 3},
        {"Ρίζα", "y=a*sqrt(x)", 0, 3},
        {"Ημιτονοειδής_", "y=a*sin(x)", 0, 3},
        {"Συνημιτονοειδής_", "y=a*cos(x)", 0, 3},
        {"Λογαριθμική_", "y=a*log(x)", 0, 3},
        {"Εκθετική_", "y=a*exp(x)", 0, 3},
        {"Νιοστή_", "y=x^a", 0, 3},
    };
    const std::vector<CPrototype*> family = primset_prototypes(PluginExport::SemiQuantitativeRelations);
    ASSERT_EQ(family.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        CPrototype* p = family[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(p->GetName(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(p->GetFormula(), QString::fromUtf8(rows[i].formula));
        EXPECT_EQ(p->GetConstantScale(), rows[i].scale);
        EXPECT_EQ(p->GetCoefficientCount(), 0);
        ASSERT_EQ(p->GetAttributes().count(), rows[i].members);
        const std::vector<std::pair<QString, int>> roles{{"x", 1}, {"y", 0}, {"a", 2}, {"y0", 5}};
        for (int m = 0; m < rows[i].members; ++m) {
            EXPECT_EQ(p->GetAttributes().get(m)->name, roles[static_cast<size_t>(m)].first);
            EXPECT_EQ(p->GetAttributes().get(m)->member_role, roles[static_cast<size_t>(m)].second);
            EXPECT_EQ(p->GetAttributes().get(m)->type, attribute_numeric);
        }
        EXPECT_EQ(p->GetWidth(), 35);
        // A clone keeps the formula and has its own conditions and sign.
        std::unique_ptr<CPrototype> clone = p->Clone();
        clone->SetHasActivationCondition(1);
        clone->SetActivationCondition(QStringLiteral(">5"));
        clone->ToggleInverted();
        EXPECT_EQ(clone->GetFormula(), p->GetFormula());
        EXPECT_EQ(p->HasActivationCondition(), 0);
        EXPECT_EQ(p->IsInverted(), 0);
        EXPECT_EQ(clone->IsInverted(), 1);
        EXPECT_EQ(clone->GetActivationCondition(), QStringLiteral(">5"));
    }
}

TEST(SemiQuantitativeRelations, OnlyProportionalKeepsAuxiliaryFields)
{
    const std::vector<CPrototype*> family = primset_prototypes(PluginExport::SemiQuantitativeRelations);
    ASSERT_GE(family.size(), 2u);
    std::unique_ptr<CPrototype> proportional = family[0]->Clone();
    std::unique_ptr<CPrototype> inverse = family[1]->Clone();
    for (CPrototype* p : {proportional.get(), inverse.get()}) {
        p->SetAuxText(QStringLiteral("note"));
        p->SetAuxValue(7);
    }
    EXPECT_EQ(proportional->GetAuxText(), QStringLiteral("note"));
    EXPECT_EQ(proportional->GetAuxValue(), 7);
    EXPECT_NE(inverse->GetAuxValue(), 7);
}

TEST(QualitativeLinks, MembersStylesAndOwnLabels)
{
    const std::vector<CPrototype*> links = primset_prototypes(PluginExport::QualitativeRelations);
    ASSERT_EQ(links.size(), 13u);
    const std::vector<int> member_counts{2, 2, 2, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9};
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(qUtf8Printable(links[i]->GetName()));
        const AttributeList& members = links[i]->GetAttributes();
        ASSERT_EQ(members.count(), member_counts[i]);
        for (int m = 0; m < members.count(); ++m) {
            EXPECT_EQ(members.get(m)->type, attribute_object);
        }
    }
    EXPECT_EQ(links[0]->GetAttributes().get(0)->minimum, 1.0); // dotted
    EXPECT_EQ(links[1]->GetAttributes().get(0)->minimum, 0.0); // solid
    EXPECT_EQ(links[1]->GetWidth(), 16);
    EXPECT_EQ(links[8]->GetName(), QStringLiteral("Λεκτική σύνδεση 5"));

    // Changing one placed label changes neither the prototype nor another clone.
    CPrototype* labelled = links[8];
    std::unique_ptr<CPrototype> a = labelled->Clone();
    std::unique_ptr<CPrototype> b = labelled->Clone();
    EXPECT_EQ(a->GetAttributes().count(), 5);
    const QString original = labelled->GetAttributes().get(0)->text;
    EXPECT_EQ(a->GetAttributes().get(0)->text, original);
    a->GetAttributes().get(0)->text = QStringLiteral("pushes");
    EXPECT_EQ(labelled->GetAttributes().get(0)->text, original);
    EXPECT_EQ(b->GetAttributes().get(0)->text, original);
}

TEST(LogicalRelations, FormulasMembersAndFreeResult)
{
    const std::vector<CPrototype*> logical = primset_prototypes(PluginExport::LogicalRelations);
    ASSERT_EQ(names_of(PluginExport::LogicalRelations), (QStringList{"ΑΝ", "ΤΟΤΕ", "Διαφορετικά", "ΚΑΙ", "Ή", "ΟΧΙ"}));
    const std::vector<std::tuple<const char*, int, int>> rows{
        {"IF", 1, 1}, {"THEN", 1, 1}, {"ELSE", 1, 1}, {"and", 2, 0}, {"or", 2, 0}, {"not", 1, 0}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [formula, members, free_result] = rows[i];
        EXPECT_EQ(logical[i]->GetFormula(), QString::fromUtf8(formula));
        EXPECT_EQ(logical[i]->GetAttributes().count(), members);
        EXPECT_EQ(logical[i]->GetAttributes().get(0)->type, attribute_discrete);
        EXPECT_EQ(logical[i]->HasFreeResult(), free_result);
    }
    std::unique_ptr<CPrototype> source = logical[0]->Clone();
    source->SetFreeResult(0);
    EXPECT_EQ(source->Clone()->HasFreeResult(), 0); // a clone keeps its source's flag
    EXPECT_EQ(logical[0]->SelectState(0, 1), 0);
}

TEST(SemiQuantitativeRelations, RunInAModel)
{
    CPrototype* inverse
        = primset_prototype(PluginExport::SemiQuantitativeRelations, QStringLiteral("Αντίστροφη αναλογία_"));
    ASSERT_NE(inverse, nullptr);
    RecordingNotifier notifier;
    SheetModel sheet(notifier);

    // An entity of our own with two numeric attributes.
    class Thing final : public CPrototype {
    public:
        Thing()
            : CPrototype(nullptr)
        {
            picture_kind_ = 1;
            attributes_.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("kind")));
            for (const char* n : {"x", "y"}) {
                auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(n));
                a->maximum = 1000;
                a->real_valued = 1;
                a->id = attributes_.count();
                attributes_.append(std::move(a));
            }
        }
        std::unique_ptr<CPrototype> Clone() override
        {
            auto c = std::make_unique<Thing>();
            c->attributes_ = attributes_.clone();
            return c;
        }
    } thing;
    CSheetObject& o = sheet.add_object(&thing);
    CSlider* x = o.add_slider(1);
    CSlider* y = o.add_slider(2);
    x->attribute()->value = 4;
    x->lock(true);
    CSheetRelation& r = sheet.add_relation(inverse);
    ASSERT_EQ(sheet.attach(r, {x}), AttachOutcome::Attached);
    ASSERT_EQ(sheet.attach(r, {y}), AttachOutcome::Attached);
    ASSERT_NE(r.constant_control(), nullptr);
    EXPECT_EQ(r.constant_control()->value(), 100);
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(y->attribute()->value, 25);
}

} // namespace
} // namespace tessary::testing
