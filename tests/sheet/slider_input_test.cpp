// Sliders used with the mouse as a pupil uses them: dragging a thumb (with
// the snap-back and the lock), the value list of a discrete slider, the
// attribute choice, and the probability boxes, each value one undo step.

#include "model/history_sink.h"
#include "model/slider_mapping.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tessary {
namespace {

// The lines the sheet gives the history.
struct RecordedLines final : HistorySink {
    bool is_recording() const override { return true; }
    void add_line(const QString& line) override { lines.push_back(line); }
    // Returns the lines whose first field is the History text of `key`. The tab is part of the
    // compared prefix, so a longer text that merely begins with the same words does not match.
    QStringList with(const QString& key) const
    {
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(text("History", key) + QLatin1Char('\t')))
                found << line;
        return found;
    }
    QStringList lines;
};

// Sends mouse and key events to a shown view and reads the outcome from the model, the undo stack
// and the recorded lines. A slider point is mapped through its scene item and then through the
// view, so scene.rebuild() has to create the item before on() or thumb() is used.
class SliderInputTest : public ::testing::Test {
protected:
    SliderInputTest()
    {
        view.resize(1200, 800);
        view.show();
        view.activateWindow();
        view.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    QWidget* viewport() { return view.viewport(); }
    QPoint at(QPointF scene_point) { return view.mapFromScene(scene_point); }

    // A point of `slider` given in its own unscaled pixels.
    QPoint on(Slider* slider, qreal x, qreal y)
    {
        SliderItem* item = scene.item_of(slider);
        EXPECT_NE(item, nullptr);
        return at(item->mapToScene(QPointF(x, y)));
    }
    // Computed from the current position, so the point travels with the thumb. A test that
    // measures several moves from one press has to store it first.
    QPoint thumb(Slider* slider) { return on(slider, Slider::track_left + slider->position() + 4, 12); }

    // Adds an object from the active libraries and, for an index of 0 or more, a slider for that
    // attribute. The tests here pass -1 and add the slider afterwards, or through the menu,
    // because attribute_of() needs the placed object to find the index.
    SheetObject* place(const QString& library, const QString& file, int x, int y, int attribute)
    {
        Prototype* prototype = fixture.palettes.find_library_entity(
            QStringLiteral("ActiveLibraries/") + library + QLatin1Char('/') + file);
        EXPECT_NE(prototype, nullptr);
        SheetObject& object = model.add_object(prototype, x, y);
        if (attribute >= 0) {
            EXPECT_NE(object.add_slider(attribute), nullptr);
        }
        return &object;
    }
    // Gives the first index where both the type and the eventual flag match. The flag is needed
    // because attribute_discrete alone does not tell a plain discrete attribute from one with
    // probabilities. Without a match the test is marked as failed and -1 is returned.
    int attribute_of(SheetObject* object, int type, bool eventual = false)
    {
        const AttributeList& list = object->prototype()->get_attributes();
        for (int i = 0; i < list.count(); ++i) {
            if (list.get(i)->type == type && list.get(i)->is_eventual() == eventual)
                return i;
        }
        ADD_FAILURE() << "no such attribute";
        return -1;
    }

    void press(QPoint p) { QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p)
    {
        // QTest moves without buttons; the sheet reads the held button.
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(viewport()->mapToGlobal(p)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void release(QPoint p) { QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    // `row` counts the menu's actions from 0. The menu must be on screen before its row geometry
    // is used, and the events go to the menu and not to the viewport, since it is a popup with its
    // own coordinates.
    void click_row(QMenu* menu, int row)
    {
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QPoint p = menu->actionGeometry(menu->actions().at(row)).center();
        QTest::mouseMove(menu, p);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, p);
    }

    testing::SheetFixture fixture;
    // Declared before the model, which is given its address, so that it is built earlier and
    // destroyed later.
    RecordedLines history;
    SheetModel model{fixture.notifier, &history};
    SheetScene scene{model};
    SheetView view{scene};
};

TEST_F(SliderInputTest, DraggingTheThumbSetsTheValueAsOneUndoStepAndSnapsBackFarAway)
{
    Slider* speed = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 100, 100);
    ASSERT_NE(speed, nullptr);
    scene.rebuild();
    // A reference, so a.value below follows the drag, while start_value keeps a copy from before
    // it.
    const Attribute& a = *speed->attribute();
    const int start = speed->position();
    const double start_value = a.value;

    press(thumb(speed));
    ASSERT_EQ(scene.dragged_slider(), speed);
    // Stored once: the offsets below count from the place of the press. Asking for the thumb again
    // after a move would add the distance already travelled.
    const QPoint grabbed = thumb(speed);
    int last = start;
    for (int dx : {10, 25, 40}) {
        move(grabbed + QPoint(dx, 0));
        SCOPED_TRACE(dx);
        EXPECT_GT(speed->position(), last);
        const double v = position_to_value(speed->position(), a.minimum, a.maximum);
        // An attribute that is not real-valued drops the fraction toward zero: 3.9 becomes 3 and
        // -3.9 becomes -3.
        EXPECT_DOUBLE_EQ(a.value, a.real_valued ? v : std::trunc(v));
        EXPECT_EQ(scene.undo_stack().count(), 1); // the moves of one drag merge
        last = speed->position();
    }
    // 50 pixels or more below the slider: back where the drag began.
    move(grabbed + QPoint(40, 90));
    EXPECT_EQ(speed->position(), start);
    // The snap-back takes the merged step off the stack; it does not add a second step that
    // reverses the first.
    EXPECT_EQ(scene.undo_stack().count(), 0);
    // The button is still held, so the drag goes on after a snap-back and the thumb follows again
    // once the pointer is near.
    move(grabbed + QPoint(25, 0));
    const int dropped_at = speed->position();
    const double dropped_value = a.value;
    release(grabbed + QPoint(25, 0));
    EXPECT_EQ(scene.dragged_slider(), nullptr);
    EXPECT_GT(dropped_at, start);
    // Leaving and coming back within one press still counts as a single step.
    ASSERT_EQ(scene.undo_stack().count(), 1);
    EXPECT_TRUE(speed->moved);

    scene.undo_stack().undo();
    EXPECT_EQ(speed->position(), start);
    EXPECT_DOUBLE_EQ(a.value, start_value);
    // The moved flag belongs to the step too: undo clears it along with the position and the
    // value.
    EXPECT_FALSE(speed->moved);
    scene.undo_stack().redo();
    EXPECT_EQ(speed->position(), dropped_at);
    EXPECT_DOUBLE_EQ(a.value, dropped_value);

    // Escape in the middle of a drag puts the thumb back and leaves no step.
    press(thumb(speed));
    move(thumb(speed) + QPoint(-20, 0));
    EXPECT_LT(speed->position(), dropped_at);
    QTest::keyClick(viewport(), Qt::Key_Escape);
    EXPECT_EQ(scene.dragged_slider(), nullptr);
    EXPECT_EQ(speed->position(), dropped_at);
    EXPECT_DOUBLE_EQ(a.value, dropped_value);
    // The one step left is the earlier drop; the cancelled drag added nothing and did not disturb
    // it.
    EXPECT_EQ(scene.undo_stack().count(), 1);
    // The mouse button is still down after Escape. This ends the press, with no drag left to
    // finish.
    release(thumb(speed));
}

TEST_F(SliderInputTest, TheLockIconStopsDragsUntilClickedAgain)
{
    Slider* speed = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 100, 100);
    ASSERT_NE(speed, nullptr);
    scene.rebuild();
    // The lock sits left of the track and does not move with the thumb, so the same point serves
    // for locking and unlocking.
    const QPoint lock = on(speed, 6, 12);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, lock);
    ASSERT_TRUE(speed->is_locked());
    const int start = speed->position();
    // The press lands exactly on the thumb, so the lock alone is what keeps the drag from
    // starting.
    press(thumb(speed));
    EXPECT_EQ(scene.dragged_slider(), nullptr);
    move(thumb(speed) + QPoint(30, 0));
    release(thumb(speed) + QPoint(30, 0));
    EXPECT_EQ(speed->position(), start);
    EXPECT_EQ(scene.undo_stack().count(), 1); // the lock, and no drag
    // The side button does nothing on a locked slider.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, on(speed, Slider::width + 8, 12));
    EXPECT_EQ(scene.choice_list(), nullptr);

    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, lock);
    EXPECT_FALSE(speed->is_locked());
    press(thumb(speed));
    move(thumb(speed) + QPoint(30, 0));
    // The thumb is looked up again after the move, so the button is let go where the thumb now
    // stands.
    release(thumb(speed));
    EXPECT_GT(speed->position(), start);
}

TEST_F(SliderInputTest, AnInputDragDrivesTheResultWhichReturnsToItsComputedValueWhenDragged)
{
    const auto q = fixture.build_quantitative(model);
    // `first` is the input x, `second` the result y, and `proportional` the relation that computes
    // y from x.
    ASSERT_TRUE(q.first && q.second && q.proportional);
    scene.rebuild();
    const Attribute& x = *q.first->attribute();
    const Attribute& y = *q.second->attribute();
    const double y_before = y.value;
    const double x_before = x.value;
    const int x_position = q.first->position();

    press(thumb(q.first));
    move(thumb(q.first) + QPoint(30, 0));
    release(thumb(q.first) + QPoint(30, 0));
    EXPECT_NE(y.value, y_before); // y = a * x followed the drag
    const double y_driven = y.value;
    const int y_driven_position = q.second->position();
    // The engine's new value must also reach the result's thumb, so the position is derived from
    // the value and compared.
    EXPECT_EQ(y_driven_position, value_to_position(y_driven, y.minimum, y.maximum));

    // The result cannot be set by hand: let go, it goes back.
    press(thumb(q.second));
    move(thumb(q.second) + QPoint(-30, 0));
    // While the button is held the result's thumb does follow the pointer; the return to the
    // computed value happens on release.
    EXPECT_NE(q.second->position(), y_driven_position);
    release(thumb(q.second) + QPoint(-30, 0));
    EXPECT_EQ(q.second->position(), y_driven_position);
    EXPECT_DOUBLE_EQ(y.value, y_driven);
    // This is the input's drag. Dragging the result leaves no step, so the undo below reaches the
    // input directly.
    EXPECT_EQ(scene.undo_stack().count(), 1);

    // Undo takes the input back, and the engine the result with it.
    scene.undo_stack().undo();
    EXPECT_EQ(q.first->position(), x_position);
    EXPECT_DOUBLE_EQ(x.value, x_before);
    // Compared with y_driven and not with y_before: the test claims that y leaves the driven value
    // and that its thumb agrees with whatever the engine then gives.
    EXPECT_NE(y.value, y_driven);
    EXPECT_EQ(q.second->position(), value_to_position(y.value, y.minimum, y.maximum));
    scene.undo_stack().redo();
    EXPECT_DOUBLE_EQ(y.value, y_driven);
    EXPECT_EQ(q.second->position(), y_driven_position);
}

TEST_F(SliderInputTest, TheValueListOfADiscreteSliderChoosesAValueAsAStep)
{
    SheetObject* lamp = place(QStringLiteral("Physics"), QStringLiteral("Lamp.mof"), 100, 100, -1);
    const int switch_attribute = attribute_of(lamp, attribute_discrete);
    Slider* on_off = lamp->add_slider(switch_attribute);
    ASSERT_NE(on_off, nullptr);
    scene.rebuild();
    const Attribute& a = *on_off->attribute();
    // Two values are the least that let row 1 be a change from the initial value 0.
    ASSERT_GE(a.value_count(), 2);
    // On a discrete slider the position is the index of the value, so position 1 and int_value 1
    // below mean the same choice.
    EXPECT_EQ(on_off->position(), 0);

    // The lower half of the side button opens the value list.
    const QPoint lower = on(on_off, Slider::width + 8, Slider::discrete_height - 8);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, lower);
    QMenu* list = scene.choice_list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("ValueList"));
    // There is one row per value and no extra row for "nothing", so row n chooses value n. The
    // attribute choice differs from this by one.
    ASSERT_EQ(list->actions().size(), a.value_count());
    EXPECT_EQ(list->actions().at(1)->text(), a.value_text(1));
    click_row(list, 1);
    // Choosing a row also closes the list, and the scene forgets it at once.
    EXPECT_EQ(scene.choice_list(), nullptr);
    EXPECT_EQ(on_off->position(), 1);
    EXPECT_EQ(a.int_value, 1);
    ASSERT_EQ(scene.undo_stack().count(), 1);

    scene.undo_stack().undo();
    EXPECT_EQ(on_off->position(), 0);
    EXPECT_EQ(a.int_value, 0);
    scene.undo_stack().redo();
    EXPECT_EQ(a.int_value, 1);
}

// What a teacher grades: every value the pupil sets by hand is a history
// line naming the attribute, its entity and the new value; a drag that ends
// where it began, or a value chosen again, is none.
TEST_F(SliderInputTest, ValuesSetByHandAreHistoryLines)
{
    SheetObject* lamp = place(QStringLiteral("Physics"), QStringLiteral("Lamp.mof"), 100, 100, -1);
    Slider* on_off = lamp->add_slider(attribute_of(lamp, attribute_discrete));
    Slider* speed = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 500, 100);
    ASSERT_NE(on_off, nullptr);
    ASSERT_NE(speed, nullptr);
    scene.rebuild();
    const Attribute& state = *on_off->attribute();
    // Still valid for the second case, because choosing a value does not move the side button.
    const QPoint lower = on(on_off, Slider::width + 8, Slider::discrete_height - 8);
    // A line has three fields parted by tabs: the History text, then "attribute : entity", then
    // the new value. This is the part before the value.
    const QString discrete_prefix = text("History", "Change Value") + QLatin1Char('\t') + state.name + " : "
        + on_off->owner().slider_owner_name() + QLatin1Char('\t');

    // `act` runs inside the loop, after the recorded lines are cleared. Besides an empty or a
    // complete line, `line` can hold the marker "numeric", for a drag whose value is known only
    // once it is done; the loop then checks the fields one by one.
    struct Case {
        const char* what;
        std::function<void()> act;
        QString line; // empty: no line
    };
    // The order matters, since the cases share one sheet: the second is a repeat only because the
    // first has already chosen value 1.
    const Case cases[] = {
        {"a value from the list",
            [&] {
                QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, lower);
                click_row(scene.choice_list(), 1);
            },
            discrete_prefix + state.value_text(1)},
        {"the same value again",
            [&] {
                QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, lower);
                click_row(scene.choice_list(), 1);
            },
            QString()},
        {"a drag back to where it began",
            [&] {
                const QPoint grabbed = thumb(speed);
                press(grabbed);
                move(grabbed + QPoint(20, 0));
                // The thumb has really moved by now, so this covers a drag that returns and not a
                // mere click.
                move(grabbed);
                release(grabbed);
            },
            QString()},
        {"a drag to a new value",
            [&] {
                const QPoint grabbed = thumb(speed);
                press(grabbed);
                move(grabbed + QPoint(30, 0));
                release(grabbed + QPoint(30, 0));
            },
            QStringLiteral("numeric")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is judged by its own lines; those of the case before would otherwise be
        // counted again.
        history.lines.clear();
        c.act();
        const QStringList changes = history.with(QStringLiteral("Change Value"));
        if (c.line.isEmpty()) {
            EXPECT_TRUE(changes.isEmpty()) << changes.join(u'|').toStdString();
        } else if (c.line == QLatin1String("numeric")) {
            ASSERT_EQ(changes.size(), 1) << history.lines.join(u'|').toStdString();
            const QStringList parts = changes[0].split(QLatin1Char('\t'));
            ASSERT_EQ(parts.size(), 3);
            EXPECT_EQ(parts[1], speed->attribute()->name + " : " + speed->owner().slider_owner_name());
            // The text is read back as a number, so its layout is free, but it has to keep the
            // full precision of the value. Text that is no number would read as 0.
            EXPECT_DOUBLE_EQ(parts[2].toDouble(), speed->attribute()->value);
        } else {
            ASSERT_EQ(changes.size(), 1) << history.lines.join(u'|').toStdString();
            EXPECT_EQ(changes[0], c.line);
        }
    }
}

TEST_F(SliderInputTest, TheAttributeChoiceShowsAndRemovesSlidersAsSteps)
{
    SheetObject* car = place(QStringLiteral("Physics"), QStringLiteral("Car.mof"), 100, 100, -1);
    const int speed_attribute = attribute_of(car, attribute_numeric);
    scene.rebuild();
    // An object with no attribute shown still has one slider, the empty one, whose side button
    // offers the attributes.
    ASSERT_EQ(car->sliders().count(), 1);
    Slider* empty = car->sliders().get(0);

    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, on(empty, Slider::width + 8, 12));
    QMenu* choice = scene.choice_list();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->objectName(), QStringLiteral("AttributeChoice"));
    // Row 0 is "Nothing", so attribute i is found in row i + 1.
    click_row(choice, speed_attribute + 1);
    ASSERT_EQ(car->sliders().count(), 2);
    // The chosen attribute takes the first place and an empty slider follows it, so there is
    // always one from which to add another.
    Slider* speed = car->sliders().get(0);
    EXPECT_EQ(speed->attribute_index(), speed_attribute);
    EXPECT_TRUE(car->sliders().get(1)->is_empty());
    EXPECT_NE(scene.item_of(speed), nullptr);
    // The object grows below its picture by one numeric height per slider, and the empty slider
    // counts as one of these.
    EXPECT_EQ(car->bounds.height(), car->scaled_height + 2 * Slider::numeric_height);

    // The same attribute again changes nothing and leaves no step.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, on(car->sliders().get(1), Slider::width + 8, 12));
    click_row(scene.choice_list(), speed_attribute + 1);
    EXPECT_EQ(car->sliders().count(), 2);
    EXPECT_EQ(scene.undo_stack().count(), 1);

    // "Nothing" removes it.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, on(speed, Slider::width + 8, 12));
    click_row(scene.choice_list(), 0);
    EXPECT_EQ(car->sliders().count(), 1);
    // The scene drops its item, but the slider object has to outlive the removal, because undo
    // puts the same pointer back.
    EXPECT_EQ(scene.item_of(speed), nullptr);
    ASSERT_EQ(scene.undo_stack().count(), 2);

    scene.undo_stack().undo();
    ASSERT_EQ(car->sliders().count(), 2);
    EXPECT_EQ(car->sliders().get(0), speed); // the very slider comes back
    // The slider count through the steps: undoing the removal gives 2, undoing the addition 1, the
    // two redos 2 and then 1, and the last undo 2 again.
    scene.undo_stack().undo();
    EXPECT_EQ(car->sliders().count(), 1);
    scene.undo_stack().redo();
    scene.undo_stack().redo();
    EXPECT_EQ(car->sliders().count(), 1);
    scene.undo_stack().undo();
    EXPECT_EQ(car->sliders().get(0), speed);
    EXPECT_NE(scene.item_of(speed), nullptr);
}

TEST_F(SliderInputTest, ProbabilityBoxesTakeNumbersBetweenZeroAndOne)
{
    SheetObject* weather = place(QStringLiteral("Ecology"), QStringLiteral("Weather.mof"), 100, 100, -1);
    Slider* chance = weather->add_slider(attribute_of(weather, attribute_discrete, true));
    ASSERT_NE(chance, nullptr);
    ASSERT_EQ(chance->kind(), Slider::Kind::Eventual);
    scene.rebuild();
    Attribute& a = *chance->attribute();
    // Index 1 is the second value, the one whose box is edited below.
    const double before = a.probability(1);

    // Opens the box of value 1, replaces its text and confirms with Return. The boxes are 20 high
    // and start at y = 20, so the middle of box 1 is 20 + 20 * 1 + 10 = 50. The editor must close
    // whether or not the number is accepted.
    const auto type_into_box = [&](const QString& typed) {
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, on(chance, 70, 20 + 20 * 1 + 10));
        auto* editor = qobject_cast<QLineEdit*>(scene.probability_editor());
        ASSERT_NE(editor, nullptr);
        // Without this the typed characters would join the number already in the box.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(scene.probability_editor(), nullptr);
    };
    struct Case {
        const char* typed;
        bool taken;
    };
    // The accepted number comes last, since the refused ones are compared with the probability
    // from before any change.
    for (const Case& c : {Case{"1.5", false}, Case{"-0.1", false}, Case{"rain", false}, Case{"0.25", true}}) {
        SCOPED_TRACE(c.typed);
        const size_t messages = fixture.notifier.messages.size();
        type_into_box(QString::fromLatin1(c.typed));
        // A refusal reports exactly one message, while an accepted number reports none.
        EXPECT_EQ(fixture.notifier.messages.size(), messages + (c.taken ? 0 : 1));
        EXPECT_DOUBLE_EQ(a.probability(1), c.taken ? 0.25 : before);
    }
    // Of the four entries only 0.25 became a step; refused text never reaches the undo stack.
    ASSERT_EQ(scene.undo_stack().count(), 1);
    scene.undo_stack().undo();
    EXPECT_DOUBLE_EQ(a.probability(1), before);
    scene.undo_stack().redo();
    EXPECT_DOUBLE_EQ(a.probability(1), 0.25);

    // Escape leaves the box without a change.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, on(chance, 70, 20 + 10));
    auto* editor = qobject_cast<QLineEdit*>(scene.probability_editor());
    ASSERT_NE(editor, nullptr);
    // Something is typed first, so that Escape has an edit to throw away.
    QTest::keyClicks(editor, QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(scene.probability_editor(), nullptr);
    EXPECT_EQ(scene.undo_stack().count(), 1);
}

} // namespace
} // namespace tessary
