// Member roles and relation kinds where they cross into the program as
// plain numbers: from a model file (codec and binding) and from the
// plug-in's prototypes. Every number in use keeps its meaning and comes
// back out unchanged; numbers outside the file's range are refused as
// before.

#include "model_file_fixture.h"

#include "documents/model_codec.h"

#include <climits>

namespace tessary::testing {
namespace {

class ModelNumbersTest : public ModelFileTest { };

// Objects bytes -> records -> sheet -> records -> bytes.
struct Reread {
    RestoreResult result;
    QByteArray bytes;
    std::vector<ObjectRecord> records;
};

Reread reread_objects(const QByteArray& bytes, const ListLookup& lookup, Notifier& notifier)
{
    Reread out;
    ModelRecords records;
    DecodeFailure failure;
    const PrototypeRecordKinds kinds(lookup);
    EXPECT_TRUE(decode_objects(bytes, ModelFormat::ver081, kinds, records.objects, failure))
        << qPrintable(failure.detail);
    SheetModel copy(notifier);
    out.result = restore_model(records, copy, lookup);
    if (out.result.ok) {
        out.records = capture_model(copy).records.objects;
        out.bytes = encode_objects(out.records);
    }
    expect_nothing_dangling(copy);
    return out;
}

TEST_F(ModelNumbersTest, SliderRoleNumbersOfAFileAreKeptOrRefusedAsBefore)
{
    struct Row {
        int number;
        bool kept;
    };
    // The roles the program names, numbers without a name inside -1..99
    // (kept as the file has them), and numbers outside it.
    const Row rows[] = {{-1, true}, {0, true}, {1, true}, {2, true}, {3, true}, {5, true}, {8, true}, {17, true},
        {4, true}, {42, true}, {99, true}, {-2, false}, {100, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        SheetModel model(notifier);
        place(model, QStringLiteral("car"), 10, 20, {1});
        ModelRecords records = capture_model(model).records;
        ASSERT_EQ(records.objects[0].sliders.size(), 1U);
        records.objects[0].sliders[0].member_role = row.number;
        const QByteArray bytes = encode_objects(records.objects);

        const Reread back = reread_objects(bytes, lookup, notifier);

        EXPECT_EQ(back.result.ok, row.kept) << qPrintable(back.result.detail);
        if (row.kept) {
            ASSERT_EQ(back.records.size(), 1U);
            EXPECT_EQ(back.records[0].sliders[0].member_role, row.number);
            EXPECT_EQ(back.bytes, bytes);
        } else {
            EXPECT_EQ(back.result.trace, QStringLiteral("Failed to Load Objects"));
            EXPECT_TRUE(back.result.detail.contains(QStringLiteral("member role %1 is out of range").arg(row.number)))
                << qPrintable(back.result.detail);
        }
    }
}

TEST_F(ModelNumbersTest, RolesOfAModelComeBackWithTheirMeaning)
{
    build_acceptance_model(sheet);
    const ModelRecords first = capture_model(sheet).records;
    SheetModel copy(notifier);
    ASSERT_TRUE(restore_model(first, copy, lookup).ok);

    // Input, output and constant of the semi-quantitative relation; the
    // user's function's further variable.
    SheetRelation* semi = copy.relations().find_by_name(QStringLiteral("Αναλογία_"));
    SheetRelation* function = copy.relations().find_by_name(user_function_name());
    ASSERT_NE(semi, nullptr);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(semi->member(0)->slider->member_role(), MemberRole::Input);
    EXPECT_EQ(semi->member(1)->slider->member_role(), MemberRole::Output);
    EXPECT_EQ(semi->slider_in_role(MemberRole::Constant), semi->member(2)->slider);
    EXPECT_EQ(function->member(2)->slider->member_role(), MemberRole::FirstFurtherVariable);
    EXPECT_EQ(function->index_of_role(MemberRole::FirstFurtherVariable), 2);
}

// What the plug-in's numbers mean to the program, by family.
TEST_F(ModelNumbersTest, EveryRoleAndKindOfThePlugInHasItsName)
{
    using R = MemberRole;
    struct Row {
        const char* name;
        RelationKind kind;
        std::vector<MemberRole> roles;
    };
    const std::vector<Row> rows{
        {"Αναλογία_", RelationKind::SemiQuantitative, {R::Input, R::Output, R::Constant}},
        {"Ανάλογο Σταθερό", RelationKind::SemiQuantitative, {R::Input, R::Output, R::Constant, R::StartValue}},
        {"Συνάρτηση", RelationKind::UserFunction,
            {R::Input, R::Output, further_variable(0), further_variable(1), further_variable(2), further_variable(3),
                further_variable(4), further_variable(5), further_variable(6)}},
        {"Α βαθμού Γραμμική", RelationKind::Functional, {R::Input, R::Output}},
        {"ΚΑΙ", RelationKind::Logical, {R::None, R::None}},
        {"Απλή σύνδεση", RelationKind::Link, {R::None, R::None}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SheetRelation& r = sheet.add_relation(&relation(QString::fromUtf8(row.name)), 0, 0);
        EXPECT_EQ(r.kind, row.kind);
        ASSERT_EQ(r.members_needed(), static_cast<int>(row.roles.size()));
        for (int i = 0; i < r.members_needed(); ++i) {
            EXPECT_EQ(r.member_role(i), row.roles[static_cast<size_t>(i)]) << "member " << i;
        }
    }

    // No number the plug-in hands over is lost on the way in.
    ASSERT_FALSE(lookup.relations.empty());
    for (Prototype* p : lookup.relations) {
        SCOPED_TRACE(qPrintable(p->get_name()));
        const AttributeList& members = p->get_attributes();
        const RelationKind kind = relation_kind_of(*p);
        EXPECT_NE(kind, RelationKind::None);
        if (p->get_name() != user_function_name()) {
            EXPECT_EQ(kind_number(kind), members.get(0)->type);
        }
        EXPECT_EQ(PrototypeRecordKinds(lookup).relation_kind(p->get_name()), kind_number(kind));
        for (int i = 0; i < members.count(); ++i) {
            EXPECT_EQ(role_number(role_of(*members.get(i))), members.get(i)->member_role) << "member " << i;
        }
    }
}

// A prototype whose attribute 0 names no kind and whose members carry roles
// no file could hold: a relation without a kind and with no roles, saved
// without a kind block, as before.
TEST_F(ModelNumbersTest, NumbersThePlugInShouldNotHandOverMeanNothing)
{
    auto odd = library_entity(QStringLiteral("odd"), QString(), 7);
    odd->get_attributes().get(0)->member_role = 150;
    add_numeric(*odd, QStringLiteral("x"), 0, 10, 0).member_role = INT_MIN;
    lookup.relations.push_back(odd.get());
    owned.push_back(std::move(odd));

    SheetRelation& r = sheet.add_relation(&relation(QStringLiteral("odd")), 0, 0);
    EXPECT_EQ(r.kind, RelationKind::None);
    EXPECT_FALSE(r.is_computing());
    EXPECT_EQ(r.constant_control(), nullptr);
    EXPECT_EQ(r.member_role(0), MemberRole::None);
    EXPECT_EQ(r.member_role(1), MemberRole::None);
    EXPECT_EQ(r.member_role(2), MemberRole::None); // no such member

    const ModelRecords records = capture_model(sheet).records;
    ASSERT_EQ(records.relations.size(), 1U);
    const RelationRecord& record = records.relations[0];
    EXPECT_EQ(record.kind, 0);
    EXPECT_FALSE(record.semi_quantitative || record.user_function || record.functional || record.logical);
}

} // namespace
} // namespace tessary::testing
