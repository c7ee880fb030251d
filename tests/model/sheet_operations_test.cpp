// The list operations that the sheet's commands stand on: lookups by file,
// free places, selection by rectangle, moving the selection, zooming all,
// the logical relations' counters, a relation's own value list, relations
// that follow their discrete members, and resetting a relation's sliders.

#include "model_fixture.h"

namespace tessary::testing {
namespace {

// A logical relation whose formula is `formula` and whose one member is
// discrete; it takes the state handed to its value list when `takes` is set.
class ChoosingRelation final : public Prototype {
public:
    // `takes` is the answer to every select_state call, whatever is asked: 0 refuses the state,
    // and 1 takes it, which value_choice reports as `changed`.
    ChoosingRelation(const QString& formula, int takes)
        : Prototype(nullptr)
        , formula_(formula)
        , takes_(takes)
    {
        name_ = formula;
        auto a0 = std::make_unique<Attribute>(attribute_discrete, QStringLiteral("1st Testing"));
        a0->maximum = 2;
        a0->value_texts = std::make_shared<QStringList>(
            QStringList{QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high")});
        attributes_.append(std::move(a0));
    }
    // A clone is built from the formula and the answer alone. Calls recorded in `asked` and an
    // int_value set on the source do not pass to it.
    std::unique_ptr<Prototype> clone() override { return std::make_unique<ChoosingRelation>(formula_, takes_); }
    QString get_formula() override { return formula_; }
    int select_state(int index, double value) override
    {
        asked.emplace_back(index, value);
        return takes_;
    }
    std::vector<std::pair<int, double>> asked;

private:
    QString formula_;
    int takes_;
};

class SheetOperationsTest : public ModelTest {
protected:
    // The picture covers 50 by 40 pixels. QRect counts its last pixel as part of itself, so an
    // entity at (100, 0) ends at (149, 39). With a picture_kind of 0 the entity is passed over by
    // find_by_file.
    SheetObject& library_entity(const QString& file, int x, int y, int picture_kind = 1)
    {
        // A picture without sliders: its bounds are its picture alone.
        auto p = std::make_unique<TestEntity>(QStringLiteral("thing"), attribute_object);
        p->set_source_file(file);
        p->set_picture_kind(picture_kind);
        p->set_width(50);
        p->set_height(40);
        SheetObject& o = sheet.add_object(p.get(), x, y);
        // add_object was given the raw pointer, so it has to run before this move empties p. The
        // fixture's list then keeps the prototype alive.
        prototypes.push_back(std::move(p));
        return o;
    }
};

TEST_F(SheetOperationsTest, FindByFileTakesOnlyLibraryEntitiesAndCleansThePath)
{
    // Added first and with the same path as `bus` below, so a lookup that ignored the picture kind
    // would return this one.
    library_entity(QStringLiteral("/lib/cars/bus.mof"), 0, 0, 0); // built in: never a file's entity
    SheetObject& car = library_entity(QStringLiteral("/lib/cars/car.mof"), 0, 0);
    SheetObject& second = library_entity(QStringLiteral("/lib/cars/car.mof"), 100, 0);
    SheetObject& bus = library_entity(QStringLiteral("/lib/cars/bus.mof"), 200, 0);

    EXPECT_EQ(sheet.objects().find_by_file(QStringLiteral("/lib/cars/car.mof")), &car);
    EXPECT_NE(sheet.objects().find_by_file(QStringLiteral("/lib/cars/car.mof")), &second);
    // Without the "." step and the doubled slash this is /lib/cars/bus.mof, the form the entity
    // was given.
    EXPECT_EQ(sheet.objects().find_by_file(QStringLiteral("/lib/./cars//bus.mof")), &bus);
    EXPECT_EQ(sheet.objects().find_by_file(QStringLiteral("/lib/cars/train.mof")), nullptr);
    EXPECT_EQ(sheet.objects().find_by_file(QString()), nullptr);
}

TEST_F(SheetOperationsTest, FreePlacesAndMovesThatKeepTheirAnchors)
{
    // Bounds: a (0,0)-(49,39), b (100,0)-(149,39), c (0,100)-(49,139).
    SheetObject& a = library_entity(QStringLiteral("/l/a.mof"), 0, 0);
    SheetObject& b = library_entity(QStringLiteral("/l/b.mof"), 100, 0);
    SheetObject& c = library_entity(QStringLiteral("/l/c.mof"), 0, 100);
    SheetObjectList& objects = sheet.objects();

    struct Case {
        const char* what;
        QRect rect;
        bool free;
    };
    // Rectangles that share a single pixel collide. The second case spans x 50 to 99 and y 0 to
    // 49, so it fits between a, which ends at 49, and b, which starts at 100. The third spans x 40
    // to 109 and meets both.
    const std::vector<Case> cases{
        {"touches a's last pixel only", QRect(49, 39, 10, 10), false},
        {"just past a, just before b", QRect(50, 0, 50, 50), true},
        {"across a and b", QRect(40, 10, 70, 5), false},
        {"everything", QRect(-10, -10, 500, 500), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(objects.is_free(k.rect), k.free);
    }
    // An object is never in its own way.
    EXPECT_TRUE(objects.is_free(QRect(10, 10, 5, 5), &a));
    // Leaving out b does not help, because it is a that covers this rectangle.
    EXPECT_FALSE(objects.is_free(QRect(10, 10, 5, 5), &b));

    // a and c move together; the anchor is taken at the first step, so both
    // keep their distance from the pointer and from each other.
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{30, 25}}) {
        // The first step only notes the pointer at (20, 20). The second, at (30, 25), is a shift
        // of (10, 5) from there, which takes c from (0, 100) to (10, 105).
        a.move_to(x, y);
        c.move_to(x, y);
    }
    EXPECT_EQ(QPoint(a.x, a.y), QPoint(10, 5));
    EXPECT_EQ(QPoint(c.x, c.y), QPoint(10, 105));
    EXPECT_EQ(QPoint(b.x, b.y), QPoint(100, 0));
    EXPECT_EQ(a.bounds.topLeft(), QPoint(10, 5));
    // The step count goes back to 0, so the next move_to counts as a first step again.
    objects.end_move();
    EXPECT_EQ(a.move_steps, 0);
    // A new move takes new anchors: the pointer at (0, 0) stays where a is.
    a.move_to(0, 0);
    a.move_to(5, 0);
    EXPECT_EQ(QPoint(a.x, a.y), QPoint(15, 5));
}

TEST_F(SheetOperationsTest, RelationsMoveAndStandInTheWay)
{
    SheetRelationList& relations = sheet.relations();
    SheetRelation& r1 = relation(std::make_unique<ChoosingRelation>(QStringLiteral("IF"), 0));
    SheetRelation& r2 = relation(std::make_unique<ChoosingRelation>(QStringLiteral("IF"), 0));
    for (SheetRelation* r : {&r1, &r2}) {
        r->width = 35;
        r->height = 35;
        r->scaled_width = 35;
        r->scaled_height = 35;
    }
    r1.place(0, 0);
    r2.place(200, 0);

    EXPECT_FALSE(relations.is_free(QRect(30, 30, 10, 10)));
    EXPECT_TRUE(relations.is_free(QRect(30, 30, 10, 10), &r1));
    // The gap runs from 35 to 199, between r1's last pixel at 34 and r2's first at 200.
    EXPECT_TRUE(relations.is_free(QRect(35, 0, 165, 35)));
    r1.move_to(10, 10, 100, 0);
    r1.move_to(20, 15, 100, 0);
    EXPECT_EQ(QPoint(r1.x, r1.y), QPoint(10, 5));
    EXPECT_EQ(QPoint(r2.x, r2.y), QPoint(200, 0));
    relations.end_move();
    EXPECT_EQ(r1.move_steps, 0);
}

TEST_F(SheetOperationsTest, ZoomAllScalesObjectsSlidersAndRelationsWithinTheLimits)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 10, 0}});
    o.place(100, 50);
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    r.width = 35;
    r.height = 35;
    r.place(200, 100);

    // Objects and relations are zoomed by separate calls, so each step needs both, or their scales
    // would drift apart.
    sheet.objects().zoom_all(+1);
    sheet.relations().zoom_all(+1);
    EXPECT_DOUBLE_EQ(o.scale, 1.2);
    // Positions are scaled along with the size: 100 and 50 times 1.2 give 120 and 60.
    EXPECT_EQ(QPoint(o.x, o.y), QPoint(120, 60));
    EXPECT_DOUBLE_EQ(slider(o, 1).scale(), 1.2);
    EXPECT_DOUBLE_EQ(o.sliders().get(o.sliders().count() - 1)->scale(), 1.2); // the empty slider too
    EXPECT_DOUBLE_EQ(r.scale, 1.2);
    EXPECT_EQ(QPoint(r.x, r.y), QPoint(240, 120));
    EXPECT_DOUBLE_EQ(r.scaled_width, 42);

    // Ten more steps are more than it takes to get from 1.2 to 1.6, so the surplus ones must leave
    // the scale at the limit. The loop downwards does the same for 0.4.
    for (int i = 0; i < 10; ++i) {
        sheet.objects().zoom_all(+1);
        sheet.relations().zoom_all(+1);
    }
    EXPECT_DOUBLE_EQ(o.scale, 1.6);
    EXPECT_DOUBLE_EQ(slider(o, 1).scale(), 1.6);
    EXPECT_DOUBLE_EQ(r.scale, 1.6);
    for (int i = 0; i < 20; ++i) {
        sheet.objects().zoom_all(-1);
        sheet.relations().zoom_all(-1);
    }
    EXPECT_DOUBLE_EQ(o.scale, 0.4);
    EXPECT_DOUBLE_EQ(slider(o, 1).scale(), 0.4);
    EXPECT_DOUBLE_EQ(r.scale, 0.4);
}

TEST_F(SheetOperationsTest, FormulaCountersAndConnectivesSkipWhatIsComputed)
{
    const auto add = [this](const char* formula, RelationKind kind) -> SheetRelation& {
        SheetRelation& r = relation(std::make_unique<ChoosingRelation>(QString::fromLatin1(formula), 0));
        r.kind = kind;
        return r;
    };
    SheetRelation& if1 = add("IF", RelationKind::Logical);
    add("THEN", RelationKind::Logical);
    // A LogicalResult relation counts for its formula just as a Logical one does, so IF comes to
    // 2; the semi-quantitative IF stays out.
    SheetRelation& if2 = add("IF", RelationKind::LogicalResult);
    add("IF", RelationKind::SemiQuantitative); // not a logical relation
    SheetRelation& and1 = add("and", RelationKind::Logical); // the plug-in's spelling
    SheetRelation& or1 = add("OR", RelationKind::Logical);
    SheetRelation& not1 = add("not", RelationKind::LogicalResult);
    add("ELSE", RelationKind::Logical);
    SheetRelationList& relations = sheet.relations();

    EXPECT_EQ(relations.count_by_formula(QStringLiteral("IF")), 2);
    EXPECT_EQ(relations.find_by_formula(QStringLiteral("IF")), &if1);
    EXPECT_EQ(relations.count_by_formula(QStringLiteral("ELSE")), 1);
    EXPECT_EQ(relations.count_by_formula(QStringLiteral("AND")), 1);
    EXPECT_EQ(relations.count_by_formula(QStringLiteral("XOR")), 0);
    EXPECT_EQ(relations.find_by_formula(QStringLiteral("XOR")), nullptr);

    // AND, OR and NOT are connectives; IF, THEN and ELSE are not. They are numbered from 0 in the
    // order they were added, so index 3 is past the end.
    EXPECT_EQ(relations.count_connectives(), 3);
    EXPECT_EQ(relations.nth_connective(0), &and1);
    EXPECT_EQ(relations.nth_connective(2), &not1);
    EXPECT_EQ(relations.nth_connective(3), nullptr);
    // A computed connective drops out and the later ones move up, so or1 takes index 0 from and1.
    // The flag on if2 serves the last check, where IF must still count 2.
    and1.set_computed(true);
    if2.set_computed(true);
    EXPECT_EQ(relations.count_connectives(), 2);
    EXPECT_EQ(relations.nth_connective(0), &or1);
    EXPECT_EQ(relations.count_by_formula(QStringLiteral("IF")), 2); // computed or not
}

TEST_F(SheetOperationsTest, ValueChoiceOpensTheListOnlyForATakenStateAtIndexMinusOne)
{
    SheetRelation& taking = relation(std::make_unique<ChoosingRelation>(QStringLiteral("IF"), 1));
    SheetRelation& refusing = relation(std::make_unique<ChoosingRelation>(QStringLiteral("IF"), 0));
    taking.prototype()->get_attributes().get(0)->int_value = 2;

    const SheetRelation::ValueChoice list = taking.value_choice(-1, 4.5);
    EXPECT_TRUE(list.changed);
    EXPECT_TRUE(list.open_list);
    EXPECT_EQ(list.texts, (QStringList{QStringLiteral("low"), QStringLiteral("mid"), QStringLiteral("high")}));
    EXPECT_EQ(list.current, 2);
    // A reference into the prototype's own record, which grows with each call, so its size is
    // checked before the next value_choice adds a second entry.
    const auto& asked = static_cast<ChoosingRelation*>(taking.prototype())->asked;
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0], std::make_pair(-1, 4.5));

    const SheetRelation::ValueChoice state = taking.value_choice(1, 0);
    EXPECT_TRUE(state.changed);
    EXPECT_FALSE(state.open_list);

    // The same index -1 as in the first call, but the prototype answers 0, so no texts are handed
    // over.
    const SheetRelation::ValueChoice refused = refusing.value_choice(-1, 0);
    EXPECT_FALSE(refused.changed);
    EXPECT_FALSE(refused.open_list);
    EXPECT_TRUE(refused.texts.isEmpty());
}

TEST_F(SheetOperationsTest, DiscreteRelationFollowsItsSliderToAnotherAttribute)
{
    auto p = std::make_unique<TestEntity>(QStringLiteral("lamp"), attribute_discrete);
    auto on = std::make_unique<Attribute>(attribute_discrete, QStringLiteral("on"));
    on->maximum = 1;
    on->value_texts = std::make_shared<QStringList>(QStringList{QStringLiteral("no"), QStringLiteral("yes")});
    p->get_attributes().append(std::move(on));
    auto colour = std::make_unique<Attribute>(attribute_discrete, QStringLiteral("colour"));
    colour->maximum = 2;
    const auto colours = std::make_shared<QStringList>(
        QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")});
    // Kept in a local so that the later check can compare pointers: the relation's member must
    // share this very list, not an equal copy.
    colour->value_texts = colours;
    p->get_attributes().append(std::move(colour));
    SheetObject& lamp = sheet.add_object(p.get());
    prototypes.push_back(std::move(p));
    Slider* s = lamp.add_slider(1);
    ASSERT_NE(s, nullptr);
    s->set_slider_pos(1, false);

    auto not_prototype = std::make_unique<TestRelation>(QStringLiteral("ΟΧΙ"), QStringLiteral("not"),
        std::vector<TestRelation::MemberRole>{{attribute_discrete, "ΟΧΙ", -1}});
    SheetRelation& r = relation(std::move(not_prototype));
    ASSERT_EQ(sheet.attach(r, {s}), AttachOutcome::Attached);
    // This reference is read again after the switch, so the relation has to change its attribute
    // in place and not replace it.
    Attribute& place = *r.prototype()->get_attributes().get(0);
    ASSERT_EQ(place.name, QStringLiteral("on"));
    ASSERT_EQ(place.int_value, 1);

    // Moving the slider is no attribute change: the relation's chosen value stays.
    s->set_slider_pos(0, true);
    EXPECT_EQ(place.int_value, 1);

    // `on` and `colour` are appended one after the other, yet add_slider took 1 for `on` and this
    // call takes 3 for `colour`: the two numbers count from different starts.
    ASSERT_EQ(lamp.sliders().choose_attribute(*s, 3), SliderList::ChoiceResult::Switched);
    EXPECT_EQ(place.name, QStringLiteral("colour"));
    EXPECT_EQ(place.value_texts, colours);
    EXPECT_EQ(place.minimum, 0);
    EXPECT_EQ(place.maximum, 2);
    EXPECT_EQ(place.int_value, s->position());
    EXPECT_EQ(r.member(0)->slider, s);

    // A relation that does not hold the slider is left alone.
    EXPECT_EQ(sheet.relations().keep_discrete_in_step(*lamp.sliders().get(lamp.sliders().count() - 1)), 0);
}

TEST_F(SheetOperationsTest, ResetSlidersGivesNumericMembersTheSliderScale)
{
    SheetObject& o = entity({{0, 69, 10}, {0, 100, 0}, {0, 5, 0}});
    // The positions 12 and 50 differ, so the shared value checked below can be traced to member 0.
    slider(o, 1).move_to_position(12, false);
    slider(o, 2).move_to_position(50, false);
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    ASSERT_EQ(sheet.attach(r, {&slider(o, 3)}), AttachOutcome::Attached);

    r.reset_sliders(false);
    EXPECT_TRUE(traced("CSheetRelation::ResetSliders()"));
    // Slider ranges of 0..69, 0..100 and 0..5 all become 1..70, the constant's place included.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Attribute& place = *r.prototype()->get_attributes().get(i);
        EXPECT_EQ(place.minimum, 1);
        EXPECT_EQ(place.maximum, 70);
        EXPECT_EQ(place.int_value, 12); // member 0's position
    }
    // With false, only the relation's places change; the sliders stay put.
    EXPECT_EQ(slider(o, 1).position(), 12);
    EXPECT_EQ(slider(o, 2).position(), 50);

    // As the user would: member 0 goes to the middle of 1..70, and its value
    // follows (0..69: position p is the value p).
    r.reset_sliders(true);
    // (1 + 70) / 2 is 35.5, cut to 35.
    EXPECT_EQ(slider(o, 1).position(), 35);
    EXPECT_EQ(slider(o, 1).attribute()->int_value, 35);
}

} // namespace
} // namespace tessary::testing
