// The classroom display as a teacher uses it at the projector: zoom keys on
// the sheet, and "Large text" chosen from the Sheet menu, kept for the next start.

#include "app/display_scale.h"
#include "app/model_window.h"
#include "platform/settings.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessary {
namespace {

class DisplayScaleTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelWindow> open_window()
    {
        ModelWindowOptions options;
        options.data_folder = fixture.data_folder();
        options.program_dir = QStringLiteral(TESSARY_PROGRAM_DIR);
        options.settings_file = settings_dir.filePath(QStringLiteral("tessary.ini"));
        auto window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Opens a menu of the menu bar and clicks one of its entries, with the mouse.
    static void choose(ModelWindow& window, QAction* entry)
    {
        for (QAction* title : window.menuBar()->actions()) {
            QMenu* menu = title->menu();
            if (!menu || !menu->actions().contains(entry))
                continue;
            QTest::mouseClick(window.menuBar(), Qt::LeftButton, {}, window.menuBar()->actionGeometry(title).center());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            return;
        }
        FAIL() << "no menu holds " << entry->objectName().toStdString();
    }

    void TearDown() override { apply_large_text(false); }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    QTemporaryDir settings_dir;
};

TEST_F(DisplayScaleTest, ZoomKeysEnlargeShrinkAndRestoreTheSheet)
{
    auto window = open_window();
    SheetView& view = window->view();
    window->activateWindow();
    view.setFocus();
    struct Step {
        QKeySequence keys;
        double zoom;
    };
    const Step steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), 1.2},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), 1.44}, // the same key without Shift
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 1.2},
        {QKeySequence(Qt::CTRL | Qt::Key_0), 1.0},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 1 / 1.2},
        {QKeySequence(Qt::CTRL | Qt::Key_0), 1.0},
    };
    for (const Step& step : steps) {
        QTest::keySequence(&view, step.keys);
        EXPECT_NEAR(view.zoom(), step.zoom, 1e-9) << step.keys.toString().toStdString();
    }
}

TEST_F(DisplayScaleTest, LargeTextEnlargesEveryWindowsTextAndIsKept)
{
    const double normal = QApplication::font().pointSizeF();
    ASSERT_GT(normal, 0);
    {
        auto window = open_window();
        QAction* large = window->action(QStringLiteral("large_text"));
        ASSERT_NE(large, nullptr);
        EXPECT_FALSE(large->isChecked());
        choose(*window, large);
        EXPECT_TRUE(large->isChecked());
        EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), normal * large_text_factor);
        // Windows already open follow, as do the ones opened later.
        EXPECT_DOUBLE_EQ(window->menuBar()->font().pointSizeF(), normal * large_text_factor);
        EXPECT_DOUBLE_EQ(QMenu().font().pointSizeF(), normal * large_text_factor);
        EXPECT_TRUE(large_text_setting(Settings(settings_dir.filePath(QStringLiteral("tessary.ini")))));
    }
    // The next start finds the choice; taking it back gives the normal size.
    apply_large_text(false);
    auto again = open_window();
    QAction* large = again->action(QStringLiteral("large_text"));
    EXPECT_TRUE(large->isChecked());
    choose(*again, large);
    EXPECT_FALSE(large->isChecked());
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), normal);
    EXPECT_FALSE(large_text_setting(Settings(settings_dir.filePath(QStringLiteral("tessary.ini")))));
}

} // namespace
} // namespace tessary
