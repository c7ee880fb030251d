#include "app/load_progress.h"
#include "app/model_window.h"
#include "documents/model_file.h"
#include "model_window_options.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"
#include "sheet_fixture.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessary {
namespace {

QProgressDialog* visible_dialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The value of the progress dialog on screen; -1 when none is shown.
int visible_progress()
{
    const QProgressDialog* dialog = visible_dialog();
    return dialog ? dialog->value() : -1;
}

// Saves a picture of the dialog half-way when TESSARY_SCREENSHOT_DIR names a
// folder.
void screenshot_half_way(bool& taken)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("TESSARY_SCREENSHOT_DIR"));
    QProgressDialog* dialog = visible_dialog();
    if (taken || folder.isEmpty() || !dialog || dialog->value() < dialog->maximum() / 3)
        return;
    taken = true;
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog->grab().save(QDir(folder).filePath(QStringLiteral("load-progress.png"))));
}

TEST(LoadProgressTest, OpeningABigModelShowsItsProgressAndEndsWithTheModelShown)
{
    testing::SheetFixture fixture;
    // Cars in rows, each pair joined by a proportional relation: big enough
    // that the load reports many steps.
    constexpr int cars = 2000;
    QString path;
    {
        RecordingNotifier notifier;
        SheetModel big(notifier);
        // Cars first, then the relations: a slider made after a relation
        // would bind the engine again each time.
        std::vector<Slider*> sliders;
        for (int i = 0; i < cars; ++i) {
            sliders.push_back(fixture.place(
                big, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 20 + (i % 40) * 90, 20 + (i / 40) * 90));
            ASSERT_NE(sliders.back(), nullptr);
        }
        for (int i = 1; i < cars; i += 2) {
            ASSERT_NE(fixture.relate(big, PaletteGroupKind::SemiQuantitative, QStringLiteral("y=a*x"),
                          {RelationMember{sliders[i - 1]}, RelationMember{sliders[i]}}, 60 + (i % 40) * 90,
                          60 + (i / 40) * 90),
                nullptr);
        }
        const ModelPaths paths{fixture.dir.filePath(QStringLiteral("Big"))};
        ASSERT_TRUE(save_model(big, ModelDocument{QStringLiteral("Big"), {}, nullptr}, paths, {}).ok);
        path = paths.model();
    }

    RecordingNotifier notifier;
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    ModelWindow window(fixture.palettes, notifier, options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/quantitative/cars.mdl")));

    // Events keep flowing while the model loads: a timer sees the dialog.
    window.set_load_progress_delay(0);
    int seen = -1;
    QTimer probe;
    probe.setInterval(0);
    bool shot = false;
    QObject::connect(&probe, &QTimer::timeout, [&seen, &shot] {
        seen = std::max(seen, visible_progress());
        screenshot_half_way(shot);
    });
    probe.start();
    ASSERT_TRUE(window.open_file(path));
    probe.stop();

    EXPECT_GE(seen, 0) << "no progress was on screen while the model loaded";
    EXPECT_EQ(window.last_load_progress(), window.last_load_progress_total());
    EXPECT_EQ(visible_progress(), -1) << "the progress outlives the load";
    EXPECT_EQ(window.model().objects().count(), cars);
    EXPECT_EQ(window.model().relations().count(), cars / 2);
    for (int i : {0, cars / 2, cars - 1})
        EXPECT_NE(window.scene().item_of(window.model().objects().get(i)), nullptr) << i;

    // A small model opens at once: no dialog at the usual delay.
    window.set_load_progress_delay(LoadProgressDialog::default_delay_ms);
    ASSERT_TRUE(window.open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/quantitative/cars.mdl")));
    EXPECT_EQ(window.last_load_progress(), -1);
    EXPECT_EQ(window.model().objects().count(), 4);
}

} // namespace
} // namespace tessary
