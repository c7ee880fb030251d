// The graph window as a pupil sees it, driven without a display.

#include "grapher/app/bars_widget.h"
#include "grapher/app/graph_window.h"
#include "grapher/app/plot_widget.h"
#include "grapher/app/table_widgets.h"
#include "grapher/core/graph_session.h"
#include "plot/plot_renderer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "test_paths.h"
#include <cmath>
#include <numbers>

using namespace grapher;

namespace {

// Gives each test its own texts and session and shares one application among them. A test builds
// its GraphWindow as a local variable over a document of the session, so the window is gone before
// the session it refers to.
struct WindowFixture : ::testing::Test {
    static QApplication& app()
    {
        // QApplication keeps references to argc and argv, so they have to live as long as it does;
        // hence static.
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name};
        // Never destroyed: Qt's own globals go first at exit.
        static auto* application = new QApplication(argc, argv);
        return *application;
    }
    LanguageTexts texts;
    GraphSession session;

    void SetUp() override
    {
        // Has to come before a test makes its first widget, which Qt allows only once the
        // application exists.
        app();
        // The tests find buttons and actions by their English captions, so this language has to be
        // loaded.
        texts.load(QStringLiteral(TESSARY_SOURCE_DIR "/grapher/lang/english2.txt"));
    }

    // Feeds the session the same kinds of message the link carries: one open message, then 61 rows
    // for steps 0 to 60. The tests below show what the kind selects as first page: 1 the value
    // table, 2 the bars, 3 the graph. The document returned belongs to the session.
    GraphDocument& open(int id, int kind)
    {
        wire::OpenMessage open{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(kind), {}};
        open.series = {{"time", 0, 100}, {"speed", 0, 200}, {"height", -50, 50}, {"force", 0, 100}};
        session.apply(open);
        GraphDocument& document = *session.document(id);
        // Series are counted from 0 here but from 1 in the value records below, so 2 and 3 are
        // height and force.
        document.set_shown(2, true);
        document.set_shown(3, true);
        for (int step = 0; step <= 60; ++step) {
            double t = step;
            wire::ValuesMessage values;
            // Time equals the step and speed ends at 2.5 * 60 = 150. Height swings within 40
            // either side of zero. Force is capped at 100, which it reaches at step 45, where 45 *
            // 45 / 20 = 101.25.
            values.records.push_back({static_cast<std::uint8_t>(id),
                {{1, static_cast<float>(t)}, {2, static_cast<float>(2.5 * t)},
                    {3, static_cast<float>(40 * std::sin(t / 8))},
                    {4, static_cast<float>(std::min(100.0, t * t / 20))}}});
            session.apply(values);
        }
        return document;
    }

    void save(QWidget& widget, const char* name)
    {
        // Pictures are written only when this variable names a folder, so an ordinary run leaves
        // no files behind.
        QByteArray folder = qgetenv("TESSARY_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }
};

// Looks in the window's first tool bar for an exact caption and returns null when there is none.
// The window must have a tool bar.
QAction* action_named(QWidget& window, const QString& text)
{
    for (QAction* action : window.findChild<QToolBar*>()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST_F(WindowFixture, GraphPageDrawsTheSeriesAndEnablesItsButtons)
{
    GraphDocument& document = open(3, 3);
    GraphWindow window(document, texts);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Graph [ 3 ]");
    EXPECT_EQ(window.page(), GraphWindow::graph_page);
    EXPECT_TRUE(action_named(window, QStringLiteral("Keep graphs"))->isEnabled());
    // A reference to the view the widget draws from. Writing its fields repaints nothing, hence
    // the explicit redraw after the changes.
    PlotView& view = window.plot()->view();
    view.origin_x = 150;
    view.origin_y = 380;
    // Two steps out leave 5 / 1.44, about 3.47 pixels a unit, so a force of 100 rises some 347
    // pixels and stays within the 380 above the origin.
    view.zoom = -2;
    window.plot()->rescale_and_redraw();
    QImage picture = window.plot()->grab().toImage();
    // The first series' colour shows on the panel.
    bool found = false;
    // One pixel of exactly this colour is enough; blends at antialiased edges do not count. Both
    // loop conditions test `found`, so the scan stops at the first hit.
    for (int y = 0; y < picture.height() && !found; ++y)
        for (int x = 0; x < picture.width() && !found; ++x)
            found = picture.pixelColor(x, y) == QColor(183, 170, 215);
    EXPECT_TRUE(found);
    save(window, "grapher-graph.png");
}

TEST_F(WindowFixture, BarsPageFirstForKindTwoWithGraphButtonsOff)
{
    GraphDocument& document = open(4, 2);
    GraphWindow window(document, texts);
    window.resize(620, 330);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.page(), GraphWindow::bars_page);
    // These actions work on the graph, so they must be off while the bars are shown.
    for (const char* name : {"Keep graphs", "Show coordinates", "Tool panel", "Print"})
        EXPECT_FALSE(action_named(window, QString::fromLatin1(name))->isEnabled()) << name;
    // Gauge values are counted from 0, so 1 is speed.
    EXPECT_DOUBLE_EQ(document.gauge_values()[1], 150.0);

    // The last values, worked out by hand: time 60 of 0..100, speed 150 of
    // 0..200, height 40 sin(7.5) = 37.52 of -50..50, force 180 above its 100.
    const int percents[] = {60, 75, 88, 100};
    const auto colour_of = [&](int i) { return document.series()[static_cast<std::size_t>(i)].colour; };
    // Whether the picture is dark anywhere within a pixel of `at`
    // (antialiased lines cover a pixel only in part).
    const auto dark_near = [](const QImage& picture, QPointF at) {
        const QPoint centre = at.toPoint();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (picture.pixelColor(centre + QPoint(dx, dy)).lightness() < 100)
                    return true;
        return false;
    };

    // Horizontal: each bar is filled from the left edge (x 12, 246 wide) to its percentage.
    QImage bars = window.bars()->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The bars lie 50 pixels apart; the sample row runs four pixels inside the upper edge of
        // each.
        const int top = 50 * i + 24 + 4;
        // Integer arithmetic: 75 % gives 12 + 18450 / 100 = 196. The true edge may differ by a
        // pixel, so the samples are taken three pixels to either side of it.
        const int end = 12 + 246 * percents[i] / 100;
        EXPECT_EQ(bars.pixelColor(14, top), colour_of(i));
        EXPECT_EQ(bars.pixelColor(end - 3, top), colour_of(i));
        // A full bar leaves no empty part to test.
        if (percents[i] < 100) {
            EXPECT_EQ(bars.pixelColor(end + 3, top), QColor(Qt::white));
        }
    }
    save(window, "grapher-bars.png");

    // Vertical: each bar rises from the bottom (y 208, 196 tall) in its own column.
    window.set_gauge_kind(GaugeKind::vertical);
    // A grabbed picture is a copy, so each change of gauge needs a new one.
    bars = window.bars()->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int x = 100 * i + 60;
        // Pixels count downwards, so a taller bar has a smaller top: 88 % gives 208 - 172 = 36,
        // and 60 % gives 208 - 117 = 91.
        const int top = 208 - 196 * percents[i] / 100;
        EXPECT_EQ(bars.pixelColor(x, 205), colour_of(i));
        EXPECT_EQ(bars.pixelColor(x, top + 3), colour_of(i));
        if (percents[i] < 100) {
            EXPECT_EQ(bars.pixelColor(x, top - 3), QColor(Qt::white));
        }
    }
    save(window, "grapher-bars-vertical.png");

    // Needle: from the arc's centre, pointing left at 0 % and right at 100 %;
    // the mirrored direction stays clear.
    window.set_gauge_kind(GaugeKind::needle);
    bars = window.bars()->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QPointF centre(100 * i + 60, 86);
        // Runs from pi at 0 % (left) through straight up at 50 % to 0 at 100 % (right). For 60 %
        // it is 0.4 pi, or 72 degrees, a little right of upright. The sine is negated below
        // because y grows downwards.
        const double angle = std::numbers::pi * (1.0 - percents[i] / 100.0);
        // Samples 60 % of the way out along a radius of 38, at 22.8 pixels from the centre.
        const double r = 38 * 0.6;
        const QPointF along = centre + QPointF(r * std::cos(angle), -r * std::sin(angle));
        // Reflected in the vertical, so a needle turning the wrong way round is caught. This works
        // only away from 50 %, where both points coincide; at 60 % they are about 14 pixels apart,
        // well beyond the one pixel dark_near allows.
        const QPointF mirrored = centre + QPointF(-r * std::cos(angle), -r * std::sin(angle));
        EXPECT_TRUE(dark_near(bars, along));
        EXPECT_FALSE(dark_near(bars, mirrored));
    }
    save(window, "grapher-bars-needle.png");
}

TEST_F(WindowFixture, ValueTableAndOpenTablePasteToGraph)
{
    GraphDocument& document = open(5, 1);
    GraphWindow window(document, texts);
    window.resize(620, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.page(), GraphWindow::table_page);
    CalcTableModel* model = window.value_table_view()->calc_model();
    // One row for each step from 0 to 60.
    EXPECT_EQ(model->rowCount(), 61);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "speed");
    // Row 2 is step 2, and column 1 is speed: 2.5 * 2 = 5, shown with four decimals.
    EXPECT_EQ(model->data(model->index(2, 1), Qt::DisplayRole).toString(), "5.0000");
    // The column is added to the document behind the model's back, so the model has to be
    // refreshed before the picture is taken.
    document.value_table().add_difference_previous_column(QStringLiteral("height"));
    model->refresh();
    save(window, "grapher-table.png");

    // The page and the current cell are set first because the paste goes to the open table,
    // beginning at that cell.
    window.show_page(GraphWindow::open_table_page);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n2\t4\n3\t9\n"));
    window.open_table_view()->setCurrentIndex(window.open_table_view()->model()->index(0, 0));
    window.paste();
    // Cells are addressed by column, then row, both from 1: the second column of the third pasted
    // line holds 9.
    EXPECT_EQ(document.open_table().cell(2, 3), "9");
    window.make_graph();
    EXPECT_EQ(window.page(), GraphWindow::graph_page);
    EXPECT_EQ(document.series().size(), 5u); // one new series from the open table
    EXPECT_TRUE(document.series().back().from_open_table);
}

TEST_F(WindowFixture, MouseStretchesTheAxisAndCoordinatesShowInTheStatusBar)
{
    GraphDocument& document = open(6, 3);
    GraphWindow window(document, texts);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PlotWidget* plot = window.plot();
    PlotView& view = plot->view();
    // Two pixels off the X axis but 100 from the Y axis, so the press takes hold of the X axis
    // alone.
    QPoint on_x_axis(view.origin_x + 100, view.origin_y + 2);
    QTest::mousePress(plot, Qt::LeftButton, {}, on_x_axis);
    // Built by hand to state the buttons exactly: none caused the event, but the left one is held
    // down, which makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(on_x_axis + QPoint(10, 0)),
        plot->mapToGlobal(QPointF(on_x_axis + QPoint(10, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, on_x_axis + QPoint(10, 0));
    // Ten pixels along the axis are one factor of 1.2: 5 becomes 6.
    EXPECT_DOUBLE_EQ(view.x_scale, 6);

    action_named(window, QStringLiteral("Show coordinates"))->trigger();
    // The stretched X axis now has 6 pixels a unit and the Y axis still 5, so 12 pixels right and
    // 10 up both read as 2.
    QPoint at(view.origin_x + 12, view.origin_y - 10);
    // No button is held this time, so the move is a hover and must not drag anything.
    QMouseEvent hover(
        QEvent::MouseMove, QPointF(at), plot->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &hover);
    EXPECT_EQ(window.statusBar()->currentMessage(), "x:2.0000 y:2.0000");
}

TEST_F(WindowFixture, MarkersWithoutAnXSeriesAndPrintingToAFile)
{
    GraphDocument& document = open(7, 3);
    document.keep(true);
    document.set_markers(true);
    document.choose_x(-1); // nothing for the markers to stand on
    GraphWindow window(document, texts);
    window.resize(700, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Grabbing paints the widget at once, so the drawing of markers without an X series runs
    // within this line.
    EXPECT_FALSE(window.plot()->grab().isNull());
    // Gives the graph its X series back before it is printed.
    document.choose_x(0);

    // Declared before the printer so that the folder is still there when the printer is destroyed.
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("graph.pdf")));
    window.print_to(printer);
    // The test never sets an orientation, so print_to has to turn the page itself.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The size only tells a page with content from an empty or missing file, whose size would be
    // 0.
    EXPECT_GT(QFileInfo(folder.filePath(QStringLiteral("graph.pdf"))).size(), 1000);
}

TEST(GrapherLanguages, EveryFileHasEveryTextTheWindowsShow)
{
    // The numbers of the texts to be found in each file. A text newly used by a window is checked
    // only once its number is added here.
    const int keys[] = {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 18, 19, 20, 21, 23, 29, 35, 36, 41, 42, 43, 44, 46, 47, 48,
        49, 50, 53, 54, 55, 57, 58, 59, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81,
        82, 83, 84, 85, 86};
    for (int language = 1; language <= 4; ++language) {
        QString file = LanguageTexts::file_for_language(language);
        LanguageTexts texts;
        ASSERT_TRUE(texts.load(QStringLiteral(TESSARY_SOURCE_DIR "/grapher/lang/") + file)) << file.toStdString();
        // A text missing from a file comes back as the placeholder, so that is what to look for.
        for (int key : keys)
            EXPECT_NE(texts.text(key), "{unknown}") << file.toStdString() << " key " << key;
    }
    // Languages are numbered 1 to 4; a number beyond them has no file name.
    EXPECT_TRUE(LanguageTexts::file_for_language(5).isEmpty());
    LanguageTexts missing;
    EXPECT_FALSE(missing.load(QStringLiteral("/nonexistent/grapher.lgr")));
    // After a failed load the object can still be asked for texts and answers with the
    // placeholder.
    EXPECT_EQ(missing.text(1), "{unknown}");
}

namespace {

QString label_at(PlotWidget& plot, QPointF at)
{
    for (const auto& label : tessary::plot::grid_labels(plot.size(), plot.view()))
        if (label.at == at)
            return label.text;
    return QStringLiteral("<none>");
}

// Searches the whole tree of child widgets for an exact caption and returns null when no button
// has it.
QPushButton* button_named(QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// A fresh window, and the view after "|+|", label each grid line with what
// it is worth: a point at (10, 10) sits on the lines labelled 10.
TEST_F(WindowFixture, FreshViewLabelsTheGridWithTheValuesItDraws)
{
    GraphDocument& document = open(4, 3);
    GraphWindow window(document, texts);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PlotWidget& plot = *window.plot();

    auto check_labels = [&](const char* when) {
        SCOPED_TRACE(when);
        const PlotView& view = plot.view();
        // At 5 pixels a unit the point (10, 10) lies 50 pixels right of the origin and 50 above
        // it.
        const QPointF point = view.to_screen(10, 10);
        EXPECT_DOUBLE_EQ(point.x(), view.origin_x + 50);
        EXPECT_DOUBLE_EQ(point.y(), view.origin_y - 50);
        struct Case {
            QPointF at;
            const char* text;
        };
        // Labels of the X axis stand 2 pixels right of their grid line and 13 below the axis, so
        // -10 is at -50 + 2 = -48. Those of the Y axis stand 3 pixels right of the axis and 12
        // below their line.
        const Case cases[] = {
            {{view.origin_x + 2.0, view.origin_y + 13.0}, "0"},
            {{view.origin_x + 52.0, view.origin_y + 13.0}, "10"},
            {{view.origin_x + 102.0, view.origin_y + 13.0}, "20"},
            {{view.origin_x - 48.0, view.origin_y + 13.0}, "-10"},
            {{view.origin_x + 3.0, view.origin_y - 50 + 12.0}, "10"},
            {{view.origin_x + 3.0, view.origin_y + 50 + 12.0}, "-10"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(label_at(plot, c.at), QString::fromLatin1(c.text)) << c.at.x() << "," << c.at.y();
    };
    check_labels("fresh window");

    // Zooming twice moves the scale and grid away from the start, so the second check shows that
    // "|+|" restores the labels as well as the zoom.
    QTest::mouseClick(button_named(window, QStringLiteral("Zoom In")), Qt::LeftButton);
    QTest::mouseClick(button_named(window, QStringLiteral("Zoom In")), Qt::LeftButton);
    EXPECT_EQ(plot.view().zoom, 2);
    QTest::mouseClick(button_named(window, QStringLiteral("|+|")), Qt::LeftButton);
    EXPECT_EQ(plot.view().zoom, 0);
    check_labels("after |+|");
    save(window, "grapher-fresh-view.png");
}

// A run that climbs off the panel: the window says so without moving the
// view; Fit shows every point, and Zoom Out goes on from there.
TEST_F(WindowFixture, FitShowsEveryPointAndZoomOutGoesOnFromIt)
{
    GraphDocument& document = open(5, 3);
    document.set_shown(1, true); // speed reaches 150
    GraphWindow window(document, texts);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    PlotWidget& plot = *window.plot();

    // Counts the points that map outside the panel instead of looking at pixels. Only rows present
    // in both the series and X are points, hence the shorter length. An X series must be chosen,
    // as its pointer is followed without a test.
    auto every_point_shows = [&] {
        const QRectF panel(0, 0, plot.width(), plot.height());
        const auto& series = document.plot_data().series;
        const tessary::plot::Series& x = *document.plot_data().x_series();
        int outside = 0;
        for (const tessary::plot::Series& s : *series)
            if (s.shown)
                for (std::size_t i = 0; i < std::min(s.values.size(), x.values.size()); ++i)
                    outside += panel.contains(plot.view().to_screen(x.values[i], s.values[i])) ? 0 : 1;
        return outside == 0;
    };
    // The hint needs something out of sight: at 5 pixels a unit a speed of 150 lies 750 pixels up,
    // more than the window's 600.
    ASSERT_FALSE(every_point_shows());
    const int origin_x = plot.view().origin_x;
    window.data_changed(); // a row arrives
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("Fit (")));
    EXPECT_EQ(plot.view().origin_x, origin_x); // a hint, not a move
    save(window, "grapher-fit-hint.png");

    QPushButton* fit = button_named(window, QStringLiteral("Fit"));
    ASSERT_NE(fit, nullptr);
    QTest::mouseClick(fit, Qt::LeftButton);
    EXPECT_TRUE(every_point_shows());
    // Comparing the entire message also shows that the hint has gone from the status bar.
    const QString zoom_figure = QStringLiteral("Zoom: ") + QString::number(plot.view().zoom);
    EXPECT_EQ(window.statusBar()->currentMessage(), zoom_figure);
    save(window, "grapher-fit.png");

    const double y_scale = plot.view().y_scale;
    QTest::mouseClick(button_named(window, QStringLiteral("Zoom Out")), Qt::LeftButton);
    EXPECT_LT(plot.view().y_scale, y_scale);
    // A smaller scale brings the points closer together, so what was in view has to stay in view.
    EXPECT_TRUE(every_point_shows());

    QTest::mouseClick(button_named(window, QStringLiteral("|+|")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(plot.view().y_scale, 5);
    QTest::mouseClick(button_named(window, QStringLiteral("Zoom Out")), Qt::LeftButton);
    // "|+|" drops the fitted scale, so this step starts from 5. At 5 / 1.2, about 4.17 pixels a
    // unit, a speed of 150 still needs 625 pixels and stays out of sight.
    EXPECT_DOUBLE_EQ(plot.view().y_scale, 5 / 1.2);
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Zoom: -1"));
    EXPECT_FALSE(every_point_shows());

    // The menu's entry by its shortcut, which needs the window active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(every_point_shows());
}
