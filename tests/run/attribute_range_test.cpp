// The range dialog's checks and the zoom steps of the sheet.

#include "model_fixture.h"

#include "run/attribute_range.h"
#include "run/sheet_zoom.h"

#include <limits>

namespace tessary::testing {
namespace {

using AttributeRangeTest = ModelTest;

// A range is accepted when minimum < maximum, the start lies between them and both ends stay
// within the display range. The limits themselves are allowed, so 0 to 100 starting at 0 passes,
// and a comma counts as a decimal point, so "2,5" is 2.5. "nan" and "inf" are texts that QString
// can turn into numbers, so parsing alone does not refuse them.
TEST_F(AttributeRangeTest, RangesOutsideTheDisplayRangeOrNotNumbersAreRefused)
{
    SheetObject& o = entity({{0, 100, 50}});
    Attribute& a = attr(o, 1);
    a.display_minimum = 0;
    a.display_maximum = 100;
    const struct {
        const char* minimum;
        const char* maximum;
        const char* start;
        bool accepted;
    } cases[] = {
        {"10", "50", "20", true}, {"0", "100", "0", true}, {"2,5", "7.5", "3", true},
        {"5", "3", "3", false}, // minimum above maximum
        {"0", "0", "0", false}, // an empty range
        {"10", "50", "60", false}, // start above maximum
        {"-1", "50", "0", false}, // below the display range
        {"10", "101", "20", false}, {"abc", "50", "20", false}, {"10", "50", "", false}, {"nan", "50", "20", false},
        {"10", "inf", "20", false}, {"1e300", "1e301", "1e300", false}, {"10x", "50", "20", false},
        {"12345678901", "50", "20", false}, // longer than the field
    };
    for (const auto& c : cases) {
        const RangeVerdict v = check_attribute_range(
            a, QString::fromUtf8(c.minimum), QString::fromUtf8(c.maximum), QString::fromUtf8(c.start));
        EXPECT_EQ(v.accepted, c.accepted) << c.minimum << " " << c.maximum << " " << c.start;
    }
    // The refusal names the permitted display range, so the user can see what would be accepted.
    EXPECT_TRUE(range_refusal_text(a).endsWith(QStringLiteral("0-100")));
}

TEST_F(AttributeRangeTest, AnAcceptedRangeMovesTheSliderToItsStartAndIsRecorded)
{
    SheetObject& o = entity({{0, 100, 50}});
    Attribute& a = attr(o, 1);
    a.display_maximum = 100;
    Slider& s = slider(o, 1);
    // Set beforehand so that the check below can see the flag being cleared.
    s.moved = true;
    const int before = s.position();
    const RangeVerdict v = check_attribute_range(a, QStringLiteral("10"), QStringLiteral("50"), QStringLiteral("10"));
    ASSERT_TRUE(v.accepted);
    // The numbers come from the accepted verdict; the typed texts go along with it and a line is
    // added to the history.
    apply_attribute_range(
        s, v, QStringLiteral("car"), QStringLiteral("10"), QStringLiteral("50"), QStringLiteral("10"), &history);
    EXPECT_EQ(a.minimum, 10);
    EXPECT_EQ(a.maximum, 50);
    EXPECT_EQ(a.start, 10);
    EXPECT_FALSE(s.moved);
    EXPECT_NE(s.position(), before);
    ASSERT_FALSE(history.lines.empty());
    EXPECT_TRUE(history.lines.back().contains(QStringLiteral("p1 : car")));
    EXPECT_TRUE(history.lines.back().contains(QStringLiteral(":10")));
    EXPECT_EQ(range_field_text(0), QStringLiteral("0"));
    // A third is written with ten decimals, while a whole number such as 0 gets no decimal point.
    EXPECT_EQ(range_field_text(1.0 / 3), QStringLiteral("0.3333333333"));
}

// Each step is 0.2 from a scale of 1. A step past either end returns false and leaves the scale
// alone. The comparisons allow for rounding, since 0.2 has no exact binary value.
TEST(SheetZoom, ThreeStepsUpReachOnePointSixAndTwoDownReachZeroPointSix)
{
    SheetZoom zoom;
    for (double expected : {1.2, 1.4, 1.6}) {
        EXPECT_TRUE(zoom.zoom_in());
        EXPECT_DOUBLE_EQ(zoom.scale(), expected);
    }
    EXPECT_FALSE(zoom.zoom_in());
    EXPECT_DOUBLE_EQ(zoom.scale(), 1.6);
    // Back to 1, from which two steps down reach 0.6; from 1.6 they would stop at 1.2.
    zoom.reset();
    EXPECT_TRUE(zoom.zoom_out());
    EXPECT_TRUE(zoom.zoom_out());
    EXPECT_DOUBLE_EQ(zoom.scale(), 0.6);
    EXPECT_FALSE(zoom.zoom_out());
    EXPECT_DOUBLE_EQ(zoom.scale(), 0.6);
}

} // namespace
} // namespace tessary::testing
