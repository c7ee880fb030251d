// Slider values and attribute choices taken back and given again without a
// display: the very sliders come back, the bounds follow, and a restored
// input carries its relation's result with it.

#include "model_fixture.h"

#include "model/slider_mapping.h"
#include "run/slider_edits.h"

namespace tessary::testing {
namespace {

class SliderEditsTest : public ModelTest { };

TEST_F(SliderEditsTest, AttributeChoicesUndoAndRedoKeepingTheSameSliders)
{
    SheetObject& o = entity({{0, 10, 2}, {0, 100, 50}});
    SliderList& list = o.sliders();
    Slider* first = &slider(o, 1);
    ASSERT_EQ(list.count(), 3);
    const int height = o.bounds.height();
    list.remove(slider(o, 2));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(o.bounds.height(), height); // a change through the list alone
    o.sliders_changed();
    EXPECT_EQ(o.bounds.height(), height - Slider::numeric_height);

    // Shown on the empty slider, taken back, given again: the same slider.
    AttributeChoice shown(sheet, o, *list.get(1), 3);
    ASSERT_EQ(shown.result(), SliderList::ChoiceResult::Created);
    Slider* second = shown.slider();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(1), second);
    EXPECT_EQ(o.bounds.height(), height);
    shown.undo();
    EXPECT_EQ(list.count(), 2);
    EXPECT_FALSE(list.contains(second));
    EXPECT_TRUE(list.get(1)->is_empty());
    shown.redo();
    EXPECT_EQ(list.get(1), second);

    // "Nothing" on a slider no relation uses: undoable, back in its place.
    AttributeChoice removed(sheet, o, *first, 0);
    ASSERT_EQ(removed.result(), SliderList::ChoiceResult::Removed);
    EXPECT_EQ(list.get(0), second);
    removed.undo();
    EXPECT_EQ(list.get(0), first);
    EXPECT_TRUE(list.get(list.count() - 1)->is_empty());

    // An attribute another slider shows changes nothing.
    AttributeChoice same(sheet, o, *first, 3);
    EXPECT_EQ(same.result(), SliderList::ChoiceResult::Unchanged);
}

TEST_F(SliderEditsTest, RemovingARelationMemberTakesItsRelationAlongAndUndoBringsBoth)
{
    SheetObject& a = entity({{0, 10, 0}});
    SheetObject& b = entity({{0, 10, 0}});
    Slider* x = &slider(a, 1);
    SheetRelation& relation = relate(QStringLiteral("y=2*x"), *x, slider(b, 1));
    const MemberRole role = x->member_role();
    ASSERT_NE(role, MemberRole::None);
    std::vector<const void*> members;
    for (const RelationMember& m : relation.members())
        members.push_back(m.address());
    AttributeChoice removed(sheet, a, *x, 0);
    EXPECT_EQ(removed.result(), SliderList::ChoiceResult::Removed);
    EXPECT_EQ(a.sliders().count(), 1);
    EXPECT_EQ(sheet.relations().count(), 0); // the relation went with its x

    removed.undo();
    EXPECT_EQ(a.sliders().get(0), x);
    ASSERT_EQ(sheet.relations().count(), 1);
    EXPECT_EQ(sheet.relations().get(0), &relation);
    std::vector<const void*> back;
    for (const RelationMember& m : relation.members())
        back.push_back(m.address());
    EXPECT_EQ(back, members);
    EXPECT_EQ(x->member_role(), role);

    removed.redo();
    EXPECT_EQ(a.sliders().count(), 1);
    EXPECT_EQ(sheet.relations().count(), 0);
}

TEST_F(SliderEditsTest, ARestoredInputCarriesTheResultWithIt)
{
    SheetObject& a = entity({{0, 100, 10}});
    SheetObject& b = entity({{0, 100, 0}});
    Slider& x = slider(a, 1);
    Slider& y = slider(b, 1);
    relate(QStringLiteral("y=x"), x, y);
    const SliderState before = capture_slider(x);

    // A move by hand as a drag makes it.
    x.begin_drag(0);
    x.move_to_position(50, true);
    x.end_drag();
    const SliderState after = capture_slider(x);
    ASSERT_FALSE(after.same_value(before));
    EXPECT_DOUBLE_EQ(attr(b, 1).value, attr(a, 1).value);

    restore_slider(sheet, x, before);
    EXPECT_EQ(capture_slider(x), before);
    EXPECT_DOUBLE_EQ(attr(b, 1).value, position_to_value(before.position, 0, 100));
    restore_slider(sheet, x, after);
    EXPECT_EQ(capture_slider(x), after);
    EXPECT_DOUBLE_EQ(attr(b, 1).value, attr(a, 1).value);
    EXPECT_EQ(y.position(), value_to_position(attr(b, 1).value, 0, 100));
}

} // namespace
} // namespace tessary::testing
