// A model built in the model window with the mouse and keys is saved with
// the streams of the same model built in code; undoing every step empties
// the sheet and redoing them all gives those streams again.

#include "app/model_window.h"
#include "documents/model_file.h"
#include "model/sheet_relation.h"
#include "model_window_options.h"
#include "platform/compound_file.h"
#include "run/sheet_edits.h"
#include "run/sheet_model.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"
#include "sheet_window_driver.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::streams_of;

// Builds one sheet twice, first with drops, clicks and keys on a shown ModelWindow and then with
// calls on a SheetModel, saves both and compares the streams of the two files. The fixture's
// palette look-ups serve both ways. The objects, their order, positions and start values stand
// once in the test and once in save_built_in_code, so a change on one side has to be made on the
// other too. The window is then undone to an empty sheet and redone to the end, and a third save
// must give the same streams again.
QString frame_text()
{
    return QStringLiteral("Cars and heat");
}

class ModelBuildingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to click at
        // a window that never came up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    QWidget* viewport() { return window->view().viewport(); }
    // Turns a scene point into the viewport pixels that QTest expects. It is worked out at each
    // call, so a view that has scrolled since the last click is still hit in the right place.
    QPoint at(QPointF p) { return window->view().mapFromScene(p); }

    static Prototype* entity(testing::SheetFixture& f, const QString& file)
    {
        return f.palettes.find_library_entity(QStringLiteral("ActiveLibraries/Physics/") + file);
    }
    // Takes the first entry of the group, so it depends on the palette's order; null when the
    // group does not exist.
    Prototype* frame()
    {
        ObjectList* group = fixture.palettes.group(PaletteGroupKind::AbstractObjects);
        return group ? group->get(0) : nullptr;
    }
    // Gives the first prototype of the group that `pick` accepts, in palette order; null when the
    // group is missing or nothing matches.
    Prototype* relation(PaletteGroupKind kind, const std::function<bool(Prototype&)>& pick)
    {
        ObjectList* group = fixture.palettes.group(kind);
        for (int i = 0; group && i < group->count(); ++i) {
            if (pick(*group->get(i)))
                return group->get(i);
        }
        return nullptr;
    }
    Prototype* proportional()
    {
        return relation(
            PaletteGroupKind::SemiQuantitative, [](Prototype& p) { return p.get_formula() == QLatin1String("y=a*x"); });
    }
    // Found by its exact Greek name, so this look-up depends on the palette data keeping that
    // spelling.
    Prototype* linear()
    {
        return relation(PaletteGroupKind::Functional,
            [](Prototype& p) { return p.get_name() == QString::fromUtf8("Α βαθμού Γραμμική"); });
    }

    // What a palette drag carries for `prototype`, dropped so that its
    // top-left lands on `top_left`.
    void drop(Prototype* prototype, bool is_relation, QPoint top_left)
    {
        testing::SheetWindowDriver(*window).drop(fixture.palettes, prototype, is_relation, top_left);
    }

    // Shows the first numeric attribute at `start`, as the slider's
    // attribute choice does.
    static Slider* show_first_numeric(SheetObject& object, double start)
    {
        const AttributeList& attributes = object.prototype()->get_attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            Attribute* a = attributes.get(i);
            if (a->type != attribute_numeric)
                continue;
            a->start = start;
            a->value = start;
            // The loop ends at the first numeric attribute whether or not a slider comes of it: a
            // null from add_slider is handed back and no later attribute is tried.
            Slider* slider = object.add_slider(i);
            if (slider)
                slider->update_position_from_value();
            return slider;
        }
        return nullptr;
    }

    // Shows the first numeric attribute by the empty slider's side button
    // and the attribute choice, with `start` as the entity's start value.
    Slider* show_by_mouse(SheetObject& object, double start)
    {
        const AttributeList& attributes = object.prototype()->get_attributes();
        // Zero means that no numeric attribute was found, which works because entry 0 of the
        // choice list stands for no attribute. A numeric attribute at index 2 gives row 3, so the
        // click goes to the list's entry 3 and the slider is looked up under attribute 2.
        int row = 0;
        for (int i = 0; i < attributes.count() && row == 0; ++i) {
            if (attributes.get(i)->type == attribute_numeric) {
                attributes.get(i)->start = start;
                attributes.get(i)->value = start;
                row = i + 1;
            }
        }
        SheetScene& scene = window->scene();
        // The empty slider is taken to be the last one of the object, so this has to be read
        // before the choice adds another.
        Slider* empty = object.sliders().get(object.sliders().count() - 1);
        SliderItem* button = scene.item_of(empty);
        if (!button || row == 0)
            return nullptr;
        // The point lies 8 units to the right of the slider's width and 12 below its top, where
        // the side button is.
        QTest::mouseClick(
            viewport(), Qt::LeftButton, Qt::NoModifier, at(button->mapToScene(QPointF(Slider::width + 8, 12))));
        QMenu* choice = scene.choice_list();
        if (!choice || !QTest::qWaitForWindowExposed(choice))
            return nullptr;
        const QPoint p = choice->actionGeometry(choice->actions().at(row)).center();
        QTest::mouseMove(choice, p);
        QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, p);
        // Looks the slider up afresh, because it comes into being only through the click. The test
        // asserts all four results together, so a choice that failed shows there.
        return object.sliders().find_by_attribute(row - 1);
    }

    // The assertion leaves only this helper: after a null item the test itself carries on, and the
    // attach checks that follow fail as well.
    void click_on(QGraphicsItem* item)
    {
        ASSERT_NE(item, nullptr);
        const QPoint p = at(item->sceneBoundingRect().center());
        QTest::mouseMove(viewport(), p);
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }

    // The same model built in code, saved at `path`.
    void save_built_in_code(const QString& path)
    {
        // Follows the order of the mouse steps: car, thermometer, second car, barrel, frame, then
        // the two relations.
        SheetModel model(notifier);
        Slider* first = show_first_numeric(model.add_object(entity(fixture, QStringLiteral("Car.mof")), 60, 60), 20);
        Slider* thermometer
            = show_first_numeric(model.add_object(entity(fixture, QStringLiteral("Thermometer.mof")), 840, 60), 0);
        Slider* second = show_first_numeric(model.add_object(entity(fixture, QStringLiteral("Car.mof")), 540, 60), 0);
        Slider* barrel
            = show_first_numeric(model.add_object(entity(fixture, QStringLiteral("Barrel.mof")), 300, 300), 50);
        SheetObject& note = model.add_object(frame(), 60, 480);
        set_object_text(note, frame_text());
        SheetRelation& p = model.add_relation(proportional(), 360, 90);
        // Attached one slider at a time, as the clicks do it; the order first, second, barrel
        // settles which slider takes which place in the relation.
        for (Slider* s : {first, second, barrel})
            ASSERT_EQ(model.attach(p, {s}), AttachOutcome::Attached);
        SheetRelation& l = model.add_relation(linear(), 720, 90);
        for (Slider* s : {second, thermometer})
            ASSERT_EQ(model.attach(l, {s}), AttachOutcome::Attached);
        // Only the model file itself is compared, so no XML twin is asked for.
        ModelSaveOptions options;
        options.write_xml_twin = false;
        ModelNotepad notepad;
        ModelDocument document;
        // The document only points at the notepad, which therefore has to live until save_model
        // has returned.
        document.notepad = &notepad;
        ASSERT_TRUE(save_model(model, document, ModelPaths::from_model_path(path), options).ok);
    }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    // Declared last and so destroyed first, while the notifier and the palettes it was built with
    // still exist.
    std::unique_ptr<ModelWindow> window;
};

TEST_F(ModelBuildingTest, AModelBuiltWithTheMouseSavesLikeTheSameModelBuiltInCodeAndUndoesToEmpty)
{
    SheetScene& scene = window->scene();
    SheetModel& model = window->model();
    // Reads the count at each call, since each drop appends an object and the newest one is
    // wanted.
    const auto last_object = [&] { return model.objects().get(model.objects().count() - 1); };
    const auto slider_item = [&](Slider* s) { return static_cast<QGraphicsItem*>(scene.item_of(s)); };

    drop(entity(fixture, QStringLiteral("Car.mof")), false, QPoint(60, 60));
    Slider* first = show_by_mouse(*last_object(), 20);
    drop(entity(fixture, QStringLiteral("Thermometer.mof")), false, QPoint(840, 60));
    Slider* thermometer = show_by_mouse(*last_object(), 0);
    drop(entity(fixture, QStringLiteral("Car.mof")), false, QPoint(540, 60));
    Slider* second = show_by_mouse(*last_object(), 0);
    drop(entity(fixture, QStringLiteral("Barrel.mof")), false, QPoint(300, 300));
    Slider* barrel = show_by_mouse(*last_object(), 50);
    ASSERT_TRUE(first && thermometer && second && barrel);

    // A frame with a text typed into it.
    drop(frame(), false, QPoint(60, 480));
    ObjectItem* note = scene.item_of(last_object());
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, at(note->picture_rect().center()));
    ASSERT_TRUE(scene.text_editing());
    QTest::keyClicks(viewport(), frame_text());
    // Return ends the typing and puts the text into the object, which the next line reads from the
    // model.
    QTest::keyClick(viewport(), Qt::Key_Return);
    EXPECT_EQ(object_text(*last_object()), frame_text());

    // The proportional relation: its x and y by clicks; its constant is
    // attached apart, on the relation already placed.
    drop(proportional(), true, QPoint(360, 90));
    ASSERT_TRUE(scene.attaching());
    // Fetched while attaching is on, because the two clicks below end that state and the relation
    // is needed once more for the constant.
    SheetRelation* p = scene.attach_relation();
    click_on(slider_item(first));
    click_on(slider_item(second));
    EXPECT_FALSE(scene.attaching());
    // The x and y were enough to end the first round by itself, so the constant needs a second
    // one; this also makes it an undo step of its own.
    scene.start_attach(p);
    click_on(slider_item(barrel));
    EXPECT_EQ(p->member_count, 3);

    drop(linear(), true, QPoint(720, 90));
    click_on(slider_item(second));
    click_on(slider_item(thermometer));
    EXPECT_FALSE(scene.attaching());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_TRUE(window->modified());
    EXPECT_TRUE(window->action(QStringLiteral("undo"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("undo"))->text().contains(linear()->get_name())
        || window->action(QStringLiteral("undo"))->text().contains(linear()->get_caption()));

    QTemporaryDir dir;
    const QString expected_path = dir.filePath(QStringLiteral("code.mdl"));
    save_built_in_code(expected_path);
    const auto expected = streams_of(expected_path);
    // Without this, two files that both gave no streams would count as equal.
    ASSERT_FALSE(expected.empty());
    const QString built_path = dir.filePath(QStringLiteral("mouse.mdl"));
    ASSERT_TRUE(window->save_to(built_path));
    // The save marks the present state as the unmodified one. The check after the redo relies on
    // it: coming back to exactly this point must clear the flag again.
    EXPECT_FALSE(window->modified());
    EXPECT_EQ(streams_of(built_path), expected);

    // Every step back, then every step again.
    QAction* undo = window->action(QStringLiteral("undo"));
    QAction* redo = window->action(QStringLiteral("redo"));
    int steps = 0;
    while (undo->isEnabled()) {
        undo->trigger();
        ++steps;
    }
    // The five slider clicks make three attach steps: first with second, barrel alone, second with
    // thermometer. Dropping a relation adds no step of its own, so the sum is 5 + 4 + 1 + 3 = 13.
    EXPECT_EQ(steps, 13); // 5 objects, 4 sliders shown, a text, 3 attach steps
    EXPECT_EQ(model.objects().count(), 0);
    EXPECT_EQ(model.relations().count(), 0);
    // The empty sheet is no longer what was saved, so undoing everything counts as a change too.
    EXPECT_TRUE(window->modified());
    while (redo->isEnabled())
        redo->trigger();
    EXPECT_FALSE(window->modified());
    const QString again_path = dir.filePath(QStringLiteral("again.mdl"));
    ASSERT_TRUE(window->save_to(again_path));
    EXPECT_EQ(streams_of(again_path), expected);
}

} // namespace
} // namespace tessary
