// Relations on the sheet: the attach rules, conditions, logical values, the
// constant control, the delete cascade and detaching.

#include "model_fixture.h"

#include "platform/language.h"

namespace tessary::testing {
namespace {

using RelationTest = ModelTest;

// The first member carries the relation's own name and any other is called "second". The names
// passed in are Greek, so they have to go through fromUtf8; fromLatin1 would garble them. Every
// caller here passes 0 as the free result.
std::unique_ptr<TestRelation> logical(const char* name, int inputs, int free_result)
{
    std::vector<TestRelation::MemberRole> members;
    for (int i = 0; i < inputs; ++i) {
        members.push_back({attribute_discrete, i == 0 ? name : "second", -1});
    }
    auto r = std::make_unique<TestRelation>(QString::fromUtf8(name), QString::fromUtf8(name), members);
    r->set_free_result(free_result);
    return r;
}

// The object comes back with one yes/no slider, reached as slider(o, 1). The prototype goes into
// `keep` only after add_object, because the move empties p, and it must stay there as long as the
// sheet uses it.
SheetObject& discrete_entity(ModelTest& t, SheetModel& sheet, std::vector<std::unique_ptr<Prototype>>& keep)
{
    (void)t;
    auto p = std::make_unique<TestEntity>(QStringLiteral("switch"), attribute_discrete);
    auto a = std::make_unique<Attribute>(attribute_discrete, QStringLiteral("on"));
    a->maximum = 1;
    a->value_texts = std::make_shared<QStringList>(QStringList{QStringLiteral("no"), QStringLiteral("yes")});
    p->get_attributes().append(std::move(a));
    SheetObject& o = sheet.add_object(p.get());
    o.add_slider(1);
    keep.push_back(std::move(p));
    return o;
}

// What check() may change: nothing of the relation, the target or the
// relations around them.
QString attach_state(const SheetRelation& r, const RelationMember& target)
{
    // The member count has to stay the first part, because the outcome loop cuts the text at its
    // first space to read it back. The kinds are listed for all needed places, so places still
    // open are compared as well.
    QStringList parts{QString::number(r.member_count), QString::number(r.result_linked() ? 1 : 0)};
    for (int i = 0; i < r.members_needed(); ++i)
        parts << QString::number(r.member_kind(i));
    if (target.slider)
        parts << QString::number(role_number(target.slider->member_role())) << target.slider->attribute()->name;
    if (target.relation)
        parts << QString::number(target.relation->outer_relations.size());
    return parts.join(QLatin1Char(' '));
}

TEST_F(RelationTest, CheckTellsEveryOutcomeWithoutChangingAnythingAndAttachAgrees)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}, {0, 10, 0}});
    SheetObject& d = discrete_entity(*this, sheet, prototypes);
    SheetRelation& first = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    SheetRelation& switched = relation(logical("ΟΧΙ", 1, 0));
    // This hold on d's slider is what the last case runs into as DuplicateDiscrete. Likewise
    // `first` holds sliders 1 and 2, the pair that the DuplicateNumeric case repeats.
    ASSERT_EQ(sheet.attach(switched, {&slider(d, 1)}), AttachOutcome::Attached);

    struct Case {
        const char* what;
        std::function<SheetRelation&()> make;
        std::function<void(SheetRelation&)> prepare;
        RelationMember target;
        AttachOutcome outcome;
    };
    const auto none = [](SheetRelation&) {};
    const auto attach_x
        = [&](SheetRelation& r) { ASSERT_EQ(sheet.attach(r, {&slider(o, 1)}), AttachOutcome::Attached); };
    const auto proportional = [&]() -> SheetRelation& { return relation(semi_quantitative(QStringLiteral("y=a*x"))); };
    const auto negation = [&]() -> SheetRelation& { return relation(logical("ΟΧΙ", 1, 0)); };
    // The second member is slider 3 and not 2, since sliders 1 and 2 together would repeat `first`
    // and be refused as DuplicateNumeric.
    const auto complete = [&](SheetRelation& r) {
        attach_x(r);
        ASSERT_EQ(sheet.attach(r, {&slider(o, 3)}), AttachOutcome::Attached);
        ASSERT_EQ(sheet.attach(r, {&slider(o, 4)}), AttachOutcome::Attached);
    };
    const std::vector<Case> cases{
        {"a numeric slider as input", proportional, none, {&slider(o, 3)}, AttachOutcome::Attached},
        {"a discrete slider as numeric member", proportional, none, {&slider(d, 1)}, AttachOutcome::WrongTarget},
        {"an object as numeric member", proportional, none, {nullptr, &o}, AttachOutcome::WrongTarget},
        {"nothing", proportional, none, {}, AttachOutcome::WrongTarget},
        {"a relation that is not a result", proportional, none, {nullptr, nullptr, &first}, AttachOutcome::WrongTarget},
        {"the result of a logical relation into y", proportional, attach_x, {nullptr, nullptr, &switched},
            AttachOutcome::Attached},
        {"the same slider twice", proportional, attach_x, {&slider(o, 1)}, AttachOutcome::AlreadyMember},
        {"the same two objects again", proportional, attach_x, {&slider(o, 2)}, AttachOutcome::DuplicateNumeric},
        {"a full relation", proportional, complete, {&slider(o, 2)}, AttachOutcome::RelationComplete},
        {"a discrete property in a second relation", negation, none, {&slider(d, 1)}, AttachOutcome::DuplicateDiscrete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        SheetRelation& r = c.make();
        c.prepare(r);
        // Taken after prepare, so that members attached on purpose do not show up as a change made
        // by check().
        const QString before = attach_state(r, c.target);
        EXPECT_EQ(sheet.relations().check(r, c.target), c.outcome);
        EXPECT_EQ(attach_state(r, c.target), before);
        EXPECT_EQ(sheet.attach(r, c.target), c.outcome);
        // The count may differ from the first part of `before` only when the outcome is Attached;
        // a refused target leaves it alone.
        EXPECT_EQ(
            r.member_count != before.section(QLatin1Char(' '), 0, 0).toInt(), c.outcome == AttachOutcome::Attached);
        EXPECT_TRUE(notifier.messages.empty()); // the model says nothing itself
        // Leftovers would spoil later steps: the full relation ties sliders 1 and 3, the pair that
        // `fan` needs below. Removing the relation that took the result of `switched` leaves
        // `switched` itself standing, and the last case still needs its hold on d.
        sheet.relations().remove(&r);
    }

    // A relation offered as its own member, and a cycle.
    SheetRelation& self = relation(semi_quantitative(QStringLiteral("y=a*x")));
    attach_x(self);
    EXPECT_EQ(sheet.relations().check(self, {nullptr, nullptr, &self}), AttachOutcome::WrongTarget);
    SheetRelation& outer = relation(logical("ΚΑΙ", 2, 0));
    SheetRelation& inner = relation(logical("ΚΑΙ", 2, 0));
    ASSERT_EQ(sheet.attach(outer, {nullptr, nullptr, &inner}), AttachOutcome::Attached);
    EXPECT_EQ(sheet.relations().check(inner, {nullptr, nullptr, &outer}), AttachOutcome::Cycle);

    // A shared input alone is no duplicate: fan-out is allowed.
    SheetRelation& fan = relation(semi_quantitative(QStringLiteral("y=a*x")));
    EXPECT_EQ(sheet.attach(fan, {&slider(o, 1)}), AttachOutcome::Attached);
    // Sliders 1 and 3 are a new pair, though slider 1 is already the input of `first`; only the
    // whole pair counts as a repeat.
    EXPECT_EQ(sheet.attach(fan, {&slider(o, 3)}), AttachOutcome::Attached);

    // Constants stay constants and inputs stay out of constants.
    EXPECT_EQ(sheet.attach(first, {&slider(o, 4)}), AttachOutcome::Attached);
    // Slider 4 fills the third place of y=a*x, which is the constant. From then on it is refused
    // as an input elsewhere.
    EXPECT_EQ(slider(o, 4).member_role(), MemberRole::Constant);
    EXPECT_EQ(first.constant_control()->bound_slider(), &slider(o, 4));
    SheetRelation& other = relation(semi_quantitative(QStringLiteral("y=a*x")));
    EXPECT_EQ(sheet.relations().check(other, {&slider(o, 4)}), AttachOutcome::ConstantRole);
    EXPECT_EQ(sheet.attach(other, {&slider(o, 4)}), AttachOutcome::ConstantRole);
    EXPECT_EQ(sheet.attach(other, {&slider(o, 3)}), AttachOutcome::Attached);
    EXPECT_EQ(sheet.attach(other, {&slider(o, 2)}), AttachOutcome::Attached);
    EXPECT_EQ(sheet.attach(other, {&slider(o, 1)}), AttachOutcome::ConstantRole); // x cannot become a constant
    EXPECT_EQ(sheet.attach(first, {&slider(o, 3)}), AttachOutcome::RelationComplete);
}

// y=a*x has three places, and two filled ones are enough: the answer is false with none or one,
// and true with two or three.
TEST_F(RelationTest, RequiredMembersEndBeforeTheConstant)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}});
    SheetRelation& r = relation(semi_quantitative(QStringLiteral("y=a*x")));
    EXPECT_FALSE(r.has_required_members());
    ASSERT_EQ(sheet.attach(r, {&slider(o, 1)}), AttachOutcome::Attached);
    EXPECT_FALSE(r.has_required_members());
    ASSERT_EQ(sheet.attach(r, {&slider(o, 2)}), AttachOutcome::Attached);
    EXPECT_TRUE(r.has_required_members()); // the constant is attached apart
    ASSERT_EQ(sheet.attach(r, {&slider(o, 3)}), AttachOutcome::Attached);
    EXPECT_TRUE(r.has_required_members());
}

TEST_F(RelationTest, ConstantTakesItsControlOrItsBoundSlider)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 1000, 0}, {0, 69, 0}});
    slider(o, 1).lock(true);
    attr(o, 1).value = 2;
    SheetRelation& r = relation(semi_quantitative(QStringLiteral("y=a*x"), 2));
    ASSERT_EQ(r.constant_control()->value(), 1000);
    sheet.attach(r, {&slider(o, 1)});
    sheet.attach(r, {&slider(o, 2)});
    // Scale 2 offers 1000, 2000 and 3000, and position 3 picks 3000. With x at 2 the step gives
    // 6000, which is kept although the slider of y spans only 0 to 1000.
    r.constant_control()->set_position(3);
    sheet.engine().Step();
    EXPECT_DOUBLE_EQ(attr(o, 2).value, 6000);

    ASSERT_EQ(sheet.attach(r, {&slider(o, 3)}), AttachOutcome::Attached);
    // The bound slider takes over from the control: 4 times 2 gives 8, where the control's 3000
    // would give 6000 again.
    attr(o, 3).start = 4;
    sheet.engine().Step(); // an unmoved slider stands for its start value
    EXPECT_DOUBLE_EQ(attr(o, 2).value, 8);
    // Moving the bound slider into a zone moves the control with it.
    slider(o, 3).set_slider_pos(60, false);
    EXPECT_EQ(r.constant_control()->position(), 2);
}

TEST(ConstantControl, ScalesPressesAndTypedValues)
{
    // Scale 3 falls from 100 to 1 where the others rise. A number outside 1 to 3, such as 0 or 7,
    // gives the plain values 1, 2 and 3.
    for (const auto& [scale, values] : std::vector<std::pair<int, std::array<double, 3>>>{
             {1, {100, 200, 300}}, {2, {1000, 2000, 3000}}, {3, {100, 50, 1}}, {0, {1, 2, 3}}, {7, {1, 2, 3}}}) {
        EXPECT_EQ(ConstantControl::scale_values(scale), values) << scale;
    }
    // Presses at 18 and at 0 hit none of the three positions and give 0, so a caller must be ready
    // for 0 besides 1, 2 and 3.
    for (const auto& [x, position] :
        std::vector<std::pair<int, int>>{{1, 1}, {9, 1}, {12, 2}, {18, 0}, {30, 3}, {0, 0}}) {
        EXPECT_EQ(ConstantControl::position_at(x), position) << x;
    }
    // A comma works as the decimal mark, a number is read up to the first letter, and a text
    // without a number gives 0.
    EXPECT_DOUBLE_EQ(ConstantControl::parse_value(QStringLiteral("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(ConstantControl::parse_value(QStringLiteral("12abc")), 12);
    EXPECT_DOUBLE_EQ(ConstantControl::parse_value(QStringLiteral("abc")), 0);
}

TEST_F(RelationTest, ConditionTexts)
{
    struct Case {
        const char* text;
        double v;
        bool holds;
    };
    // An operator is required: a bare "5" does not hold even for 5, nor does an empty text. =<
    // means the same as <=, and <> means unequal. A limit that is no number acts as 0 would, so
    // ">x" holds for 1.
    for (const Case& c : std::vector<Case>{{">=5", 5, true}, {">=5", 6, true}, {">=5", 4.9, false}, {"=5", 5, true},
             {"=5", 5.1, false}, {">5", 5, false}, {"<3", 2, true}, {"<=3", 3, true}, {"=<3", 3, true},
             {"<>5", 4, true}, {"<>5", 5, false}, {"5", 5, false}, {"", 0, false}, {">x", 1, true}}) {
        EXPECT_EQ(condition_text_holds(QString::fromUtf8(c.text), c.v), c.holds) << c.text << " " << c.v;
    }
    SheetRelation& r = relation(semi_quantitative(QStringLiteral("y=a*x")));
    // The word "none" sets no limit, so even -1e9 passes. The second argument of condition_holds
    // picks the condition: 2 for deactivation, 1 for activation.
    r.prototype()->set_deactivation_condition(QStringLiteral("none"));
    EXPECT_TRUE(r.condition_holds(-1e9, 2));
    r.set_activation_condition(QStringLiteral(">=2"));
    EXPECT_EQ(r.prototype()->has_activation_condition(), 1);
    EXPECT_TRUE(r.condition_holds(2, 1));
}

// Loading a model sets a condition on relation after relation: the member
// index must not be thrown away for each of them (a rebuild of the whole
// index per relation), while the engine must still see every such edit.
TEST_F(RelationTest, ConditionEditsKeepTheMemberIndexButNotTheEngineBinding)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}});
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    // This query makes sure the index stands before its builds are counted; otherwise a first
    // build could be charged to the first edit.
    ASSERT_EQ(sheet.relations().relations_with(&slider(o, 1)), std::vector<SheetRelation*>{&r});
    const int builds = sheet.relations().member_index_builds();

    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Edit> edits{
        {"activation", [&] { r.set_activation_condition(QStringLiteral(">5")); }},
        {"deactivation", [&] { r.set_deactivation_condition(QStringLiteral("<2")); }},
        {"inversion", [&] { r.toggle_inverted(); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        const unsigned before = sheet.relations().generation();
        e.apply();
        EXPECT_NE(sheet.relations().generation(), before);
        // The query has to come before the build count is read: an index that was thrown away
        // would be rebuilt here and push the count up.
        EXPECT_EQ(sheet.relations().relations_with(&slider(o, 1)), std::vector<SheetRelation*>{&r});
        EXPECT_EQ(sheet.relations().member_index_builds(), builds);
    }

    // A member change is seen at once.
    SheetRelation& second = relate(QStringLiteral("y=a*x"), slider(o, 3), slider(o, 1));
    EXPECT_EQ(sheet.relations().relations_with(&slider(o, 1)), (std::vector<SheetRelation*>{&r, &second}));
    // This takes slider 2 out of r. No other relation holds it, so the index must now give an
    // empty list and not the old entry.
    r.drop_last_member();
    EXPECT_TRUE(sheet.relations().relations_with(&slider(o, 2)).empty());
}

TEST_F(RelationTest, DeletingAndFeedingIfDeletesBoth)
{
    SheetObject& d1 = discrete_entity(*this, sheet, prototypes);
    SheetObject& d2 = discrete_entity(*this, sheet, prototypes);
    SheetRelation& conjunction = relation(logical("ΚΑΙ", 2, 0));
    ASSERT_EQ(sheet.attach(conjunction, {&slider(d1, 1)}), AttachOutcome::Attached);
    ASSERT_EQ(sheet.attach(conjunction, {&slider(d2, 1)}), AttachOutcome::Attached);
    SheetRelation& condition = relation(logical("ΑΝ", 1, 0));
    // The result of the conjunction takes the place of a slider, and that place changes its kind
    // from discrete to result link.
    ASSERT_EQ(sheet.attach(condition, {nullptr, nullptr, &conjunction}), AttachOutcome::Attached);
    EXPECT_TRUE(condition.result_linked());
    EXPECT_EQ(condition.member_kind(0), attribute_result_link);
    ASSERT_EQ(sheet.relations().count(), 2);

    // `condition` would lose its only member, so it goes as well. Both references are dead after
    // this line, so only the sheet, the sliders and the history are asked.
    sheet.relations().remove(&conjunction);
    EXPECT_EQ(sheet.relations().count(), 0);
    EXPECT_EQ(slider(d1, 1).member_role(), MemberRole::None);
    EXPECT_EQ(
        history.lines.back().startsWith(text(QStringLiteral("History"), QStringLiteral("Delete Relation"))), true);
}

TEST_F(RelationTest, CascadeStopsOnRelationsThatTakeEachOther)
{
    SheetRelation& a = relation(logical("ΚΑΙ", 2, 0));
    SheetRelation& b = relation(logical("ΚΑΙ", 2, 0));
    ASSERT_EQ(sheet.attach(a, {nullptr, nullptr, &b}), AttachOutcome::Attached);
    // The attach rules refuse the loop; the cascade must stand it all the same.
    ASSERT_EQ(sheet.attach(b, {nullptr, nullptr, &a}), AttachOutcome::Cycle);
    // add_member goes past the rules of sheet.attach and closes the loop. Removing a then takes b
    // along, which itself holds a, so the cascade has to end after deleting each of them once.
    b.add_member({nullptr, nullptr, &a}, false);
    sheet.relations().remove(&a);
    EXPECT_EQ(sheet.relations().count(), 0);
}

TEST_F(RelationTest, LogicalValues)
{
    SheetObject& d1 = discrete_entity(*this, sheet, prototypes);
    SheetObject& d2 = discrete_entity(*this, sheet, prototypes);
    SheetRelation& conjunction = relation(logical("ΚΑΙ", 2, 0));
    sheet.attach(conjunction, {&slider(d1, 1)});
    sheet.attach(conjunction, {&slider(d2, 1)});
    SheetRelation& negation = relation(logical("ΟΧΙ", 1, 0));
    sheet.attach(negation, {nullptr, nullptr, &conjunction});
    // The values are read straight after the sliders are set, without an engine step. With 1 and 0
    // the conjunction is false, and the negation, fed by its result, is true.
    for (const auto& [p1, p2] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        slider(d1, 1).set_slider_pos(p1, false);
        slider(d2, 1).set_slider_pos(p2, false);
        EXPECT_EQ(conjunction.logical_value(), p1 == 1 && p2 == 1);
        EXPECT_EQ(negation.logical_value(), !(p1 == 1 && p2 == 1));
    }
}

TEST_F(RelationTest, DetachingSlidersAndObjects)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}});
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    ASSERT_EQ(sheet.attach(r, {&slider(o, 3)}), AttachOutcome::Attached);

    // Removing the constant's slider only shortens the relation.
    ASSERT_TRUE(o.sliders().remove(slider(o, 3)));
    ASSERT_EQ(sheet.relations().count(), 1);
    // r still exists here and may be read; once the input's slider is removed below, the reference
    // is dead.
    EXPECT_EQ(r.member_count, 2);
    EXPECT_EQ(r.constant_control()->bound_slider(), nullptr);

    // Removing the input's slider deletes the relation.
    ASSERT_TRUE(o.sliders().remove(slider(o, 1)));
    EXPECT_EQ(sheet.relations().count(), 0);
    EXPECT_EQ(slider(o, 2).member_role(), MemberRole::None);

    // Deleting an object deletes the relations it takes part in.
    SheetObject& other = entity({{0, 10, 0}});
    relate(QStringLiteral("y=a*x"), slider(other, 1), slider(o, 2));
    sheet.delete_object(&other);
    EXPECT_EQ(sheet.relations().count(), 0);
    EXPECT_EQ(sheet.objects().count(), 1);
    sheet.engine().Step(); // nothing dangles
}

TEST_F(RelationTest, LockLookFollowsLockedMembers)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}});
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    slider(o, 1).lock(true);
    slider(o, 2).lock(true);
    sheet.relations().update_lock_look(&slider(o, 1), false);
    EXPECT_TRUE(r.locked_look());
    slider(o, 1).lock(false);
    sheet.relations().update_lock_look(&slider(o, 1), true);
    EXPECT_TRUE(r.locked_look()); // y is still locked
    slider(o, 2).lock(false);
    sheet.relations().update_lock_look(&slider(o, 2), true);
    // The look goes only when no member is locked any more: freeing x alone left it on because of
    // y.
    EXPECT_FALSE(r.locked_look());
}

} // namespace
} // namespace tessary::testing
