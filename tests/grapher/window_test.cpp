// The graph window as a pupil sees it, driven without a display.

#include "grapher/app/bars_widget.h"
#include "grapher/app/graph_window.h"
#include "grapher/app/plot_widget.h"
#include "grapher/app/table_widgets.h"
#include "grapher/core/graph_session.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cmath>

using namespace grapher;

namespace {

struct WindowFixture : ::testing::Test {
    static QApplication& app()
    {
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
        app();
        texts.load(QStringLiteral(TESSARY_SOURCE_DIR "/grapher/lang/english2.txt"));
    }

    GraphDocument& open(int id, int kind)
    {
        wire::OpenMessage open{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(kind), {}};
        open.series = {{"time", 0, 100}, {"speed", 0, 200}, {"height", -50, 50}, {"force", 0, 100}};
        session.apply(open);
        GraphDocument& document = *session.document(id);
        document.set_shown(2, true);
        document.set_shown(3, true);
        for (int step = 0; step <= 60; ++step) {
            double t = step;
            wire::ValuesMessage values;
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
        QByteArray folder = qgetenv("TESSARY_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }
};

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
    PlotView& view = window.plot()->view();
    view.origin_x = 150;
    view.origin_y = 380;
    view.zoom = -2;
    window.plot()->rescale_and_redraw();
    QImage picture = window.plot()->grab().toImage();
    // The first series' colour shows on the panel.
    bool found = false;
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
    for (const char* name : {"Keep graphs", "Show coordinates", "Tool panel", "Print"})
        EXPECT_FALSE(action_named(window, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_DOUBLE_EQ(document.gauge_values()[1], 150.0);
    save(window, "grapher-bars.png");
    window.set_gauge_kind(GaugeKind::vertical);
    save(window, "grapher-bars-vertical.png");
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
    EXPECT_EQ(model->rowCount(), 61);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "speed");
    EXPECT_EQ(model->data(model->index(2, 1), Qt::DisplayRole).toString(), "5.0000");
    document.value_table().add_difference_previous_column(QStringLiteral("height"));
    model->refresh();
    save(window, "grapher-table.png");

    window.show_page(GraphWindow::open_table_page);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n2\t4\n3\t9\n"));
    window.open_table_view()->setCurrentIndex(window.open_table_view()->model()->index(0, 0));
    window.paste();
    EXPECT_EQ(document.open_table().cell(2, 3), "9");
    window.make_graph();
    EXPECT_EQ(window.page(), GraphWindow::graph_page);
    EXPECT_EQ(document.series().size(), 5u); // one new series from the open table
    EXPECT_TRUE(document.series().back().from_open_table);
}
