// The classroom display as a teacher uses it at the projector: zoom keys on
// the sheet, and "Large text" chosen from the Sheet menu, kept for the next start.

#include "app/display_scale.h"
#include "app/model_window.h"
#include "model_window_options.h"
#include "platform/settings.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// The visible texts of `root` that do not fit their widgets: labels by their
// text's width, buttons by the size they ask for.
QStringList clipped_texts(const QWidget& root)
{
    QStringList clipped;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
            continue;
        const QSize needed
            = label->fontMetrics().boundingRect(QRect(), static_cast<int>(label->alignment()), label->text()).size();
        if (label->contentsRect().width() < needed.width() || label->contentsRect().height() < needed.height())
            clipped.append(label->text());
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        const bool has_text_widget = qobject_cast<const QPushButton*>(button) || qobject_cast<const QCheckBox*>(button)
            || qobject_cast<const QRadioButton*>(button);
        if (!has_text_widget || !button->isVisible() || button->text().isEmpty())
            continue;
        if (button->width() < button->minimumSizeHint().width()
            || button->height() < button->minimumSizeHint().height())
            clipped.append(button->text());
    }
    return clipped;
}

class DisplayScaleTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelWindow> open_window()
    {
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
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
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), 1.4}, // the same key without Shift
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 1.2},
        {QKeySequence(Qt::CTRL | Qt::Key_0), 1.0},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 0.8}, // the steps start again from actual size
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

// At a projector (large text, and a scale of 2 when run with
// QT_SCALE_FACTOR=2): every text fits, and the tool bars have pictures drawn
// for the screen's scale rather than enlarged ones.
TEST_F(DisplayScaleTest, LargeTextAndScaleLeaveTextsWholeAndPicturesSharp)
{
    auto window = open_window();
    window->action(QStringLiteral("large_text"))->trigger();
    QTest::qWait(50);
    EXPECT_EQ(clipped_texts(*window), QStringList());

    // The check itself sees a label too narrow for its text.
    QWidget narrow;
    auto* label = new QLabel(QStringLiteral("Number of steps of a run:"), &narrow);
    label->setFixedWidth(20);
    narrow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
    EXPECT_EQ(clipped_texts(narrow), QStringList{label->text()});

    const qreal scale = window->devicePixelRatioF();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(scale, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    int drawn = 0;
    for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions()) {
            if (action->icon().isNull())
                continue;
            const QPixmap pixmap = action->icon().pixmap(bar->iconSize(), scale);
            EXPECT_GE(pixmap.width(), qRound(bar->iconSize().width() * scale)) << action->objectName().toStdString();
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 0);
}

} // namespace
} // namespace tessary
