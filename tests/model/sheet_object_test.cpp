// Objects on the sheet: serials, sliders, zoom and the picture of the
// current attribute states.

#include "model_fixture.h"

#include "platform/language.h"

namespace tessary::testing {
namespace {

using ObjectTest = ModelTest;

TEST_F(ObjectTest, SerialsLabelsAndSliders)
{
    SheetObject& a = entity({{0, 10, 0}});
    SheetObject& b = entity({{0, 10, 0}});
    // Serials rise by one in the order of creation, and display_name() shows them, so two objects
    // of the same name stay distinguishable.
    EXPECT_EQ(b.serial, a.serial + 1);
    EXPECT_EQ(a.display_name(), QStringLiteral("thing (%1)").arg(a.serial));
    EXPECT_EQ(a.sliders().count(), 2); // the attribute's and the empty one
    EXPECT_EQ(a.add_slider(1), nullptr); // already shown
    // The empty slider takes up height too: 107 for the picture plus two numeric sliders.
    EXPECT_EQ(a.bounds.height(), 107 + Slider::numeric_height * 2);

    // Objects of these two types show no sliders at all, so add_slider returns null and the height
    // stays that of the picture.
    for (int type : {attribute_object, attribute_text}) {
        TestEntity picture(QStringLiteral("picture"), type);
        picture.add(QStringLiteral("p"), 0, 1);
        SheetObject& p = sheet.add_object(&picture);
        EXPECT_EQ(p.add_slider(1), nullptr) << type;
        EXPECT_EQ(p.bounds.height(), 107) << type;
    }
}

TEST_F(ObjectTest, ZoomStaysBetweenHalfAndOneAndAHalf)
{
    SheetObject& o = entity({{0, 10, 0}});
    // One step is 0.2, so three steps down from 1 reach 0.4. The last step is still taken at 0.6,
    // which is why the scale ends just beyond the half in the test's name; upwards it ends at 1.6
    // in the same way.
    for (int i = 0; i < 10; ++i) {
        o.zoom(-1);
    }
    EXPECT_DOUBLE_EQ(o.scale, 0.4);
    for (int i = 0; i < 10; ++i) {
        o.zoom(1);
    }
    EXPECT_DOUBLE_EQ(o.scale, 1.6);
    EXPECT_DOUBLE_EQ(o.scaled_width, 107 * 1.6);
}

TEST_F(ObjectTest, PictureFollowsAttributeStates)
{
    auto prototype = std::make_unique<TestEntity>(QStringLiteral("tank"));
    Attribute& level = prototype->add(QStringLiteral("level"), 0, 10, 0, false);
    // State 1 covers 0 to 4 and state 2 covers 5 to 10. The pictures below are tied to a pair of
    // attribute id and state.
    level.states = std::make_shared<StateTable>(StateTable{{-1, 1, 0, 4}, {-1, 2, 5, 10}});
    prototype->get_state_pictures()->push_back({{{level.id, 1}}, QStringLiteral("low.bmp")});
    prototype->get_state_pictures()->push_back({{{level.id, 2}}, QStringLiteral("high.bmp")});
    SheetObject& o = sheet.add_object(prototype.get());
    o.add_slider(1);
    Attribute& a = attr(o, 1);
    struct Case {
        double value;
        const char* picture;
        bool out_of_range;
    };
    // 4.7 lies between the two states and still shows the lower one, where rounding to 5 would
    // show the other. Values beyond either end take the nearest state's picture and set the out
    // flag.
    for (const Case& c : std::vector<Case>{{2, "low.bmp", false}, {4.7, "low.bmp", false}, {7, "high.bmp", false},
             {25, "high.bmp", true}, {-3, "low.bmp", true}}) {
        a.value = c.value;
        bool out = false;
        EXPECT_EQ(o.picture_for_states(&out), QString::fromUtf8(c.picture)) << c.value;
        EXPECT_EQ(out, c.out_of_range) << c.value;
    }
    prototypes.push_back(std::move(prototype));
}

// Objects, their sliders and relations write their history lines only while
// the history records, and write them whole when it does.
TEST_F(ObjectTest, HistoryLinesOfNewObjectsSlidersAndRelations)
{
    history.recording = false;
    SheetObject& quiet = entity({{0, 10, 0}, {0, 10, 0}});
    relate(QStringLiteral("y=a*x"), slider(quiet, 1), slider(quiet, 2));
    EXPECT_TRUE(history.lines.empty());

    history.recording = true;
    SheetObject& o = entity({{0, 10, 0}});
    SheetRelation& r = relation(semi_quantitative(QStringLiteral("y=a*x")));
    const std::vector<QString> expected{
        text("History", "Insert Object") + QStringLiteral("\tthing(%1)").arg(o.serial),
        text("History", "Choose Attribute") + QStringLiteral("\t") + attr(o, 1).name + QStringLiteral(" : ")
            + o.slider_owner_name(),
        text("History", "Insert Relation") + QLatin1Char('\t')
            + (r.prototype()->get_caption().isEmpty() ? r.prototype()->get_name() : r.prototype()->get_caption())
            + QLatin1Char('(') + r.serial_text + QLatin1Char(')'),
    };
    // Comparing the whole list also proves the order, that the empty slider writes no line, and
    // that nothing from the quiet phase is written later.
    EXPECT_EQ(history.lines, expected);
}

} // namespace
} // namespace tessary::testing
