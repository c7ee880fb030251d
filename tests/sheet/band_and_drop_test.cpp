// The selection menu after a band, and the place a palette drag would take
// shown while it is over the sheet.

#include "run/sheet_model.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Sends mouse and drag events to the viewport of a visible SheetView and checks what becomes of
// them in the scene and the model. The view passes the events on to the scene, which opens the
// selection menu or shows the drop place; the menu's actions and a drop then change the model.
// Tests name points in scene coordinates, and at turns them into viewport pixels. Each drag begins
// with an enter event before any move or drop.
class BandAndDropTest : public ::testing::Test {
protected:
    BandAndDropTest()
    {
        // A dragged prototype is named by its group and its index there, so the scene needs the
        // palettes to look it up.
        scene.set_palettes(&fixture.palettes);
        view.resize(1200, 800);
        view.show();
        view.activateWindow();
        // Events go to the viewport only once the window is on screen. EXPECT is used because
        // ASSERT returns from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    QWidget* viewport() { return view.viewport(); }
    // Rounds to whole pixels, which is why positions are compared with a tolerance of 2.
    QPoint at(QPointF p) { return view.mapFromScene(p); }
    void band(QPointF from, QPointF to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at(from));
        // Moves in quarters of the way: from (10, 10) to (1000, 400) the first stop is (257.5,
        // 107.5) and the fourth is the end point itself.
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = at(from + (to - from) * i / 4.0);
            // A move is caused by no button, so the first button argument is NoButton; the second
            // says that the left one is held, which makes it a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(viewport()->mapToGlobal(p)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport(), &move);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at(to));
    }
    PrototypeRef car()
    {
        ObjectList* group = fixture.palettes.library_group(QStringLiteral("Physics"));
        for (int i = 0; group && i < group->count(); ++i) {
            // Searches by file name, so the test does not depend on the car's place in the group.
            // A missing group ends the loop at once.
            if (group->get(i)->get_source_file().endsWith(QLatin1String("Car.mof")))
                return PrototypeRef{false, group->get_name(), i};
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // an empty reference returned.
        ADD_FAILURE() << "no car";
        return {};
    }

    // The order matters: each member below takes a reference to one above it, and destruction runs
    // in reverse, the view first.
    testing::SheetFixture fixture;
    SheetModel model{fixture.notifier};
    SheetScene scene{model};
    SheetView view{scene};
};

TEST_F(BandAndDropTest, ABandThatSelectsOffersCopyShiftAndDelete)
{
    const auto q = fixture.build_quantitative(model);
    ASSERT_TRUE(q.proportional);
    // The fixture filled the model directly, so the scene has to make its items before a band can
    // find them.
    scene.rebuild();

    // A band over empty sheet selects nothing and opens nothing.
    band(QPointF(700, 500), QPointF(900, 700));
    EXPECT_EQ(scene.open_menu(), nullptr);

    band(QPointF(10, 10), QPointF(1000, 400));
    QMenu* menu = scene.open_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("SelectionMenu"));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(0)->objectName(), QStringLiteral("Copy"));
    EXPECT_EQ(menu->actions().at(1)->objectName(), QStringLiteral("Shift"));
    // Triggering the action in code does not close the menu as a click would, so it is closed by
    // hand, and pending events run before the counts are read.
    menu->actions().at(2)->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.objects().count(), 0);
    EXPECT_EQ(model.relations().count(), 0);
    // One undo brings back both objects and their relation, so the deletion is a single step on
    // the stack.
    scene.undo_stack().undo();
    EXPECT_EQ(model.objects().count(), 2);
    EXPECT_EQ(model.relations().count(), 1);

    // Shift: the next press and drag moves what the band selected.
    band(QPointF(10, 10), QPointF(1000, 400));
    ASSERT_NE(scene.open_menu(), nullptr);
    scene.open_menu()->actions().at(1)->trigger();
    scene.open_menu()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(scene.move_mode());
}

TEST_F(BandAndDropTest, APaletteDragShowsItsPlaceCrossedWhereItIsTaken)
{
    // The events hold only a plain pointer to the data, so it must outlive each of them.
    std::unique_ptr<QMimeData> data(make_prototype_mime(car()));
    const auto send_move = [&](QPointF where) {
        QDragMoveEvent move(at(where), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        return move.isAccepted();
    };
    QDragEnterEvent enter(at(QPointF(300, 300)), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &enter);
    ASSERT_TRUE(send_move(QPointF(300, 300)));
    const QRectF place = scene.drop_feedback_rect();
    ASSERT_FALSE(place.isEmpty());
    EXPECT_NEAR(place.center().x(), 300, 2);
    EXPECT_NEAR(place.center().y(), 300, 2);
    EXPECT_FALSE(scene.drop_place_taken());

    QDropEvent drop(at(QPointF(300, 300)), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &drop);
    ASSERT_EQ(model.objects().count(), 1);
    // The drop ends the drag, so the place shown must vanish with it. The next drag has to enter
    // anew.
    EXPECT_TRUE(scene.drop_feedback_rect().isEmpty());

    // Over the car just placed the place is taken; away from it, free again.
    QDragEnterEvent again(at(QPointF(320, 310)), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &again);
    // The point is only 20 by 10 from the car's centre. The move is still accepted there; the
    // place is merely marked as taken.
    ASSERT_TRUE(send_move(QPointF(320, 310)));
    EXPECT_TRUE(scene.drop_place_taken());
    ASSERT_TRUE(send_move(QPointF(800, 300)));
    EXPECT_FALSE(scene.drop_place_taken());
    EXPECT_NEAR(scene.drop_feedback_rect().center().x(), 800, 2);
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport(), &leave);
    EXPECT_TRUE(scene.drop_feedback_rect().isEmpty());
    // Leaving the sheet ends the drag without placing anything, so the car from the first drop is
    // still the only object.
    EXPECT_EQ(model.objects().count(), 1);

    // Foreign data shows nothing.
    QMimeData text;
    text.setText(QStringLiteral("a car"));
    QDragEnterEvent foreign(at(QPointF(800, 300)), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &foreign);
    EXPECT_TRUE(scene.drop_feedback_rect().isEmpty());
}

} // namespace
} // namespace tessary
