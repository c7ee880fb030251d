// The model window on a classroom screen: every tool bar button shows, none
// hides behind a bar's extension arrow, and the graph choice opens on the screen.
#include "app/display_scale.h"
#include "app/experiment_dialog.h"
#include "app/graph_choice_dialog.h"
#include "app/model_window.h"
#include "app/sheet_commands.h"
#include "model_window_options.h"
#include "sheet/sheet_scene.h"
#include "sheet_fixture.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tessary {
namespace {

// One screen to try. The name becomes the last part of the test's name, so it must be unique and
// made of letters and digits only.
struct ScreenCase {
    const char* name;
    QSize size;
    bool large_text;
    ModellingMode mode;
};

const ScreenCase screen_cases[] = {
    {"Default1280x800", {1280, 800}, false, ModellingMode::Quantitative},
    {"Default1280x800Logical", {1280, 800}, false, ModellingMode::Logical},
    {"LargeText1280x800", {1280, 800}, true, ModellingMode::Quantitative},
    {"LargeText1024x768", {1024, 768}, true, ModellingMode::Quantitative},
    {"LargeText1024x768Logical", {1024, 768}, true, ModellingMode::Logical},
    {"Plain1024x768", {1024, 768}, false, ModellingMode::Quantitative},
};

class ToolBarRowTest : public ::testing::Test {
protected:
    // The text size outlives a single window, so it is put back here for the tests that follow.
    void TearDown() override { apply_large_text(false); }

    // Returns a window already on the screen, owned by the caller. The wait uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<ModelWindow> open_window()
    {
        auto window
            = std::make_unique<ModelWindow>(fixture.palettes, notifier, testing::window_options(fixture.data_folder()));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
};

// Separate from the plain fixture, so that only the layout test is repeated for each screen.
class ToolBarRowScreenTest : public ToolBarRowTest, public ::testing::WithParamInterface<ScreenCase> { };

// Asks each bar for the widget it made for the action. A bar without the action gives null, which
// the cast passes on, and a button that is hidden is skipped. Null is returned when no bar shows
// the action.
QToolButton* visible_button(ModelWindow& window, QAction* action)
{
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)); button && button->isVisible())
            return button;
    return nullptr;
}

TEST_P(ToolBarRowScreenTest, EveryButtonOfEveryShownBarIsVisibleInsideTheWindow)
{
    const ScreenCase& screen = GetParam();
    // Set before the window is built, so the bars are laid out with the large text from the start.
    apply_large_text(screen.large_text);
    auto window = open_window();
    if (screen.mode == ModellingMode::Logical)
        QTest::mouseClick(visible_button(*window, window->action(QStringLiteral("mode_logical"))), Qt::LeftButton);
    // Checks the click in the logical cases, and in the others that a new window opens in
    // quantitative mode.
    ASSERT_EQ(window->mode(), screen.mode);
    window->resize(screen.size);
    QApplication::processEvents();
    // A window does not shrink below its minimum size. If the bars needed 1100 pixels, a request
    // for 1024 would leave it wider, and the checks below would measure the wrong screen.
    ASSERT_EQ(window->size(), screen.size);

    int shown_bars = 0;
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        // Bars that the current mode hides are left out; their buttons are not expected to show.
        if (!bar->isVisibleTo(window.get()))
            continue;
        ++shown_bars;
        SCOPED_TRACE(bar->objectName().toStdString());
        // This is the object name Qt gives the arrow button that appears when a bar is too short
        // for its contents.
        for (const QToolButton* more : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(more->isVisible()) << "the bar hides buttons behind its extension arrow";
        for (QAction* action : bar->actions()) {
            QWidget* shown = bar->widgetForAction(action);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isVisible()) << action->objectName().toStdString();
            // Brought into window coordinates, since a widget's own position is relative to its
            // parent. A button 24 wide at x 1010 ends at 1033, outside a window 1024 wide whose
            // last column is 1023.
            const QRect on_window(shown->mapTo(window.get(), QPoint(0, 0)), shown->size());
            EXPECT_TRUE(window->rect().contains(on_window)) << action->objectName().toStdString();
        }
    }
    // Keeps the loop from passing merely because few or no bars were shown.
    EXPECT_GE(shown_bars, 6);
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolBarRowScreenTest, ::testing::ValuesIn(screen_cases),
    [](const ::testing::TestParamInfo<ScreenCase>& screen) { return std::string(screen.param.name); });

TEST_F(ToolBarRowTest, TheRunBarOpensTheExperimentOnTheModel)
{
    auto window = open_window();
    window->resize(1024, 768);
    QApplication::processEvents();
    QAction* experiment = window->action(QStringLiteral("experiment"));
    ASSERT_TRUE(window->run_bar()->actions().contains(experiment));
    QToolButton* button = visible_button(*window, experiment);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    const auto dialogs = window->findChildren<ExperimentDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.front()->isVisible());
}

TEST_F(ToolBarRowTest, TheGraphChoiceOpensWhollyOnTheScreen)
{
    // Listening on port 0 makes the system pick a free port, whose number goes into the variable.
    // The probe closes at the end of each pass, which frees the port again. This comes before the
    // window is built, so the variables are already set by then.
    for (const char* name : {"TESSARY_PORT_SERVER", "TESSARY_PORT_GRAPHER", "TESSARY_PORT_EDITOR"}) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        qputenv(name, QByteArray::number(probe.serverPort()));
    }
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.grapher_program = QStringLiteral(TESSARY_PROGRAM_DIR "/grapher");
    auto window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    fixture.build_quantitative(window->model());
    // The model was filled directly, not through the window, so the scene is rebuilt to show it.
    window->scene().rebuild();
    const QRect room = window->screen()->availableGeometry();
    // A window reaching below the screen's foot, as a maximised one on a small
    // screen does: the choice must still show all of itself.
    window->setGeometry(room.x(), room.y(), room.width(), room.height() + 200);
    QApplication::processEvents();
    QTest::mouseClick(visible_button(*window, window->action(QStringLiteral("graph1"))), Qt::LeftButton);
    QApplication::processEvents();
    const GraphChoiceDialog* choice = window->commands().graph_choice();
    ASSERT_NE(choice, nullptr);
    // The frame geometry includes the title bar and borders, so these too must lie within the
    // available area.
    EXPECT_TRUE(room.contains(choice->frameGeometry())) << choice->frameGeometry().bottom() << " > " << room.bottom();
}

} // namespace
} // namespace tessary
