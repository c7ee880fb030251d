/*
 * Checks the gauge arithmetic with plain numbers and no widget: the share of a range as a whole
 * percentage, the label text, and the rectangles for a gauge and its label.
 */
#include "grapher/core/gauges.h"

#include <gtest/gtest.h>

using namespace grapher;

TEST(Gauges, PercentOfTheSeriesRange)
{
    struct Case {
        double x, minimum, maximum;
        int percent;
    };
    // Results round to the nearest percent and stay within 0 to 100. An empty range such as 3..3
    // must not divide by zero: reaching it counts as 100, below it as 0.
    const Case cases[] = {
        {100, 0, 200, 50},
        {0, 0, 200, 0},
        {250, 0, 200, 100},
        {-5, 0, 200, 0},
        {-50, -100, 100, 25},
        {3, 3, 3, 100},
        {2, 3, 3, 0},
        {1, 0, 3, 33},
        {2, 0, 3, 67},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gauge_percent(c.x, c.minimum, c.maximum), c.percent)
            << c.x << " in " << c.minimum << ".." << c.maximum;
    EXPECT_EQ(gauge_label(QStringLiteral("x"), 100), "x[100.00]");
}

TEST(Gauges, LayoutByKind)
{
    struct Case {
        GaugeKind kind;
        int index;
        QRect gauge, label;
    };
    // The horizontal gauge has its label above it, the other kinds below.
    const Case cases[] = {
        {GaugeKind::horizontal, 2, {10, 124, 250, 25}, {10, 110, 200, 13}},
        {GaugeKind::vertical, 1, {145, 10, 30, 200}, {110, 214, 100, 30}},
        {GaugeKind::needle, 5, {120, 160, 80, 50}, {110, 224, 100, 30}},
        {GaugeKind::pie, 4, {20, 130, 80, 80}, {10, 224, 100, 30}},
    };
    for (const auto& c : cases) {
        GaugePlace place = gauge_place(c.kind, c.index);
        EXPECT_EQ(place.gauge, c.gauge) << static_cast<int>(c.kind);
        EXPECT_EQ(place.label, c.label) << static_cast<int>(c.kind);
    }
}
