/*
 * Exercises the plot's view arithmetic without a window: reset() centres the origin, zoom and axis
 * stretch change the pixels per unit, and rescale() picks the grid spacing. Mouse drags run as
 * press(), move() and release(), with the starting point deciding between stretching an axis and
 * panning. Free functions for unit steps, point filtering and labels are checked on their own.
 */
#include "plot/plot_view.h"

#include <gtest/gtest.h>

using namespace tessary::plot;

TEST(PlotView, ResetZoomAndZoomOutLimit)
{
    PlotView view;
    view.reset(QSize(401, 300));
    // Half of 401 is 200.5, rounded up.
    EXPECT_EQ(view.origin_x, 201);
    EXPECT_EQ(view.origin_y, 150);
    view.rescale();
    // At 5 pixels per unit, a label step of 10 units spans 50 pixels.
    EXPECT_DOUBLE_EQ(view.x_grid, 50);
    EXPECT_DOUBLE_EQ(view.x_label_step, 10);
    view.zoom_in();
    EXPECT_DOUBLE_EQ(view.x_scale, 6);
    EXPECT_DOUBLE_EQ(view.y_scale, 6);
    view.reset(QSize(400, 300));
    int steps = 0;
    while (view.zoom_out())
        ++steps;
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(view.zoom, PlotView::min_zoom);
}

TEST(PlotView, DraggingAnAxisStretchesItAndElsewherePans)
{
    PlotView view;
    view.reset(QSize(200, 200)); // origin (100, 100)
    // At the crossing the X axis wins.
    EXPECT_EQ(view.drag_at({102, 103}), PlotView::Drag::stretch_x);
    EXPECT_EQ(view.drag_at({103, 150}), PlotView::Drag::stretch_y);
    EXPECT_EQ(view.drag_at({150, 150}), PlotView::Drag::pan);

    view.press({150, 102});
    view.move({160, 102});
    view.release();
    EXPECT_DOUBLE_EQ(view.x_scale, 6); // ×1.2 for 10 pixels
    EXPECT_DOUBLE_EQ(view.y_scale, 5);

    view.press({100, 40});
    view.move({100, 20}); // up 20 pixels
    view.release();
    // Each 10 pixels multiply by 1.2, so 20 pixels give 5 × 1.44 = 7.2.
    EXPECT_NEAR(view.y_scale, 5 * 1.2 * 1.2, 1e-9);

    for (int i = 0; i < 50; ++i) {
        view.press({10, 100});
        view.move({1000, 100});
        view.release();
    }
    EXPECT_EQ(view.x_stretch, PlotView::max_stretch);

    view.press({150, 150});
    view.move({170, 140});
    // Panning moves the origin by the mouse's own distance, here +20 and -10 pixels.
    EXPECT_EQ(view.origin_x, 120);
    EXPECT_EQ(view.origin_y, 90);
}

TEST(PlotView, UnitLadder)
{
    struct Case {
        double units, grid, expected;
    };
    // A wide grid of 80 pixels moves to a finer unit, a narrow one of 20 to a coarser one. Values
    // off the ladder land on it, as 3 does at 75, and 0 becomes 0.01 instead of staying stuck.
    const Case cases[] = {
        {10, 80, 5},
        {5, 80, 2},
        {1, 80, 0.4},
        {0.1, 80, 0.04},
        {0.01, 80, 0.004},
        {4, 20, 10},
        {0.4, 20, 1},
        {0.04, 20, 0.1},
        {0.004, 20, 0.01},
        {2, 50, 2},
        {3, 75, 2},
        {0.008, 50, 0.01},
        {0.0, 50, 0.01},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(adjust_units(c.units, c.grid), c.expected, 1e-12) << c.units << " at " << c.grid;
}

TEST(PlotView, GridSettlesBetween30And70PixelsAtAnyZoom)
{
    for (int zoom : {-50, -20, -3, 0, 4, 15, 30}) {
        PlotView view;
        view.reset(QSize(400, 400));
        view.zoom = zoom;
        // One call need not reach the final spacing, so it is repeated until it has settled.
        for (int i = 0; i < 40; ++i)
            view.rescale();
        EXPECT_GT(view.x_grid, 29.9) << zoom;
        EXPECT_LT(view.x_grid, 70.1) << zoom;
    }
}

TEST(PlotView, MappingBetweenValuesAndPixels)
{
    PlotView view;
    view.origin_x = 100;
    view.origin_y = 100;
    // Screen y grows downwards: 100 + 2×5 = 110 and 100 - 3×5 = 85.
    EXPECT_EQ(view.to_screen(2, 3), QPointF(110, 85));
    EXPECT_EQ(view.to_value({110, 85}), QPointF(2, 3));
    // Huge values are limited to coordinates that can still be drawn.
    QPointF far = view.to_screen(1e30, -1e30);
    EXPECT_LE(far.x(), 1e6);
    EXPECT_LE(far.y(), 1e6);
}

TEST(PlotView, PointFilterDrawsARunAtABoundOnce)
{
    // Values 5, 10, 10, 10 with maximum 10: the first 10 only.
    const float values[] = {5, 10, 10, 10};
    int drawn = 0;
    // Starting with the first value makes it its own predecessor; 5 is still drawn because it is
    // not at a bound.
    float previous = values[0];
    for (float y : values) {
        drawn += point_drawn(y, previous, 0, 10) ? 1 : 0;
        previous = y;
    }
    EXPECT_EQ(drawn, 2);
    EXPECT_FALSE(point_drawn(0, 0, 0, 10)); // a first point at a bound
    EXPECT_TRUE(point_drawn(4, 4, 0, 10)); // a repeat away from the bounds
}

TEST(PlotView, GridLabels)
{
    // The label step decides the decimals: none for whole steps, four for 0.4, two for 2.5.
    EXPECT_EQ(grid_label(20, 10), "20");
    EXPECT_EQ(grid_label(-200, 100), "-200");
    EXPECT_EQ(grid_label(0.8, 0.4), "0.8000");
    EXPECT_EQ(grid_label(2.5, 2.5), "2.50");
}
