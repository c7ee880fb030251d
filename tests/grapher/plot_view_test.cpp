/*
 * Checks the geometry of the plot as plain calculations, with no window or widget. A PlotView is
 * reset to a panel size, which centres its origin, and is then zoomed, dragged or rescaled and
 * read back through its public fields. Zoom steps and axis drags multiply the scales by 1.2 from a
 * base of 5 pixels a unit, and rescaling derives the grid spacing and label step from them. The
 * fit tests go the other way: a box of values, which plotted_box gathers from series and kept
 * graphs, is turned into a view that holds it.
 */
#include "plot/plot_fit.h"
#include "plot/plot_view.h"

#include <QRectF>

#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace tessary::plot;

TEST(PlotView, ResetZoomAndZoomOutLimit)
{
    PlotView view;
    view.reset(QSize(401, 300));
    // Half of an odd width rounds up: 401 / 2 = 200.5 becomes 201.
    EXPECT_EQ(view.origin_x, 201);
    EXPECT_EQ(view.origin_y, 150);
    view.rescale();
    // At 5 pixels a unit, a grid line every 50 pixels is worth 10 units, the label step.
    EXPECT_DOUBLE_EQ(view.x_grid, 50);
    EXPECT_DOUBLE_EQ(view.x_label_step, 10);
    view.zoom_in();
    EXPECT_DOUBLE_EQ(view.x_scale, 6);
    EXPECT_DOUBLE_EQ(view.y_scale, 6);
    view.reset(QSize(400, 300));
    int steps = 0;
    // zoom_out answers false at the limit, which ends the loop and keeps that last call out of the
    // count.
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
    // Three pixels beside an axis still count as on it.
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
    // Dragging up enlarges: 20 pixels are two factors of 1.2, so 5 becomes 7.2.
    EXPECT_NEAR(view.y_scale, 5 * 1.2 * 1.2, 1e-9);

    // One such drag covers 990 pixels, or 99 factors of 1.2, so the stretch must stop exactly at
    // its limit.
    for (int i = 0; i < 50; ++i) {
        view.press({10, 100});
        view.move({1000, 100});
        view.release();
    }
    EXPECT_EQ(view.x_stretch, PlotView::max_stretch);

    // The stretches left the origin at (100, 100). A pan moves it with the pointer, 20 right and
    // 10 up, and already before the release.
    view.press({150, 150});
    view.move({170, 140});
    EXPECT_EQ(view.origin_x, 120);
    EXPECT_EQ(view.origin_y, 90);
}

TEST(PlotView, UnitLadder)
{
    struct Case {
        double units, grid, expected;
    };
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
        // The zoom is set directly, without the steps in between, so the grid gets many rounds to
        // settle.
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
    // This view was never reset, so its starting scale of 5 applies: x is 100 + 2 * 5 and y is 100
    // - 3 * 5, since pixels count downwards.
    EXPECT_EQ(view.to_screen(2, 3), QPointF(110, 85));
    EXPECT_EQ(view.to_value({110, 85}), QPointF(2, 3));
    // Unclamped, these would lie about 5e30 pixels away. A large negative y lies far down the
    // screen, so both coordinates are tested against an upper bound.
    QPointF far = view.to_screen(1e30, -1e30);
    EXPECT_LE(far.x(), 1e6);
    EXPECT_LE(far.y(), 1e6);
}

TEST(PlotView, PointFilterDrawsARunAtABoundOnce)
{
    // Values 5, 10, 10, 10 with maximum 10: the first 10 only.
    const float values[] = {5, 10, 10, 10};
    int drawn = 0;
    // The first point is compared with itself; it is drawn because 5 lies between the bounds.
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
    // The second argument, the label step, decides the decimals: none for 10, two for 2.5, four
    // for 0.4.
    EXPECT_EQ(grid_label(20, 10), "20");
    EXPECT_EQ(grid_label(-200, 100), "-200");
    EXPECT_EQ(grid_label(0.8, 0.4), "0.8000");
    EXPECT_EQ(grid_label(2.5, 2.5), "2.50");
}

TEST(PlotFit, FittedViewHoldsEveryPointTightlyAndZoomsOnFromThere)
{
    const QSize panel(640, 480);
    struct Case {
        const char* name;
        ValueBox box;
    };
    const Case cases[] = {
        {"rising line", {0, 60, 0, 150}},
        {"negative values", {-30, -2, -800, -5}},
        {"far from zero", {1000, 1100, 2000, 2500}},
        {"tiny values", {0, 0.001, -0.0002, 0.0003}},
        {"one point", {4, 4, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotView view;
        view.reset(panel);
        view.connect_lines = true;
        view.show_numbers = false;
        fit_view(view, panel, c.box);
        EXPECT_TRUE(box_in_view(view, panel, c.box));
        EXPECT_TRUE(view.connect_lines);
        EXPECT_FALSE(view.show_numbers);
        // The axes stay in sight, and the range with them fills the room
        // beside the legend.
        const double x_span = std::max(c.box.x_to, 0.0) - std::min(c.box.x_from, 0.0);
        const double y_span = std::max(c.box.y_to, 0.0) - std::min(c.box.y_from, 0.0);
        if (x_span > 0) {
            EXPECT_GT(x_span * view.x_scale, 0.9 * (panel.width() - 160));
        }
        if (y_span > 0) {
            EXPECT_GT(y_span * view.y_scale, 0.9 * (panel.height() - 60));
        }
        const QPointF origin = view.to_screen(0, 0);
        EXPECT_TRUE(QRectF(0, 0, panel.width(), panel.height()).contains(origin));
        // The grid has settled: lines 30–70 pixels apart, labelled by their worth.
        view.rescale();
        EXPECT_GE(view.x_grid, 30 - 1e-9);
        EXPECT_LE(view.x_grid, 70 + 1e-9);

        const double x_scale = view.x_scale, y_scale = view.y_scale;
        // Zooming out has to start from the fitted scales; a jump back to the standard scale could
        // enlarge a view fitted to large values.
        ASSERT_TRUE(view.zoom_out());
        EXPECT_LT(view.x_scale, x_scale);
        EXPECT_LT(view.y_scale, y_scale);
    }
}

TEST(PlotFit, BoxOfShownSeriesOverXAndKeptGraphsSkipsWhatIsNotDrawn)
{
    std::vector<Series> series(3);
    series[0].values = {0, 1, 2, 3};
    // The NaN must be skipped without spoiling the bounds, which come from 5, -4 and 9.
    series[1].values = {5, -4, std::numeric_limits<float>::quiet_NaN(), 9};
    series[1].shown = true;
    series[2].values = {1000, 2000, 3000, 4000}; // not shown
    std::vector<KeptGraph> kept(1);
    kept[0].points = {{-7, 2}};

    // With -1 no series is chosen for x, so there is nothing to plot and no box.
    EXPECT_FALSE(plotted_box(PlotData{&series, -1, nullptr}).has_value());
    std::optional<ValueBox> box = plotted_box(PlotData{&series, 0, nullptr});
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->x_from, 0);
    EXPECT_EQ(box->x_to, 3);
    EXPECT_EQ(box->y_from, -4);
    EXPECT_EQ(box->y_to, 9);

    // Rows 0 and 1 remain, with values 5 and -4, so the 9 no longer counts. The kept point at (-7,
    // 2) widens the box to the left only.
    series[0].values.resize(2); // only the rows both series have
    box = plotted_box(PlotData{&series, 0, &kept});
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->x_from, -7);
    EXPECT_EQ(box->x_to, 1);
    EXPECT_EQ(box->y_to, 5);
}
