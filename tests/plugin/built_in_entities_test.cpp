/*
 * Fetches palette prototypes from the primset by display name, clones them and checks what the
 * clones draw. The chronometer and clock tests write a value into attribute 0, copy the resulting
 * picture and compare it with other pictures or probe single pixels, so no reference images are
 * needed. The abstract object tests do the same with texts, and set up a GUI application first. A
 * clone starts from the state its prototype has at that moment and is independent of it
 * afterwards.
 */
#include "plugin_fixture.h"

#include <cmath>
#include <limits>

namespace tessary {
namespace {

Prototype& entity(PluginExport kind, const char* name)
{
    Prototype* p = testing::primset_prototype(kind, QString::fromUtf8(name));
    // Throwing lets callers use the result as a reference, even in a member initialiser, and puts
    // the missing name in the failure.
    if (p == nullptr) {
        throw std::runtime_error(std::string("no entity ") + name);
    }
    return *p;
}

bool dark(QRgb pixel)
{
    // qGray weighs red, green and blue 11:16:5 and ignores alpha, so pure red (87) counts as dark
    // and pure green (127) does not.
    return qGray(pixel) < 100;
}

// Pictures of a placed chronometer at several times.
class ChronometerTest : public ::testing::Test {
protected:
    QImage at(double seconds)
    {
        // The picture follows the attribute, and one clone draws each time in turn. The deep copy
        // keeps an earlier picture unchanged when the next value is set.
        clone->get_attributes().get(0)->value = seconds;
        return clone->get_picture().copy();
    }
    // The glyph cell k (0..4) of the display.
    static QImage cell(const QImage& picture, int k) { return picture.copy(20 + 12 * k, 44, 12, 17); }

    std::unique_ptr<Prototype> clone = entity(PluginExport::VisualObjects, "Χρονόμετρο").clone();
};

TEST_F(ChronometerTest, ShowsMinutesAndSeconds)
{
    const QImage t5 = at(5); // 00:05
    const QImage t59 = at(59); // 00:59
    const QImage t60 = at(60); // 01:00
    const QImage t69 = at(69); // 01:09
    // Fatal, because the cell rectangles below fit just this size.
    ASSERT_EQ(t5.size(), QSize(107, 107));
    // The same digit looks the same wherever it stands.
    EXPECT_EQ(cell(t59, 3), cell(t5, 4)) << "tens of 59 is a 5";
    EXPECT_EQ(cell(t60, 3), cell(t5, 0)) << "01:00 shows 0 seconds";
    EXPECT_EQ(cell(t60, 4), cell(t5, 0));
    EXPECT_EQ(cell(t69, 4), cell(t59, 4)) << "both end in 9";
    // The unequal pairs matter as much as the equal ones: with blank cells the equalities above
    // would still hold.
    EXPECT_NE(cell(t60, 1), cell(t59, 1)) << "the minute turns to 1";
    EXPECT_EQ(cell(t69, 1), cell(t60, 1));
    EXPECT_NE(cell(t5, 2), cell(t5, 0)) << "the colon is no digit";
    EXPECT_NE(cell(t5, 4), cell(t5, 3));
    // Outside the display the dial is the same at every time.
    EXPECT_EQ(t5.copy(0, 0, 107, 44), t69.copy(0, 0, 107, 44));
}

TEST_F(ChronometerTest, ValuesOutsideTheRangeAreClamped)
{
    const QImage zero = at(0);
    const QImage last = at(69);
    EXPECT_EQ(at(500), last);
    // 1e300 fits no int, so the value has to be limited before it is converted. NaN below compares
    // false with both limits and has to end at 0.
    EXPECT_EQ(at(1e300), last);
    EXPECT_EQ(at(-5), zero);
    EXPECT_EQ(at(std::numeric_limits<double>::quiet_NaN()), zero);
    EXPECT_EQ(at(-std::numeric_limits<double>::infinity()), zero);
    // Rounding would give 60 and turn the minute.
    EXPECT_EQ(at(59.9), at(59)) << "seconds are truncated";
}

class ClockTest : public ::testing::Test {
protected:
    QImage at(int frame)
    {
        // The clock takes its frame from int_value, while the chronometer reads value.
        clone->get_attributes().get(0)->int_value = frame;
        return clone->get_picture().copy();
    }

    std::unique_ptr<Prototype> clone = entity(PluginExport::VisualObjects, "Ρολόι").clone();
};

TEST_F(ClockTest, FrameShowsTheMinuteHand)
{
    // Frame f shows 5 f minutes: the minute hand 30 pixels from the centre.
    struct Case {
        int frame;
        // The centre is (53, 53). Frame 5 is 25 minutes or 150 degrees, so x = 53 + 30 sin 150 =
        // 68 and y = 53 - 30 cos 150 = 79.
        int x, y; // a point on the minute hand
    };
    for (const Case& c : {Case{0, 53, 23}, Case{3, 83, 53}, Case{5, 68, 79}, Case{6, 53, 83}, Case{9, 23, 53}}) {
        const QImage picture = at(c.frame);
        ASSERT_EQ(picture.size(), QSize(107, 107));
        EXPECT_TRUE(dark(picture.pixel(c.x, c.y))) << "frame " << c.frame;
    }
    // Shows that the dark pixel found at frame 0 belongs to the hand and not to the dial.
    EXPECT_FALSE(dark(at(3).pixel(53, 23))) << "at a quarter past, 12 o'clock is free";
    EXPECT_NE(at(5), at(6));
}

TEST_F(ClockTest, FramesOutsideTheStripAreClamped)
{
    // The last frame is 36, which is 36 * 5 = 180 minutes, the maximum of the member.
    EXPECT_EQ(at(100), at(36));
    EXPECT_EQ(at(-3), at(0));
    EXPECT_EQ(at(std::numeric_limits<int>::min()), at(0));
}

TEST(BuiltInEntities, ClockAndChronometerMembers)
{
    struct Case {
        const char* name;
        const char* member;
        double maximum;
        // Maximum divided by frame_base is the step of one frame: 180 / 36 = 5 minutes for the
        // clock, 69 / 69 = 1 second for the chronometer.
        int frame_base;
    };
    for (const Case& c : {Case{"Ρολόι", "Χρόνος[λεπτά]", 180, 36}, Case{"Χρονόμετρο", "Χρόνος[δευτ.]", 69, 69}}) {
        Prototype& p = entity(PluginExport::VisualObjects, c.name);
        ASSERT_EQ(p.get_attributes().count(), 1);
        const Attribute& a = *p.get_attributes().get(0);
        EXPECT_EQ(a.type, attribute_numeric);
        EXPECT_EQ(a.name, QString::fromUtf8(c.member));
        EXPECT_EQ(a.minimum, 0);
        EXPECT_EQ(a.maximum, c.maximum);
        EXPECT_EQ(a.frame_base, c.frame_base);
        EXPECT_EQ(p.get_width(), 0);
        const std::unique_ptr<Prototype> placed = p.clone();
        EXPECT_EQ(placed->get_name(), p.get_name());
        // Null is stricter than empty: a caption set to "" would fail here.
        EXPECT_TRUE(placed->get_caption().isNull());
    }
}

class AbstractObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_gui_application(); }
};

TEST_F(AbstractObjectTest, SizesAndTextMember)
{
    const std::pair<const char*, QSize> cases[] = {
        {"Πλαίσιο 1", {116, 47}},
        {"Πλαίσιο 2", {113, 42}},
        {"Πλαίσιο 3", {113, 42}},
        {"Σ. Πλαίσιο 1", {116, 49}},
        {"Σ. Πλαίσιο 2", {115, 44}},
        {"Σ. Πλαίσιο 3", {112, 40}},
        {"Συννεφάκι 1", {116, 62}},
        {"Συννεφάκι 2", {114, 57}},
        {"Συννεφάκι 3", {112, 52}},
    };
    for (const auto& [name, size] : cases) {
        Prototype& p = entity(PluginExport::AbstractObjects, name);
        EXPECT_EQ(QSize(p.get_width(), p.get_height()), size) << name;
        const Attribute& text = *p.get_attributes().get(0);
        EXPECT_EQ(text.type, attribute_text);
        EXPECT_EQ(text.name, "Dummy");
        EXPECT_EQ(text.frame_base, 1);
        EXPECT_EQ(text.text, "εισαγωγή κειμένου με διπλό κλικ");
        const std::unique_ptr<Prototype> placed = p.clone();
        // The size is checked twice, as the numbers the prototype reports and as the picture a
        // clone really draws.
        EXPECT_EQ(placed->get_picture().size(), size) << name;
    }
}

TEST_F(AbstractObjectTest, PlacedCopiesKeepTheirOwnTexts)
{
    Prototype& prototype = entity(PluginExport::AbstractObjects, "Συννεφάκι 2");
    prototype.get_attributes().get(0)->text = "palette";
    // Both clones are made after the prototype's text was changed, so they start with "palette"
    // and not with the default text.
    const std::unique_ptr<Prototype> a = prototype.clone();
    const std::unique_ptr<Prototype> b = prototype.clone();
    EXPECT_EQ(a->get_attributes().get(0)->text, "palette");
    a->get_attributes().get(0)->text = "first";
    EXPECT_EQ(b->get_attributes().get(0)->text, "palette");
    EXPECT_EQ(prototype.get_attributes().get(0)->text, "palette");
    EXPECT_NE(a->get_picture(), b->get_picture()) << "the text shows in the picture";
}

TEST_F(AbstractObjectTest, LongTextStaysInsideTheMargin)
{
    const std::unique_ptr<Prototype> frame = entity(PluginExport::AbstractObjects, "Πλαίσιο 1").clone();
    // The picture without text is the baseline: a pixel that differs from it later was drawn by
    // the text.
    frame->get_attributes().get(0)->text = QString();
    const QImage empty = frame->get_picture().copy();
    frame->get_attributes().get(0)->text = QString("Μια πολύ μεγάλη πρόταση ").repeated(12);
    const QImage full = frame->get_picture().copy();
    // 116 - 2 * 8 = 100 wide and 47 - 2 * 8 = 31 high, so x runs from 8 to 107 and y from 8 to 38.
    const QRect inside(8, 8, 100, 31); // margin 8 of 116x47
    int changed_inside = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            if (full.pixel(x, y) != empty.pixel(x, y)) {
                ASSERT_TRUE(inside.contains(x, y)) << "text drawn at " << x << "," << y;
                ++changed_inside;
            }
        }
    }
    // Without a lower bound, a picture that drew no text at all would pass.
    EXPECT_GT(changed_inside, 100);
}

} // namespace
} // namespace tessary
