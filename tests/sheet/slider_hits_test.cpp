// The pointer in an object's slider area: thumbs, locks and side buttons,
// the drag with its snap-back, and the choice list a release asks for.

#include "../model/fake_slider_owner.h"
#include "model/slider_list.h"
#include "platform/language.h"
#include "platform/log.h"
#include "sheet/slider_hits.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::FakeSliderOwner;

// One owner with a numeric, a discrete and an EVENTUAL attribute; the
// slider area holds the numeric slider over the empty one.
class SliderHitsTest : public ::testing::Test {
protected:
    SliderHitsTest()
    {
        owner.add(attribute_numeric, QStringLiteral("Level"), 0, 100, 50);
        owner.add_discrete(QStringLiteral("Colour"), {"red", "green", "blue", "white"});
        owner.add_discrete(QStringLiteral("Dice"), {"one", "two", "three"}, true);
        init_log();
        numeric = &list.insert(0);
    }

    // A point on the thumb of a slider at its current position.
    int thumb_x(const Slider& s) const { return static_cast<int>(s.scale() * (Slider::track_left + s.position() + 4)); }

    FakeSliderOwner owner;
    SliderList list{owner};
    Slider* numeric = nullptr;
};

TEST_F(SliderHitsTest, DragFollowsThePointerAndSnapsBackFarAway)
{
    const int start = numeric->position();
    const SliderHit hit = press_sliders(list, QPoint(thumb_x(*numeric), 10));
    ASSERT_EQ(hit.action, SliderPress::BeginDrag);
    EXPECT_TRUE(numeric->dragging());
    EXPECT_EQ(numeric->drag_start(), start);

    drag_thumb(list, QPoint(70, 10));
    // Grabbed 4 pixels right of the thumb at 35: (58 * 120 / 78 - 4) steps
    // is position 49, and 49 * 100 / 69 = 71.01 truncated.
    EXPECT_EQ(numeric->position(), 49);
    EXPECT_EQ(owner.attributes.get(0)->value, 71);

    // 49 pixels below still follows; 50 and more snap back.
    drag_thumb(list, QPoint(40, 25 + 49));
    EXPECT_NE(numeric->position(), start);
    for (const auto& [x, y] : {std::pair{40, 25 + 50}, std::pair{40, -50}, std::pair{-50, 10}, std::pair{200, 10}}) {
        drag_thumb(list, QPoint(70, 10));
        drag_thumb(list, QPoint(x, y));
        EXPECT_EQ(numeric->position(), start) << x << "," << y;
    }
    const SliderChoiceRequest up = release_sliders(list);
    EXPECT_EQ(up.slider, nullptr);
    EXPECT_FALSE(numeric->dragging());
    EXPECT_EQ(owner.history.back(), text("History", "Stop Drag") + " Level : Barrel");
}

TEST_F(SliderHitsTest, ThumbCanBeGrabbedAtEveryZoom)
{
    for (int steps : {-1, -2, 1, 2, 3}) {
        numeric->zoom(steps > 0 ? 1 : -1);
        for (int p : {5, 35, 69}) {
            owner.resolution = 70;
            numeric->set_slider_pos(p, false);
            const SliderHit hit = press_sliders(list, QPoint(thumb_x(*numeric), 10));
            EXPECT_EQ(hit.action, SliderPress::BeginDrag) << "scale " << numeric->scale() << " pos " << p;
            release_sliders(list);
        }
    }
}

TEST_F(SliderHitsTest, LockedSliderIgnoresThumbAndSideButton)
{
    EXPECT_EQ(press_sliders(list, QPoint(5, 10)).action, SliderPress::ToggleLock);
    ASSERT_TRUE(numeric->is_locked());
    EXPECT_EQ(press_sliders(list, QPoint(thumb_x(*numeric), 10)).action, SliderPress::None);
    EXPECT_FALSE(numeric->dragging());
    EXPECT_EQ(press_sliders(list, QPoint(95, 10)).action, SliderPress::None);
    EXPECT_FALSE(numeric->pressed());
    EXPECT_EQ(release_sliders(list).slider, nullptr);
    EXPECT_EQ(press_sliders(list, QPoint(5, 10)).action, SliderPress::ToggleLock);
    EXPECT_FALSE(numeric->is_locked());
}

TEST_F(SliderHitsTest, SideButtonOpensTheRightChoiceList)
{
    Slider& colour = list.insert(1); // below the numeric slider: 25..65
    EXPECT_EQ(press_sliders(list, QPoint(95, 10)).action, SliderPress::PressButton);
    SliderChoiceRequest request = release_sliders(list);
    EXPECT_EQ(request.slider, numeric);
    EXPECT_EQ(request.kind, SliderChoiceKind::Attributes);
    EXPECT_EQ(request.top, 25);

    EXPECT_EQ(press_sliders(list, QPoint(95, 25 + 30)).action, SliderPress::PressLowerButton);
    request = release_sliders(list);
    EXPECT_EQ(request.slider, &colour);
    EXPECT_EQ(request.kind, SliderChoiceKind::Values);
    EXPECT_EQ(request.top, 65);
    EXPECT_EQ(SliderList::value_choices(colour), (QStringList{"red", "green", "blue", "white"}));

    colour.choice_open = true;
    EXPECT_EQ(press_sliders(list, QPoint(95, 25 + 10)).action, SliderPress::CloseChoice);
    EXPECT_FALSE(colour.choice_open);
}

} // namespace
} // namespace tessary
