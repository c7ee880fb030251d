// The binding of sheet models to model-file records: running ids, every
// field of the records, restoring, the mode questions, missing prototypes
// and hostile records.

#include "model_file_fixture.h"

#include "platform/language.h"

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace tessary::testing {
namespace {

// The fixture adds nothing to its base. It gives these tests a suite name of their own and is the
// base of the two parameterised fixtures below.
class ModelBindingTest : public ModelFileTest { };

TEST_F(ModelBindingTest, RunningIdsGoToObjectsTheirSlidersThenRelations)
{
    SheetObject& a = place(sheet, QStringLiteral("car"), 10, 10, {1, 2});
    SheetObject& b = place(sheet, QStringLiteral("Πλαίσιο 1"), 100, 10);
    set_text(b, QStringLiteral("σημείωση"));
    SheetRelation& r = join(sheet, QStringLiteral("Αναλογία"), {{&slider(a, 1)}, {&slider(a, 2)}});

    const CapturedModel captured = capture_model(sheet);

    // Capturing also writes the ids into the live sheet. The first object takes 0 and its sliders
    // 1 and 2, the second object takes 3, and the relation follows with 4.
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(slider(a, 1).save_id, 1);
    EXPECT_EQ(slider(a, 2).save_id, 2);
    EXPECT_EQ(b.id, 3);
    EXPECT_EQ(r.file_id, 4U);
    // Two objects and two sliders make 4, which is also the first relation id, because relations
    // are numbered after everything else.
    EXPECT_EQ(captured.objects_and_sliders, 4);
    EXPECT_EQ(captured.relations, 1);
    const auto& objects = captured.records.objects;
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_TRUE(objects[0].library);
    // A library object is recorded by the path of its entity file, a built-in one by its name. The
    // library flag tells which of the two the source is.
    EXPECT_EQ(objects[0].source, QStringLiteral("/data/ActiveLibraries/cars/car.mof"));
    // The stored count is one above the number of slider records when there are sliders: 3 for
    // two. An object without sliders stores 0, not 1.
    EXPECT_EQ(objects[0].slider_count, 3);
    EXPECT_EQ(objects[0].sliders.size(), 2U);
    EXPECT_FALSE(objects[1].library);
    EXPECT_EQ(objects[1].source, QStringLiteral("Πλαίσιο 1"));
    EXPECT_EQ(objects[1].slider_count, 0);
    EXPECT_EQ(objects[1].text, QStringLiteral("σημείωση"));
    ASSERT_EQ(captured.records.relations.size(), 1U);
    // The members are the save ids of the sliders, not the id of the car that owns them.
    EXPECT_EQ(captured.records.relations[0].members, (std::vector<int>{1, 2}));
}

TEST_F(ModelBindingTest, CapturedBlocksCarryWhatTheRelationsHold)
{
    build_acceptance_model(sheet);
    const ModelRecords records = capture_model(sheet).records;
    const auto find = [&](const QString& name) -> const RelationRecord& {
        for (const RelationRecord& r : records.relations) {
            if (r.name == name) {
                return r;
            }
        }
        // The lambda returns a reference, so it needs some record to give back after a miss. The
        // failure is already noted by then; front() relies on the model having at least one
        // relation.
        ADD_FAILURE() << qPrintable(name);
        return records.relations.front();
    };

    const RelationRecord& semi = find(QStringLiteral("Αναλογία_"));
    ASSERT_TRUE(semi.semi_quantitative);
    EXPECT_EQ(semi.semi_quantitative->has_constant_slider, 1);
    // With the flag at 1 the constant field holds a slider's id, here that of the third member.
    // With the flag at 0 the same field holds a plain value, as a later test shows with 200.
    EXPECT_EQ(semi.semi_quantitative->constant, semi.members[2]);
    EXPECT_EQ(semi.semi_quantitative->activation, QStringLiteral(">5"));
    EXPECT_EQ(semi.semi_quantitative->deactivation, QStringLiteral("<1"));

    const RelationRecord& function = find(user_function_name());
    ASSERT_TRUE(function.user_function);
    EXPECT_EQ(function.user_function->member0_name, QStringLiteral("speed"));
    EXPECT_EQ(function.user_function->member1_name, QStringLiteral("fuel"));
    // The first two member names have fields of their own, and the list starts with the third.
    // Three members therefore give one further name.
    ASSERT_EQ(function.user_function->further_names.size(), 1);
    EXPECT_TRUE(function.user_function->further_names[0].startsWith(QStringLiteral("fuel")));
    // The formula is compared with the captured third name rather than a fixed one, so the test
    // does not depend on what follows "fuel" in it.
    EXPECT_EQ(function.user_function->formula, QStringLiteral("y=2*x+") + function.user_function->further_names[0]);

    const RelationRecord& linear = find(QStringLiteral("Α βαθμού Γραμμική"));
    ASSERT_TRUE(linear.functional);
    EXPECT_EQ(linear.functional->inverted, 1);
    EXPECT_EQ(linear.functional->coefficient_count, 2);
    // The array has four places whatever the count is. Two are in use here and the rest are 0.
    EXPECT_EQ(linear.functional->coefficients, (std::array<int, 4>{3, -2, 0, 0}));

    const RelationRecord& condition = find(QStringLiteral("ΑΝ"));
    ASSERT_TRUE(condition.logical);
    EXPECT_EQ(condition.logical->result_linked, 1);
    // A flag of 1 says that the member is the result of another relation, so the id at that place
    // is a relation's file id and not a slider's.
    EXPECT_EQ(condition.logical->member_is_result, (std::vector<int>{1}));
    EXPECT_EQ(condition.members, (std::vector<int>{find(QStringLiteral("ΚΑΙ")).file_id}));

    const RelationRecord& link = find(QStringLiteral("Λεκτική σύνδεση 2"));
    EXPECT_EQ(link.label, QStringLiteral("προκαλεί"));
    // A link joins whole objects, so its members are object ids.
    EXPECT_EQ(link.members, (std::vector<int>{records.objects[3].id, records.objects[4].id}));

    const SliderRecord& sky = records.objects[5].sliders[0];
    EXPECT_TRUE(sky.eventual);
    // An eventual slider carries one probability for each value of its attribute, four here.
    EXPECT_EQ(sky.probabilities, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
}

TEST_F(ModelBindingTest, RestoredModelCapturesToTheSameRecords)
{
    build_acceptance_model(sheet);
    const ModelRecords first = capture_model(sheet).records;

    SheetModel copy(notifier);
    const RestoreResult restored = restore_model(first, copy, lookup);
    ASSERT_TRUE(restored.ok) << qPrintable(restored.detail);
    EXPECT_EQ(restored.objects, static_cast<int>(first.objects.size()));
    EXPECT_EQ(restored.relations, static_cast<int>(first.relations.size()));
    const ModelRecords second = capture_model(copy).records;
    // The copy is numbered afresh when it is captured. The dumps agree only if restoring keeps the
    // order of objects, sliders and relations as well as their fields.
    EXPECT_EQ(dump(second), dump(first));
    expect_nothing_dangling(copy);

    // The restored relations are joined as the user joined them.
    SheetRelation* condition = copy.relations().find_by_name(QStringLiteral("ΑΝ"));
    SheetRelation* both = copy.relations().find_by_name(QStringLiteral("ΚΑΙ"));
    ASSERT_NE(condition, nullptr);
    ASSERT_NE(both, nullptr);
    // The nesting is held from both sides: the outer relation's member points to the inner one,
    // and the inner one lists the outer. Both ends must be restored.
    EXPECT_EQ(condition->member(0)->relation, both);
    EXPECT_EQ(both->outer_relations, (std::vector<SheetRelation*>{condition}));
    SheetRelation* semi = copy.relations().find_by_name(QStringLiteral("Αναλογία_"));
    ASSERT_NE(semi, nullptr);
    // The constant control and the third member must share one slider object, not two with equal
    // values, and that slider must know its role.
    EXPECT_EQ(semi->constant_control()->bound_slider(), semi->member(2)->slider);
    EXPECT_EQ(semi->member(2)->slider->member_role(), MemberRole::Constant);
}

// Files written here number everything 0, 1, 2...; a file may use any ids.
// Odd ids are moved far apart, so that both kinds of lookup are used.
TEST_F(ModelBindingTest, IdsFarApartAreResolvedAndCheckedAlike)
{
    build_acceptance_model(sheet);
    const ModelRecords first = capture_model(sheet).records;
    // Id 1 becomes 1000020 and id 3 becomes 3000026, while even ids stay. The results are distinct
    // as long as the even ids remain below 1000020, and they fit an int for ids up to about 2100.
    const auto moved = [](int id) { return id % 2 == 1 ? id * 1000003 + 17 : id; };
    ModelRecords scattered = first;
    for (ObjectRecord& o : scattered.objects) {
        o.id = moved(o.id);
        for (SliderRecord& s : o.sliders) {
            s.save_id = moved(s.save_id);
        }
    }
    for (RelationRecord& r : scattered.relations) {
        r.file_id = moved(r.file_id);
        for (int& m : r.members) {
            // A member of -1 is not an id and has to stay. The function would leave it too, since
            // -1 % 2 is -1 in C++, but the test here makes that plain.
            m = m == -1 ? -1 : moved(m);
        }
        // The constant is an id only when the flag is set. Moving it without the flag would change
        // a value instead of a reference.
        if (r.semi_quantitative && r.semi_quantitative->has_constant_slider != 0) {
            r.semi_quantitative->constant = moved(r.semi_quantitative->constant);
        }
    }

    SheetModel copy(notifier);
    const RestoreResult restored = restore_model(scattered, copy, lookup);
    ASSERT_TRUE(restored.ok) << qPrintable(restored.detail);
    // The comparison is with the first records, not the scattered ones, because capturing the copy
    // numbers it 0, 1, 2 again.
    EXPECT_EQ(dump(capture_model(copy).records), dump(first));
    expect_nothing_dangling(copy);

    // A far id given twice is refused like any other.
    ModelRecords twice = scattered;
    ASSERT_GE(twice.relations.size(), 2U);
    // Objects, sliders and relations share one set of ids, so a relation that takes a slider's id
    // is a duplicate although the two are of different kinds.
    twice.relations[1].file_id = twice.objects[0].sliders[0].save_id;
    SheetModel refused(notifier);
    const RestoreResult result = restore_model(twice, refused, lookup);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.detail.contains(QStringLiteral("is given twice"))) << qPrintable(result.detail);
}

TEST_F(ModelBindingTest, ConstantWithoutSliderComesBackAtItsPosition)
{
    SheetObject& a = place(sheet, QStringLiteral("car"), 10, 10, {1, 2});
    SheetRelation& semi = join(sheet, QStringLiteral("Αντίστροφη αναλογία_"), {{&slider(a, 1)}, {&slider(a, 2)}});
    // Position 2 of this control stands for the value 200. The record keeps the value, so
    // restoring has to work back from 200 to position 2.
    semi.constant_control()->set_position(2);
    const ModelRecords records = capture_model(sheet).records;
    EXPECT_EQ(records.relations[0].semi_quantitative->constant, 200);
    EXPECT_EQ(records.relations[0].semi_quantitative->has_constant_slider, 0);

    SheetModel copy(notifier);
    ASSERT_TRUE(restore_model(records, copy, lookup).ok);
    EXPECT_EQ(copy.relations().get(0)->constant_control()->position(), 2);
    EXPECT_DOUBLE_EQ(copy.relations().get(0)->constant_control()->value(), 200);
}

// Which relations of a model need the other modelling mode, and the mode
// each switch reaches: the window asks one question per switch.
struct ModeCase {
    const char* name;
    // The mode in force before the model is opened. The expected switches are counted from here.
    ModellingMode mode;
    // The order matters: the relations are joined, recorded and checked in this sequence.
    std::vector<const char*> relations;
    std::vector<ModellingMode> switches;
};

// GoogleTest finds this function through the type's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModeSwitchTest : public ModelBindingTest, public ::testing::WithParamInterface<ModeCase> { };

TEST_P(ModeSwitchTest, RelationsOfTheOtherModeNeedASwitchEach)
{
    const ModeCase& c = GetParam();
    // The two weather objects are placed in every case, also where no logical relation uses them.
    // Objects do not count for the mode; only the relation records are passed on.
    SheetObject& w1 = place(sheet, QStringLiteral("weather"), 0, 0, {2});
    SheetObject& w2 = place(sheet, QStringLiteral("weather"), 0, 0, {2});
    for (const char* name : c.relations) {
        if (QString::fromUtf8(name) == QStringLiteral("ΚΑΙ")) {
            join(sheet, QStringLiteral("ΚΑΙ"), {{&slider(w1, 2)}, {&slider(w2, 2)}});
        } else {
            // Each quantitative relation gets a car of its own, so repeated relations do not share
            // sliders.
            SheetObject& a = place(sheet, QStringLiteral("car"), 10, 10, {1, 2});
            join(sheet, QString::fromUtf8(name), {{&slider(a, 1)}, {&slider(a, 2)}});
        }
    }
    const ModelRecords records = capture_model(sheet).records;
    // In BothInTurn the first relation fits the quantitative mode, the second needs a switch to
    // logical and the third a switch back: two switches for three relations.
    EXPECT_EQ(mode_switches(records.relations, c.mode), c.switches);
    // Binding takes every relation, whatever the mode.
    SheetModel copy(notifier);
    EXPECT_TRUE(restore_model(records, copy, lookup).ok);
    EXPECT_EQ(copy.relations().count(), static_cast<int>(c.relations.size()));
    EXPECT_TRUE(notifier.messages.empty());
}

// The last argument turns the case name into the end of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, ModeSwitchTest,
    ::testing::Values(ModeCase{"LogicalInQuantitative", ModellingMode::Quantitative, {"ΚΑΙ"}, {ModellingMode::Logical}},
        ModeCase{"QuantitativeInLogical", ModellingMode::Logical, {"Αναλογία_"}, {ModellingMode::Quantitative}},
        ModeCase{"SameMode", ModellingMode::Quantitative, {"Αναλογία_"}, {}},
        ModeCase{"BothInTurn", ModellingMode::Quantitative, {"Αναλογία_", "ΚΑΙ", "Αναλογία_"},
            {ModellingMode::Logical, ModellingMode::Quantitative}}),
    [](const ::testing::TestParamInfo<ModeCase>& param_info) { return param_info.param.name; });

TEST_F(ModelBindingTest, MissingEntityIsSaidAndKeepsTheObjectsBeforeIt)
{
    place(sheet, QStringLiteral("car"), 10, 10, {1});
    place(sheet, QStringLiteral("weather"), 10, 10, {2});
    ModelRecords records = capture_model(sheet).records;
    // The path is one the lookup does not hold. It is set on the second object so that the first
    // is already made when restoring stops.
    records.objects[1].source = QStringLiteral("/data/ActiveLibraries/gone/gone.mof");

    SheetModel copy(notifier);
    const RestoreResult result = restore_model(records, copy, lookup);

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.trace, QStringLiteral("Failed to Load Objects"));
    EXPECT_TRUE(result.missing_entity);
    EXPECT_TRUE(notifier.messages.empty()); // the window says it
    // A failed restore does not undo the objects made before the failure. Whoever passes in a
    // sheet must expect it to be partly filled when ok is false.
    EXPECT_EQ(copy.objects().count(), 1);
    // The check before binding finds the same, with nothing made.
    const RestoreResult checked = check_objects(records.objects, lookup);
    EXPECT_FALSE(checked.ok);
    EXPECT_TRUE(checked.missing_entity);
}

TEST_F(ModelBindingTest, PrototypeRecordKindsAnswerFromTheLookup)
{
    const PrototypeRecordKinds kinds(lookup);
    EXPECT_EQ(kinds.object_kind(true, QStringLiteral("/data/ActiveLibraries/sky/weather.mof")), attribute_discrete);
    EXPECT_EQ(kinds.object_kind(false, QStringLiteral("Πλαίσιο 2")), attribute_text);
    // An unknown name gives an empty answer rather than a default kind, for objects and for
    // relations alike.
    EXPECT_EQ(kinds.object_kind(false, QStringLiteral("no such")), std::nullopt);
    EXPECT_EQ(kinds.relation_kind(user_function_name()), record_kind_user_function);
    // The underscore at the end is part of the name: without it this relation is functional, while
    // the one with it carries a semi-quantitative block.
    EXPECT_EQ(kinds.relation_kind(QStringLiteral("Αναλογία")), record_kind_functional);
    EXPECT_EQ(kinds.relation_kind(QStringLiteral("Απλή σύνδεση")), record_kind_link);
    EXPECT_EQ(kinds.relation_kind(QStringLiteral("ΚΑΙ")), record_kind_logical);
    EXPECT_EQ(kinds.relation_kind(QStringLiteral("no such")), std::nullopt);
}

// Records that a damaged or crafted file could hold. Each is refused, and
// whatever stays on the sheet points only at what the sheet holds.
struct HostileCase {
    const char* name;
    // The trace names the stage that refuses the record, so a case also fixes whether objects or
    // relations are to blame.
    const char* trace;
    const char* detail; // what the detail must say: which record and field
    // The function edits records just captured from a valid model, so each case differs from a
    // valid file by its own damage only.
    std::function<void(ModelRecords&)> damage;
};

RelationRecord& relation_named(ModelRecords& r, const char* name)
{
    for (RelationRecord& rel : r.relations) {
        if (rel.name == QString::fromUtf8(name)) {
            return rel;
        }
    }
    // Returning some other record would damage the wrong relation and hide a misspelt name in the
    // table. The exception makes the test fail and shows the name.
    throw std::logic_error(name);
}

// Comparisons with NaN are false, so a check such as "minimum above maximum" would let it through.
// That is why finite values need a check of their own.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The indices below follow the order in which build_acceptance_model places its objects. When that
// order changes, these cases hit other records and must be adapted.
const HostileCase hostile_cases[] = {
    // objects[0] is car a (sliders 1, 2, 3 with save ids 1, 2, 3).
    {"AttributeIndexOutsideTheEntity", "Failed to Load Objects", "attribute index 9 is not one of the entity",
        [](ModelRecords& r) { r.objects[0].sliders[0].attribute_index = 9; }},
    {"NegativeAttributeIndex", "Failed to Load Objects", "attribute index -1 is not one of the entity",
        [](ModelRecords& r) { r.objects[0].sliders[0].attribute_index = -1; }},
    {"TwoSlidersForOneAttribute", "Failed to Load Objects", "has two sliders",
        [](ModelRecords& r) { r.objects[0].sliders[1].attribute_index = r.objects[0].sliders[0].attribute_index; }},
    {"PositionZero", "Failed to Load Objects", "position 0 is outside 1..70",
        [](ModelRecords& r) { r.objects[0].sliders[0].position = 0; }},
    {"Position71", "Failed to Load Objects", "position 71 is outside 1..70",
        [](ModelRecords& r) { r.objects[0].sliders[0].position = 71; }},
    {"NotANumber", "Failed to Load Objects", "a value is not a finite number",
        [](ModelRecords& r) { r.objects[0].sliders[0].start = nan; }},
    {"Infinite", "Failed to Load Objects", "a value is not a finite number",
        [](ModelRecords& r) { r.objects[0].sliders[0].maximum = std::numeric_limits<double>::infinity(); }},
    {"MinimumAboveMaximum", "Failed to Load Objects", "minimum 10 is above maximum 5",
        [](ModelRecords& r) {
            // Both numbers are finite and fine by themselves; only their order is wrong.
            r.objects[0].sliders[0].minimum = 10;
            r.objects[0].sliders[0].maximum = 5;
        }},
    {"DuplicateSliderId", "Failed to Load Objects", "is given twice",
        [](ModelRecords& r) { r.objects[0].sliders[1].save_id = r.objects[0].sliders[0].save_id; }},
    {"SliderIdOfAnotherObject", "Failed to Load Objects", "object 1: id 3 is given twice",
        [](ModelRecords& r) { r.objects[1].id = r.objects[0].sliders[2].save_id; }},
    {"SliderCountAgainstRecords", "Failed to Load Objects", "slider count 7 with",
        [](ModelRecords& r) { r.objects[0].slider_count = 7; }},
    // objects[5] is weather w1: EVENTUAL sky (4 values), wind (2 values).
    {"MoreProbabilitiesThanValues", "Failed to Load Objects", "6 probabilities for 4 values",
        [](ModelRecords& r) { r.objects[5].sliders[0].probabilities.resize(6, 0.1); }},
    {"ProbabilityAboveOne", "Failed to Load Objects", "a probability is outside 0..1",
        [](ModelRecords& r) { r.objects[5].sliders[0].probabilities[1] = 1.5; }},
    {"ValueIndexBeyondTheValues", "Failed to Load Objects", "value index 2 is beyond the attribute's 2 values",
        [](ModelRecords& r) { r.objects[5].sliders[1].position = 2; }},
    {"EventualFlagOnAPlainValueList", "Failed to Load Objects", "is not eventual",
        [](ModelRecords& r) {
            // The attribute has two values, so two probabilities of 0.5 have the right number and
            // range. What remains wrong is the flag on an attribute that is not eventual.
            r.objects[5].sliders[1].eventual = true;
            r.objects[5].sliders[1].probabilities = {0.5, 0.5};
        }},
    {"RelationIdOfAnObject", "Failed to Load Relations", "is given twice",
        [](ModelRecords& r) { r.relations.back().file_id = r.objects[2].id; }},
    {"DuplicateRelationIds", "Failed to Load Relations", "is given twice",
        [](ModelRecords& r) { r.relations[1].file_id = r.relations[0].file_id; }},
    {"SliderPlaceGivenAnObject", "Failed to Load Relations", "member 0 refers to",
        [](ModelRecords& r) { relation_named(r, "Α βαθμού Γραμμική").members[0] = r.objects[0].id; }},
    {"SliderPlaceGivenARelation", "Failed to Load Relations", "which is no slider",
        [](ModelRecords& r) { relation_named(r, "Α βαθμού Γραμμική").members[1] = r.relations[0].file_id; }},
    {"DiscretePlaceGivenANumericSlider", "Failed to Load Relations", "of the wrong type",
        [](ModelRecords& r) { relation_named(r, "ΚΑΙ").members[0] = r.objects[0].sliders[0].save_id; }},
    {"ObjectPlaceGivenASlider", "Failed to Load Relations", "which is no object",
        [](ModelRecords& r) { relation_named(r, "Λεκτική σύνδεση 2").members[1] = r.objects[0].sliders[0].save_id; }},
    {"LinkToANumericEntity", "Failed to Load Relations", "which a link cannot join",
        [](ModelRecords& r) { relation_named(r, "Λεκτική σύνδεση 2").members[1] = r.objects[0].id; }},
    {"RelationPlaceGivenAnObject", "Failed to Load Relations", "which is no relation",
        [](ModelRecords& r) { relation_named(r, "ΑΝ").members[0] = r.objects[3].id; }},
    {"UnknownReference", "Failed to Load Relations", "member 0 refers to 4242",
        [](ModelRecords& r) { relation_named(r, "ΑΝ").members[0] = 4242; }},
    {"SelfReference", "Failed to Load Relations", "refers to the relation itself",
        [](ModelRecords& r) { relation_named(r, "ΑΝ").members[0] = relation_named(r, "ΑΝ").file_id; }},
    {"Cycle", "Failed to Load Relations", "in a loop",
        [](ModelRecords& r) {
            // The condition already has this relation as its member, so pointing member 0 back at
            // the condition closes the loop. The result flags are set to match, so that the record
            // is refused for the loop and not for its flags.
            RelationRecord& both = relation_named(r, "ΚΑΙ");
            both.logical->result_linked = 1;
            both.logical->member_is_result = {1, 0};
            both.members[0] = relation_named(r, "ΑΝ").file_id;
        }},
    {"SameMemberTwice", "Failed to Load Relations", "member 1 repeats",
        [](ModelRecords& r) {
            RelationRecord& linear = relation_named(r, "Α βαθμού Γραμμική");
            // The number of members stays the same and the id exists, so only the repetition is
            // wrong.
            linear.members[1] = linear.members[0];
        }},
    {"MoreMembersThanPlaces", "Failed to Load Relations", "members for a relation of",
        [](ModelRecords& r) {
            // The added id belongs to an existing slider, so the reference can be resolved and it
            // is the number of members that is refused.
            relation_named(r, "Α βαθμού Γραμμική").members.push_back(r.objects[2].sliders[0].save_id);
        }},
    {"ResultFlagsAgainstMembers", "Failed to Load Relations", "result flags for",
        [](ModelRecords& r) {
            // The condition has one member, so two flags no longer match it one to one.
            relation_named(r, "ΑΝ").logical->member_is_result = {1, 1};
        }},
    {"ConstantGivenAnObject", "Failed to Load Relations", "which is no numeric slider",
        [](ModelRecords& r) { relation_named(r, "Αναλογία_").semi_quantitative->constant = r.objects[0].id; }},
    {"ConstantScaleNotANumber", "Failed to Load Relations", "a constant value is not a finite number",
        [](ModelRecords& r) { relation_named(r, "Αναλογία_").semi_quantitative->scale[1] = nan; }},
    {"FiveCoefficients", "Failed to Load Relations", "coefficient count 5 is outside 0..4",
        [](ModelRecords& r) { relation_named(r, "Α βαθμού Γραμμική").functional->coefficient_count = 5; }},
    {"EightFurtherNames", "Failed to Load Relations", "8 further member names",
        [](ModelRecords& r) {
            auto& names = relation_named(r, "Συνάρτηση").user_function->further_names;
            // The list already holds what the capture gave, and the loop fills it up to eight, the
            // number that the expected detail names.
            while (names.size() < 8) {
                names.push_back(QStringLiteral("n"));
            }
        }},
    {"BlockMissing", "Failed to Load Relations", "the semi-quantitative block is missing",
        [](ModelRecords& r) { relation_named(r, "Αναλογία_").semi_quantitative.reset(); }},
    {"UnknownRelation", "Failed to Load Relations", "no relation \"no such relation\" is loaded",
        [](ModelRecords& r) { relation_named(r, "ΑΝ").name = QStringLiteral("no such relation"); }},
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileRecordTest : public ModelBindingTest, public ::testing::WithParamInterface<HostileCase> { };

TEST_P(HostileRecordTest, IsRefusedWithNothingDangling)
{
    build_acceptance_model(sheet);
    ModelRecords records = capture_model(sheet).records;
    // The damage is done to the records, after the capture. The source sheet stays valid, so a
    // refusal can come only from reading the records.
    GetParam().damage(records);

    SheetModel copy(notifier);
    const RestoreResult result = restore_model(records, copy, lookup);

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.trace, QString::fromUtf8(GetParam().trace));
    // The detail is searched for a part, not compared whole, so the table can leave out ids and
    // names that depend on the acceptance model.
    EXPECT_TRUE(result.detail.contains(QString::fromUtf8(GetParam().detail))) << qPrintable(result.detail);
    // A refused relation record keeps every relation off the sheet.
    EXPECT_EQ(copy.relations().count(), 0);
    expect_nothing_dangling(copy);

    // The checks before binding refuse it the same way, with nothing made.
    RestoreResult checked = check_objects(records.objects, lookup);
    // Relations are checked against the objects, so they are looked at only when the objects pass.
    // Restoring reports an object fault first too, and the traces can be compared.
    if (checked.ok) {
        checked = check_relations(records.objects, records.relations, lookup);
    }
    EXPECT_FALSE(checked.ok);
    EXPECT_EQ(checked.trace, result.trace);
    // The full texts must match, so a change to a message or to the order of checks has to be made
    // for both ways of refusing a record.
    EXPECT_EQ(checked.detail, result.detail);
}

INSTANTIATE_TEST_SUITE_P(Records, HostileRecordTest, ::testing::ValuesIn(hostile_cases),
    [](const ::testing::TestParamInfo<HostileCase>& param_info) { return param_info.param.name; });

} // namespace
} // namespace tessary::testing

namespace tessary::testing {
namespace {

TEST_F(ModelBindingTest, RestoredRelationsResetTheirMembersAndKeepTheFilesPositions)
{
    SheetObject& a = place(sheet, QStringLiteral("car"), 10, 10, {1, 2});
    // The two positions differ from each other and from the middle of 1..70, so a slider that was
    // reset or swapped on restoring would show.
    slider(a, 1).move_to_position(12, false);
    slider(a, 2).move_to_position(50, false);
    join(sheet, QStringLiteral("Αναλογία_"), {{&slider(a, 1)}, {&slider(a, 2)}});
    const ModelRecords records = capture_model(sheet).records;

    SheetModel copy(notifier);
    const RestoreResult restored = restore_model(records, copy, lookup);
    ASSERT_TRUE(restored.ok) << qPrintable(restored.detail);
    SheetObject& b = *copy.objects().get(0);
    SheetRelation& r = *copy.relations().get(0);
    // The sliders stand where the file put them, not in the middle.
    EXPECT_EQ(slider(b, 1).position(), 12);
    EXPECT_EQ(slider(b, 2).position(), 50);
    for (int i = 0; i < r.member_count; ++i) {
        SCOPED_TRACE(i);
        // Inside the loop this name hides the helper that places objects on the sheet.
        const Attribute& place = *r.prototype()->get_attributes().get(i);
        EXPECT_EQ(place.minimum, 1);
        EXPECT_EQ(place.maximum, 70);
        // Each place is expected to hold 12, the second one too, although its slider stands at 50.
        // The value equals the first slider's position, and the places run over 1..70 like slider
        // positions.
        EXPECT_EQ(place.int_value, 12);
    }
}

} // namespace
} // namespace tessary::testing
