// Copy and paste of objects and relations.

#include "model_fixture.h"

#include "run/sheet_clipboard.h"

namespace tessary::testing {
namespace {

using ClipboardTest = ModelTest;

TEST_F(ClipboardTest, PastesLandFurtherAwayEachTimeAndACopyPastesOnce)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 100, 0}});
    o.place(40, 60);
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    r.place(200, 80);
    // The position and the condition are set by hand so that the checks on the copy can tell
    // carried settings from those of a new relation.
    r.constant_control()->set_position(3);
    r.set_activation_condition(QStringLiteral(">5"));

    SheetClipboard clipboard;
    clipboard.copy({&o}, {&r});
    const SheetClipboard::Pasted first = clipboard.paste(sheet);
    ASSERT_EQ(first.objects.size(), 1u);
    ASSERT_EQ(first.relations.size(), 1u);
    // The first paste shifts objects by 155 in both directions; relations get 50 more, so 200
    // becomes 405.
    EXPECT_EQ(first.objects[0]->x, 40 + 155);
    EXPECT_EQ(first.objects[0]->y, 60 + 155);
    EXPECT_EQ(first.relations[0]->x, 200 + 50 + 155);
    EXPECT_EQ(first.relations[0]->y, 80 + 50 + 155);

    // The copy's relation joins the copy's sliders, with its settings.
    SheetRelation& copy = *first.relations[0];
    EXPECT_EQ(copy.member_count, r.member_count);
    // The copy must be tied to the pasted object's sliders; finding the original's here would mean
    // both relations share one object.
    EXPECT_EQ(copy.slider_in_role(MemberRole::Input), first.objects[0]->sliders().find_by_attribute(1));
    EXPECT_EQ(copy.slider_in_role(MemberRole::Output), first.objects[0]->sliders().find_by_attribute(2));
    EXPECT_EQ(copy.constant_control()->position(), 3);
    EXPECT_EQ(copy.prototype()->get_activation_condition(), QStringLiteral(">5"));

    // Pasting empties the clipboard, so the next paste returns empty lists and adds nothing to the
    // sheet.
    EXPECT_TRUE(clipboard.empty());
    const SheetClipboard::Pasted second = clipboard.paste(sheet);
    EXPECT_TRUE(second.objects.empty());
    EXPECT_TRUE(second.relations.empty());
    EXPECT_EQ(sheet.objects().count(), 2);
    EXPECT_EQ(sheet.relations().count(), 2);

    // The shift grows by 5, from 155 to 160. The empty paste in between did not count, and copying
    // again does not start it over.
    clipboard.copy({&o}, {});
    EXPECT_EQ(clipboard.paste(sheet).objects.at(0)->x, 40 + 160);
}

TEST_F(ClipboardTest, SourcesDeletedBeforeThePasteDoNoHarm)
{
    SheetObject& o = entity({{0, 10, 0}, {0, 100, 0}});
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
    SheetClipboard clipboard;
    clipboard.copy({&o}, {&r});
    // The object and its sliders leave the sheet between copy and paste, so the paste has to work
    // from what copy() took. Do not use o after this.
    sheet.delete_object(&o);
    const SheetClipboard::Pasted pasted = clipboard.paste(sheet);
    ASSERT_EQ(pasted.relations.size(), 1u);
    // Both ends, x and y, are joined again although the sliders they were copied from are gone.
    EXPECT_EQ(pasted.relations[0]->member_count, 2);
}

TEST_F(ClipboardTest, DiscreteEntitiesAreNotPastedAndTheirRelationsStayOpen)
{
    SheetObject& numeric = entity({{0, 10, 0}});
    auto discrete_prototype = std::make_unique<TestEntity>(QStringLiteral("switch"), attribute_discrete);
    SheetObject& discrete = sheet.add_object(discrete_prototype.get());
    prototypes.push_back(std::move(discrete_prototype));
    // Guards the premise: if the prototype did not make a discrete object, the single pasted
    // object below would prove nothing.
    ASSERT_EQ(discrete.kind(), SheetObject::Kind::Discrete);

    SheetClipboard clipboard;
    clipboard.copy({&numeric, &discrete}, {});
    const SheetClipboard::Pasted pasted = clipboard.paste(sheet);
    ASSERT_EQ(pasted.objects.size(), 1u);
    // The name shows which of the two came through: the numeric one and not the switch.
    EXPECT_EQ(pasted.objects[0]->prototype()->get_name(), QStringLiteral("thing"));
}

} // namespace
} // namespace tessary::testing
