// primset's semi-quantitative relations, links and logical relations, and a
// semi-quantitative relation running in a model.

#include "plugin_fixture.h"

#include "platform/notifier.h"
#include "run/sheet_model.h"

namespace tessary::testing {
namespace {

// The names keep the order in which primset_prototypes lists the family, so comparing the result
// with a literal list checks order and count as well as content.
QStringList names_of(PluginExport kind)
{
    QStringList names;
    for (Prototype* p : primset_prototypes(kind)) {
        names << p->get_name();
    }
    return names;
}

// Each row is matched with the prototype at the same index, so the order of the family is part of
// what is tested. A new relation needs its row at the same position here.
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
    const std::vector<Prototype*> family = primset_prototypes(PluginExport::SemiQuantitativeRelations);
    // A fatal check, because the loop indexes the family by row and a shorter family would be read
    // past its end.
    ASSERT_EQ(family.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        Prototype* p = family[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(p->get_name(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(p->get_formula(), QString::fromUtf8(rows[i].formula));
        EXPECT_EQ(p->get_constant_scale(), rows[i].scale);
        EXPECT_EQ(p->get_coefficient_count(), 0);
        ASSERT_EQ(p->get_attributes().count(), rows[i].members);
        // One list serves every row, which uses its first `members` entries: y=a*x checks x, y and
        // a, and the relation with four members goes on to y0. The role differs from the index, as
        // x sits at index 0 with role 1.
        const std::vector<std::pair<QString, int>> roles{{"x", 1}, {"y", 0}, {"a", 2}, {"y0", 5}};
        for (int m = 0; m < rows[i].members; ++m) {
            EXPECT_EQ(p->get_attributes().get(m)->name, roles[static_cast<size_t>(m)].first);
            EXPECT_EQ(p->get_attributes().get(m)->member_role, roles[static_cast<size_t>(m)].second);
            EXPECT_EQ(p->get_attributes().get(m)->type, attribute_numeric);
        }
        EXPECT_EQ(p->get_width(), 35);
        // A clone keeps the formula and has its own conditions and sign.
        std::unique_ptr<Prototype> clone = p->clone();
        // Only the clone is written to. If it shared its condition or sign with the prototype, the
        // checks on p below would no longer read 0.
        clone->set_has_activation_condition(1);
        clone->set_activation_condition(QStringLiteral(">5"));
        clone->toggle_inverted();
        EXPECT_EQ(clone->get_formula(), p->get_formula());
        EXPECT_EQ(p->has_activation_condition(), 0);
        EXPECT_EQ(p->is_inverted(), 0);
        EXPECT_EQ(clone->is_inverted(), 1);
        EXPECT_EQ(clone->get_activation_condition(), QStringLiteral(">5"));
    }
}

// The same two writes go to both relations, and only the first in the family gives them back.
// Indices 0 and 1 are y=a*x and y=a/x in the table of the test above.
TEST(SemiQuantitativeRelations, OnlyProportionalKeepsAuxiliaryFields)
{
    const std::vector<Prototype*> family = primset_prototypes(PluginExport::SemiQuantitativeRelations);
    ASSERT_GE(family.size(), 2u);
    // Clones take the writes, so the family's own prototypes are left as they were.
    std::unique_ptr<Prototype> proportional = family[0]->clone();
    std::unique_ptr<Prototype> inverse = family[1]->clone();
    for (Prototype* p : {proportional.get(), inverse.get()}) {
        p->set_aux_text(QStringLiteral("note"));
        p->set_aux_value(7);
    }
    EXPECT_EQ(proportional->get_aux_text(), QStringLiteral("note"));
    EXPECT_EQ(proportional->get_aux_value(), 7);
    EXPECT_NE(inverse->get_aux_value(), 7);
}

TEST(QualitativeLinks, MembersStylesAndOwnLabels)
{
    const std::vector<Prototype*> links = primset_prototypes(PluginExport::QualitativeRelations);
    ASSERT_EQ(links.size(), 13u);
    // The first six links join two members; from index 6 on, a link has its index minus three, so
    // index 8 has five and index 12 has nine.
    const std::vector<int> member_counts{2, 2, 2, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9};
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(qUtf8Printable(links[i]->get_name()));
        const AttributeList& members = links[i]->get_attributes();
        ASSERT_EQ(members.count(), member_counts[i]);
        for (int m = 0; m < members.count(); ++m) {
            EXPECT_EQ(members.get(m)->type, attribute_object);
        }
    }
    // The line style is read from the minimum of the first member. The members are objects, so the
    // field is not the lower end of a value range here.
    EXPECT_EQ(links[0]->get_attributes().get(0)->minimum, 1.0); // dotted
    EXPECT_EQ(links[1]->get_attributes().get(0)->minimum, 0.0); // solid
    EXPECT_EQ(links[1]->get_width(), 16);
    EXPECT_EQ(links[8]->get_name(), QStringLiteral("Λεκτική σύνδεση 5"));

    // Changing one placed label changes neither the prototype nor another clone.
    Prototype* labelled = links[8];
    std::unique_ptr<Prototype> a = labelled->clone();
    std::unique_ptr<Prototype> b = labelled->clone();
    EXPECT_EQ(a->get_attributes().count(), 5);
    // The text is taken by value before the change, so the later comparisons do not follow an edit
    // of the label.
    const QString original = labelled->get_attributes().get(0)->text;
    EXPECT_EQ(a->get_attributes().get(0)->text, original);
    // The write goes through the clone's own attribute. With attributes shared between clones it
    // would also appear in the prototype and in b.
    a->get_attributes().get(0)->text = QStringLiteral("pushes");
    EXPECT_EQ(labelled->get_attributes().get(0)->text, original);
    EXPECT_EQ(b->get_attributes().get(0)->text, original);
}

// The three conditional words take one member and have a free result; and, or and not have none,
// and only not takes a single member.
TEST(LogicalRelations, FormulasMembersAndFreeResult)
{
    const std::vector<Prototype*> logical = primset_prototypes(PluginExport::LogicalRelations);
    // Being fatal, this comparison also fixes the family at six entries, which makes the indexing
    // by row below valid.
    ASSERT_EQ(names_of(PluginExport::LogicalRelations), (QStringList{"ΑΝ", "ΤΟΤΕ", "Διαφορετικά", "ΚΑΙ", "Ή", "ΟΧΙ"}));
    const std::vector<std::tuple<const char*, int, int>> rows{
        {"IF", 1, 1}, {"THEN", 1, 1}, {"ELSE", 1, 1}, {"and", 2, 0}, {"or", 2, 0}, {"not", 1, 0}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [formula, members, free_result] = rows[i];
        EXPECT_EQ(logical[i]->get_formula(), QString::fromUtf8(formula));
        EXPECT_EQ(logical[i]->get_attributes().count(), members);
        EXPECT_EQ(logical[i]->get_attributes().get(0)->type, attribute_discrete);
        EXPECT_EQ(logical[i]->has_free_result(), free_result);
    }
    std::unique_ptr<Prototype> source = logical[0]->clone();
    // The prototype's flag is 1, so 0 tells a copied flag from one that the clone merely got from
    // its constructor.
    source->set_free_result(0);
    EXPECT_EQ(source->clone()->has_free_result(), 0); // a clone keeps its source's flag
    EXPECT_EQ(logical[0]->select_state(0, 1), 0);
}

// Takes y=a/x through a whole run: x is held at 4, the constant stands at 100, and one step of the
// engine has to bring y to 25.
TEST(SemiQuantitativeRelations, RunInAModel)
{
    Prototype* inverse
        = primset_prototype(PluginExport::SemiQuantitativeRelations, QStringLiteral("Αντίστροφη αναλογία_"));
    ASSERT_NE(inverse, nullptr);
    // Declared before the sheet that refers to it, so it is destroyed after the sheet.
    RecordingNotifier notifier;
    SheetModel sheet(notifier);

    // An entity of our own with two numeric attributes.
    class Thing final : public Prototype {
    public:
        Thing()
            : Prototype(nullptr)
        {
            picture_kind_ = 1;
            attributes_.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("kind")));
            for (const char* n : {"x", "y"}) {
                auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(n));
                // The default maximum is 1, which would leave both the 4 given to x and the 25
                // expected for y out of range.
                a->maximum = 1000;
                a->real_valued = 1;
                // The id is taken before the append, so it equals the index the attribute is about
                // to get: 1 for x and 2 for y, after "kind" at 0. The sliders below are added with
                // these numbers.
                a->id = attributes_.count();
                attributes_.append(std::move(a));
            }
        }
        std::unique_ptr<Prototype> clone() override
        {
            auto c = std::make_unique<Thing>();
            // Replaces the attributes that the constructor has just built, so the clone carries
            // the current values and not the initial ones.
            c->attributes_ = attributes_.clone();
            return c;
        }
    } thing;
    SheetObject& o = sheet.add_object(&thing);
    Slider* x = o.add_slider(1);
    Slider* y = o.add_slider(2);
    x->attribute()->value = 4;
    // x is locked once its value is set, while y stays unlocked, which leaves y as the one to be
    // solved for.
    x->lock(true);
    SheetRelation& r = sheet.add_relation(inverse);
    // The order of attaching decides the members: x is the relation's first member and y its
    // second. Swapping the two calls would swap their parts in the formula.
    ASSERT_EQ(sheet.attach(r, {x}), AttachOutcome::Attached);
    ASSERT_EQ(sheet.attach(r, {y}), AttachOutcome::Attached);
    ASSERT_NE(r.constant_control(), nullptr);
    EXPECT_EQ(r.constant_control()->value(), 100);
    sheet.engine().Step();
    // y = a/x = 100/4 = 25.
    EXPECT_DOUBLE_EQ(y->attribute()->value, 25);
}

} // namespace
} // namespace tessary::testing
