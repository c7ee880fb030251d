// The sheet used with the mouse and keys as a pupil uses it: drops from the
// palettes, the attach dialogue and its refusals, selecting, moving and
// deleting, the text editor, and undo and redo of each.

#include "model/sheet_relation.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Members, roles and places: two states of a sheet compare as texts.
QString describe(SheetModel& model)
{
    // Builds one line for each object and relation, for example "o Car 250,160 role 1" for a car
    // with one slider, where the number is whatever role_number gives. Slider values, texts,
    // selection and object identity are not recorded, so a test that cares about those must check
    // them separately.
    QStringList out;
    for (int i = 0; i < model.objects().count(); ++i) {
        SheetObject* o = model.objects().get(i);
        QString line = QStringLiteral("o %1 %2,%3").arg(o->prototype()->get_name()).arg(o->x).arg(o->y);
        for (int s = 0; s < o->sliders().count(); ++s)
            line += QStringLiteral(" role %1").arg(role_number(o->sliders().get(s)->member_role()));
        out << line;
    }
    // Relations follow the objects in list order, so the same relations in another order compare
    // as different.
    for (int i = 0; i < model.relations().count(); ++i) {
        SheetRelation* r = model.relations().get(i);
        QString line = QStringLiteral("r %1 %2,%3 members").arg(r->prototype()->get_name()).arg(r->x).arg(r->y);
        // Members are named by kind only, in their order within the relation. Which slider is
        // meant shows only indirectly, through the role numbers on the object lines above.
        for (const RelationMember& m : r->members())
            line += m.slider ? QStringLiteral(" slider")
                : m.object   ? QStringLiteral(" object")
                             : QStringLiteral(" relation");
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

// Each test gets a fresh sheet in a shown window. The helpers take scene coordinates or items,
// turn them into viewport pixels and send real Qt events, so a gesture passes through the view and
// the scene before it reaches the model. Calls made directly on the model skip the undo stack,
// which matters wherever a test counts steps.
class SheetInteractionTest : public ::testing::Test {
protected:
    SheetInteractionTest()
    {
        scene.set_palettes(&fixture.palettes);
        scene.set_picture_loader(fixture.palettes.picture_loader());
        // The tests aim at scene points as far out as (1000, 700), so the view needs room for
        // them.
        view.resize(1200, 800);
        view.show();
        // A widget holds the keyboard focus only while its window is active. The test that moves
        // the focus to a line edit and back depends on this.
        view.activateWindow();
        view.setFocus();
        // A non-fatal check, because googletest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        // QTest remembers buttons across windows: start with none held.
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    // A graphics view receives its mouse and drop events through its viewport, so events are sent
    // there and positions are given in its pixels.
    QWidget* viewport() { return view.viewport(); }
    // Rounds to whole pixels, which is why a position derived from a drop is compared with a small
    // tolerance.
    QPoint at(QPointF scene_point) { return view.mapFromScene(scene_point); }
    // The position is worked out afresh at each call, so it follows an item that has moved. The
    // centre of a whole object need not lie on its picture; tests that must hit the picture use
    // picture_rect() instead.
    QPoint centre_of(const QGraphicsItem* item) { return at(item->sceneBoundingRect().center()); }

    // A reference to the palette entry whose prototype `pick` accepts.
    PrototypeRef palette_entry(PaletteGroupKind kind, const std::function<bool(Prototype&)>& pick, bool relation)
    {
        // The group may be null; the loop condition then skips the search and the failure below is
        // reported.
        ObjectList* group = fixture.palettes.group(kind);
        for (int i = 0; group && i < group->count(); ++i) {
            // The first match wins. The reference carries the group's name and the index within
            // it, not a pointer to the prototype.
            if (pick(*group->get(i)))
                return PrototypeRef{relation, group->get_name(), i};
        }
        // ADD_FAILURE records the failure and goes on, since a fatal assertion cannot stand in a
        // function that returns a value. The caller gets an empty reference.
        ADD_FAILURE() << "no such palette entry";
        return {};
    }
    PrototypeRef library_entry(const QString& file)
    {
        ObjectList* group = fixture.palettes.library_group(QStringLiteral("Physics"));
        for (int i = 0; group && i < group->count(); ++i) {
            // Only the end of the path is compared, so it does not matter where the library is
            // installed.
            if (group->get(i)->get_source_file().endsWith(file))
                return PrototypeRef{false, group->get_name(), i};
        }
        ADD_FAILURE() << "no library entity " << file.toStdString();
        return {};
    }
    PrototypeRef proportional()
    {
        // The prototype is found by its formula. The true flag marks the reference as a relation,
        // and dropping such a reference opens the attach dialogue.
        return palette_entry(
            PaletteGroupKind::SemiQuantitative, [](Prototype& p) { return p.get_formula() == QLatin1String("y=a*x"); },
            true);
    }

    // Drags `data` over the sheet to `where` and lets go, as QDrag does.
    bool drag_and_drop(QMimeData& data, QPoint where, Qt::KeyboardModifiers keys = Qt::NoModifier,
        Qt::DropActions offered = Qt::CopyAction)
    {
        // Enter, move and drop come in the order in which Qt delivers them. All three carry the
        // same data, keys and offered actions, so the sheet may refuse at any stage.
        QDragEnterEvent enter(where, offered, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(where, offered, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(viewport(), &move);
        // A drag whose move is not accepted never gets a drop, so none is sent and the refusal is
        // reported at once.
        if (!move.isAccepted())
            return false;
        QDropEvent drop(where, offered, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(viewport(), &drop);
        // Accepting is not enough: the sheet must also settle on a copy. A drop accepted as a move
        // or a link counts as refused here.
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }
    bool drop(const PrototypeRef& ref, QPointF scene_point)
    {
        // The events hold only a bare pointer to the data, so it has to live until drag_and_drop
        // returns.
        std::unique_ptr<QMimeData> data(make_prototype_mime(ref));
        return drag_and_drop(*data, at(scene_point));
    }

    // A library entity dropped with its first numeric attribute shown.
    Slider* drop_entity(const QString& file, QPointF centre)
    {
        // Null means that the drop was refused, or further down that the entity has no numeric
        // attribute. Callers that use the slider assert on it first.
        if (!drop(library_entry(file), centre))
            return nullptr;
        // Relies on a new object being appended to the end of the model's list.
        SheetObject* object = model.objects().get(model.objects().count() - 1);
        const AttributeList& attributes = object->prototype()->get_attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            if (attributes.get(i)->type == attribute_numeric) {
                // add_slider takes the index of the attribute, not of the slider. The slider is
                // put on the object directly and makes no undo step, so one call of this helper
                // counts as one step, the drop.
                Slider* slider = object->add_slider(i);
                // The slider was added behind the scene's back. Refreshing the scene and syncing
                // the object's item brings the drawing up to date before a test asks for the
                // slider's own item.
                scene.refresh();
                if (ObjectItem* item = scene.item_of(object))
                    item->sync();
                return slider;
            }
        }
        return nullptr;
    }

    // Moves the pointer before clicking, as a hand would, because the attach dialogue chooses its
    // candidate from pointer moves.
    void click(QGraphicsItem* item, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseMove(viewport(), centre_of(item));
        QTest::mouseClick(viewport(), Qt::LeftButton, keys, centre_of(item));
    }

    // The order of these four matters: each is built from the one before it, and they are
    // destroyed in reverse, so the view goes before the scene, the scene before the model, and the
    // model before the notifier it refers to.
    testing::SheetFixture fixture;
    SheetModel model{fixture.notifier};
    SheetScene scene{model};
    SheetView view{scene};
};

// One accepted drop sets the baseline, then several kinds of refused drag must leave both the
// model and the undo stack untouched.
TEST_F(SheetInteractionTest, PaletteDropsPlaceAtThePointerAndForeignDataIsRefused)
{
    ASSERT_TRUE(drop(library_entry(QStringLiteral("Car.mof")), QPointF(300, 200)));
    ASSERT_EQ(model.objects().count(), 1);
    SheetObject* car = model.objects().get(0);
    // Centred under the pointer.
    EXPECT_NEAR(car->x + car->scaled_width / 2, 300, 2);
    // The stored position is the top left corner, so half the scaled size is added to get the
    // centre. Two units of slack cover rounding to pixels and halving.
    EXPECT_NEAR(car->y + car->scaled_height / 2, 200, 2);
    EXPECT_EQ(scene.undo_stack().count(), 1);

    const QString before = describe(model);
    QMimeData foreign;
    foreign.setText(QStringLiteral("a car"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/car.mof"))});
    QMimeData forged;
    // The length is given explicitly because the data begins with a zero byte; taken as a C string
    // it would be empty and would test nothing but missing data.
    forged.setData(QString::fromLatin1(entity_mime_type), QByteArray("\x00\x01 nonsense", 11));
    std::unique_ptr<QMimeData> entity(make_prototype_mime(library_entry(QStringLiteral("Car.mof"))));
    struct Case {
        const char* what;
        QMimeData* data;
        Qt::KeyboardModifiers keys;
        Qt::DropActions offered;
    };
    // The last two rows carry the same data and offer the same copy as the drop that succeeded
    // above, so only the held keys can lead to their refusal.
    const std::vector<Case> refused{
        {"text from another program", &foreign, Qt::NoModifier, Qt::CopyAction},
        {"files from the desktop", &files, Qt::NoModifier, Qt::CopyAction | Qt::MoveAction},
        {"malformed data in our format", &forged, Qt::NoModifier, Qt::CopyAction},
        {"a palette drag asking to move", entity.get(), Qt::ShiftModifier, Qt::CopyAction},
        {"a palette drag asking to link", entity.get(), Qt::ShiftModifier | Qt::ControlModifier, Qt::CopyAction},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // The target is an empty place away from the car, so the spot itself gives no reason to
        // refuse.
        EXPECT_FALSE(drag_and_drop(*c.data, at(QPointF(600, 300)), c.keys, c.offered));
        EXPECT_EQ(describe(model), before);
        EXPECT_EQ(scene.undo_stack().count(), 1);
    }

    scene.undo_stack().undo();
    EXPECT_EQ(model.objects().count(), 0);
    EXPECT_EQ(scene.items().size(), 0u);
    scene.undo_stack().redo();
    ASSERT_EQ(model.objects().count(), 1);
    // Redo must bring back the very same object and not an equal copy, since other code may still
    // hold pointers to it.
    EXPECT_EQ(model.objects().get(0), car);
    EXPECT_NE(scene.item_of(car), nullptr);
}

// Follows y=a*x from its drop to the end of the dialogue. The clicks fill the roles in a fixed
// order, so the first slider becomes the input and the second the output.
TEST_F(SheetInteractionTest, TheAttachDialogueFollowsThePointerAndAttachesByClicks)
{
    Slider* first = drop_entity(QStringLiteral("Car.mof"), QPointF(120, 120));
    Slider* second = drop_entity(QStringLiteral("Car.mof"), QPointF(620, 120));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(drop(proportional(), QPointF(380, 320)));
    ASSERT_TRUE(scene.attaching());
    SheetRelation* relation = scene.attach_relation();
    EXPECT_EQ(scene.attach_role_label(), QStringLiteral("Independent"));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::CrossCursor);

    // Over the picture of a car nothing is a candidate; over its slider the
    // slider is.
    QTest::mouseMove(viewport(), at(scene.item_of(model.objects().get(0))->picture_rect().center()));
    // The whole object is no candidate while the relation asks for a slider, although the pointer
    // is over an item.
    EXPECT_EQ(scene.attach_candidate(), nullptr);
    SliderItem* first_item = scene.item_of(first);
    QTest::mouseMove(viewport(), centre_of(first_item));
    EXPECT_EQ(scene.attach_candidate(), first_item);
    EXPECT_TRUE(first_item->highlighted());

    // Clicks directly, without the click helper, because the hover above has already put the
    // pointer on the slider.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre_of(first_item));
    EXPECT_EQ(relation->member_count, 1);
    // Once attached, the slider is no longer on offer, so its highlight must go even though the
    // pointer has not moved.
    EXPECT_FALSE(first_item->highlighted());
    EXPECT_EQ(scene.attach_role_label(), QStringLiteral("Dependent"));
    click(scene.item_of(second));
    EXPECT_EQ(relation->member_count, 2);
    // The constant is attached apart: the dialogue is over.
    EXPECT_FALSE(scene.attaching());
    EXPECT_EQ(first->member_role(), MemberRole::Input);
    EXPECT_EQ(second->member_role(), MemberRole::Output);
    EXPECT_TRUE(fixture.notifier.messages.empty());

    // Drop and attaches are one step, after the two cars.
    ASSERT_EQ(scene.undo_stack().count(), 3);
    // A single undo has to remove the relation and also free both sliders from their roles.
    scene.undo_stack().undo();
    EXPECT_EQ(model.relations().count(), 0);
    EXPECT_EQ(first->member_role(), MemberRole::None);
    scene.undo_stack().redo();
    ASSERT_EQ(model.relations().count(), 1);
    // Pointer equality: redo reinstates the relation that was taken out, with its members.
    EXPECT_EQ(model.relations().get(0), relation);
    EXPECT_EQ(relation->member_count, 2);
    EXPECT_EQ(second->member_role(), MemberRole::Output);
}

// Both endings run on the same sheet, one after the other. This works only because each must
// restore the starting state completely, roles included.
TEST_F(SheetInteractionTest, RightClickAndEscapeLeaveTheDialogueAndTakeTheNewRelationAway)
{
    Slider* first = drop_entity(QStringLiteral("Car.mof"), QPointF(120, 120));
    ASSERT_TRUE(first);
    const QString before = describe(model);
    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "escape" : "right click");
        ASSERT_TRUE(drop(proportional(), QPointF(380, 320)));
        click(scene.item_of(first));
        // One member is attached before leaving, so that the way out has an attachment to take
        // back as well as the relation.
        ASSERT_EQ(scene.attach_relation()->member_count, 1);
        if (by_escape) {
            QTest::keyClick(viewport(), Qt::Key_Escape);
        } else {
            // A right click reaches a widget as a separate context menu event, so that event is
            // sent by hand, with both its local and its global position.
            QContextMenuEvent menu(
                QContextMenuEvent::Mouse, at(QPointF(800, 500)), view.mapToGlobal(at(QPointF(800, 500))));
            QApplication::sendEvent(viewport(), &menu);
        }
        EXPECT_FALSE(scene.attaching());
        EXPECT_EQ(describe(model), before);
        // count() also includes steps that were undone. Staying at 1, the car's drop, means that
        // the abandoned relation cannot come back through redo.
        EXPECT_EQ(scene.undo_stack().count(), 1);
        EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(SheetInteractionTest, EscapeLeavesTheDialogueAlsoWhenTheDragBeganInAnotherWidget)
{
    // A drag from the palette leaves the keyboard with the palette; the
    // drop hands it to the sheet, so that Escape reaches the dialogue.
    QLineEdit palette(&view);
    palette.show();
    palette.setFocus();
    // Makes sure that the focus really is elsewhere before the drop; otherwise the test would pass
    // without proving anything.
    ASSERT_TRUE(palette.hasFocus());
    ASSERT_TRUE(drop(proportional(), QPointF(380, 320)));
    ASSERT_TRUE(scene.attaching());
    // The key goes to whichever widget has the focus after the drop. Sending it to the viewport,
    // as the other tests do, would bypass the question of focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(scene.attaching());
    EXPECT_EQ(model.relations().count(), 0);
}

// Sets up a small net of relations in which each rule for refusing can be met once, then runs
// through the cases on that same sheet. Each case must therefore end exactly as it began.
TEST_F(SheetInteractionTest, EveryRefusedAttachSaysWhyAndLeavesTheModelAsItWas)
{
    Slider* first = drop_entity(QStringLiteral("Car.mof"), QPointF(120, 120));
    Slider* second = drop_entity(QStringLiteral("Car.mof"), QPointF(620, 120));
    Slider* barrel = drop_entity(QStringLiteral("Barrel.mof"), QPointF(380, 600));
    Slider* thermometer = drop_entity(QStringLiteral("Thermometer.mof"), QPointF(900, 600));
    ASSERT_TRUE(first && second && barrel && thermometer);
    Prototype* prototype = fixture.prototype(PaletteGroupKind::SemiQuantitative, QStringLiteral("y=a*x"));
    // Relations already on the sheet, as earlier gestures left them.
    SheetRelation& joined = model.add_relation(prototype, 360, 250);
    ASSERT_EQ(model.attach(joined, {first}), AttachOutcome::Attached);
    ASSERT_EQ(model.attach(joined, {second}), AttachOutcome::Attached);
    // Has one member and still lacks a required one. Most cases try to attach to this relation.
    SheetRelation& waiting = model.add_relation(prototype, 360, 420);
    ASSERT_EQ(model.attach(waiting, {first}), AttachOutcome::Attached);
    SheetRelation& full = model.add_relation(prototype, 700, 420);
    ASSERT_EQ(model.attach(full, {second}), AttachOutcome::Attached);
    ASSERT_EQ(model.attach(full, {barrel}), AttachOutcome::Attached);
    SheetRelation& taker = model.add_relation(prototype, 100, 420);
    ASSERT_EQ(model.attach(taker, {barrel}), AttachOutcome::Attached);
    // The third field of a member is a relation. The taker now depends on the waiting relation, so
    // attaching the taker to the waiting one would close a circle.
    ASSERT_EQ(model.attach(taker, {nullptr, nullptr, &waiting}), AttachOutcome::Attached);
    // A third member fills the last place, so nothing more can be attached to this relation.
    ASSERT_EQ(model.attach(full, {thermometer}), AttachOutcome::Attached);
    ASSERT_TRUE(full.complete());
    // The model was changed without the scene knowing. Without a rebuild the new relations would
    // have no items to point at.
    scene.rebuild();

    struct Case {
        const char* what;
        SheetRelation* relation;
        // A function and not a pointer: the item is looked up when its case runs, because the undo
        // and redo of an earlier case may have replaced it.
        std::function<QGraphicsItem*()> target;
        QString message;
        bool box = false; // a message box, not the status line
    };
    // The expected message is looked up by its key, so the test does not depend on the wording or
    // the language.
    const auto edit = [](const char* key) { return text(QStringLiteral("SheetEditing"), QString::fromLatin1(key)); };
    const std::vector<Case> cases{
        {"wrong member kind: a picture for a slider", &waiting,
            [&] { return static_cast<QGraphicsItem*>(scene.item_of(model.objects().get(0))); },
            edit("RefusedWrongTarget")},
        {"duplicate member", &waiting, [&] { return static_cast<QGraphicsItem*>(scene.item_of(first)); },
            edit("RefusedAlreadyMember")},
        {"the same two objects again", &waiting, [&] { return static_cast<QGraphicsItem*>(scene.item_of(second)); },
            edit("RefusedDuplicateNumeric"), true},
        {"full relation", &full, [&] { return static_cast<QGraphicsItem*>(scene.item_of(first)); },
            edit("RefusedComplete")},
        {"self-attach", &waiting, [&] { return static_cast<QGraphicsItem*>(scene.item_of(&waiting)); },
            edit("RefusedWrongTarget")},
        {"cycle", &waiting, [&] { return static_cast<QGraphicsItem*>(scene.item_of(&taker)); }, edit("RefusedCycle")},
    };
    QSignalSpy said(&scene, &SheetScene::status_message);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = describe(model);
        fixture.notifier.messages.clear();
        // Both channels are emptied before each case, so that a count of one message belongs to
        // this click alone.
        said.clear();
        // Opens the dialogue on a relation that is already on the sheet, without a drop.
        scene.start_attach(c.relation);
        QGraphicsItem* target = c.target();
        ASSERT_NE(target, nullptr);
        // The highlight asks the same rule as the click: nothing refused is offered.
        QTest::mouseMove(viewport(), centre_of(target));
        EXPECT_EQ(scene.attach_candidate(), nullptr);
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre_of(target));
        // Each refusal speaks through exactly one channel. Only the repeated pair raises a message
        // box; the others use the status line, and the silent channel is checked too.
        if (c.box) {
            ASSERT_EQ(fixture.notifier.messages.size(), 1u);
            EXPECT_EQ(fixture.notifier.messages[0].text, c.message);
            EXPECT_TRUE(said.isEmpty());
        } else {
            EXPECT_TRUE(fixture.notifier.messages.empty());
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said.front().front().toString(), c.message);
        }
        // The dialogue goes on, and nothing was lost.
        EXPECT_TRUE(scene.attaching());
        EXPECT_EQ(describe(model), before);
        // The index is compared and not the count: after the first removal is undone, its command
        // stays on the stack for redo, so the count would be 5 while the index is back at 4.
        EXPECT_EQ(scene.undo_stack().index(), 4); // the drops only

        // Escape: a relation that lacks its required members goes as one
        // step, which Undo takes back.
        QTest::keyClick(viewport(), Qt::Key_Escape);
        EXPECT_FALSE(scene.attaching());
        // Of the relations tried here, the full one has its required members and stays. The
        // waiting one goes, and the index runs 4, 5, 4, 5, 4 through the removal, undo, redo and
        // undo.
        if (c.relation->has_required_members()) {
            EXPECT_EQ(scene.undo_stack().index(), 4);
        } else {
            EXPECT_FALSE(model.relations().contains(c.relation));
            ASSERT_EQ(scene.undo_stack().index(), 5);
            scene.undo_stack().undo();
            EXPECT_EQ(describe(model), before);
            scene.undo_stack().redo();
            EXPECT_FALSE(model.relations().contains(c.relation));
            scene.undo_stack().undo();
        }
        EXPECT_EQ(describe(model), before);
    }
}

// Compares a dialogue that closes by itself with one that Escape has to close. Either way the
// sheet must end up with the same three steps.
TEST_F(SheetInteractionTest, EscapeAfterTheRequiredMembersKeepsTheRelationAsOneStep)
{
    const PrototypeRef user_function = palette_entry(
        PaletteGroupKind::Functional, [](Prototype& p) { return p.get_name() == user_function_name(); }, true);
    struct Case {
        const char* what;
        PrototypeRef ref;
        bool waits_for_more;
    };
    for (const Case& c : {Case{"y=a*x", proportional(), false}, Case{"user function", user_function, true}}) {
        SCOPED_TRACE(c.what);
        // Each pass starts from an empty sheet. The history is cleared first, so no command
        // remains that refers to the objects about to be deleted.
        scene.undo_stack().clear();
        model.relations().remove_all();
        // Deletes from the front until the list is empty, since the list shrinks with each call.
        while (model.objects().count() > 0)
            model.delete_object(model.objects().get(0));
        scene.rebuild();
        Slider* first = drop_entity(QStringLiteral("Car.mof"), QPointF(120, 120));
        Slider* second = drop_entity(QStringLiteral("Car.mof"), QPointF(620, 120));
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(drop(c.ref, QPointF(380, 320)));
        SheetRelation* relation = scene.attach_relation();
        ASSERT_NE(relation, nullptr);
        click(scene.item_of(first));
        click(scene.item_of(second));
        ASSERT_EQ(relation->member_count, 2);
        // y=a*x ends by itself before its constant; the user's function
        // waits for further variables, which Escape declines.
        EXPECT_EQ(scene.attaching(), c.waits_for_more);
        // For y=a*x the dialogue is already over, so here Escape must do nothing: the finished
        // relation may not be taken away.
        QTest::keyClick(viewport(), Qt::Key_Escape);
        EXPECT_FALSE(scene.attaching());
        ASSERT_TRUE(model.relations().contains(relation));
        EXPECT_EQ(relation->member_count, 2);
        const QString built = describe(model);
        ASSERT_EQ(scene.undo_stack().count(), 3); // two cars, the relation with its members
        scene.undo_stack().undo();
        EXPECT_EQ(model.relations().count(), 0);
        EXPECT_EQ(first->member_role(), MemberRole::None);
        scene.undo_stack().redo();
        EXPECT_EQ(describe(model), built);
        EXPECT_EQ(model.relations().get(0), relation);
    }
}

// A click that misses every item is a refusal and not a way out. The dialogue and the member
// attached so far must both survive it.
TEST_F(SheetInteractionTest, ARefusedClickOnTheEmptySheetKeepsTheBuiltMembersAndSaysWhy)
{
    Slider* first = drop_entity(QStringLiteral("Car.mof"), QPointF(120, 120));
    Slider* second = drop_entity(QStringLiteral("Car.mof"), QPointF(620, 120));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(drop(proportional(), QPointF(380, 320)));
    SheetRelation* relation = scene.attach_relation();
    click(scene.item_of(first));
    ASSERT_EQ(relation->member_count, 1);

    QSignalSpy said(&scene, &SheetScene::status_message);
    // Far from both cars and from the relation, so there is no item under the pointer.
    const QPoint empty = at(QPointF(900, 600));
    QTest::mouseMove(viewport(), empty);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_TRUE(fixture.notifier.messages.empty()) << "no box to dismiss";
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(
        said.front().front().toString(), text(QStringLiteral("SheetEditing"), QStringLiteral("RefusedWrongTarget")));
    EXPECT_TRUE(scene.attaching());
    EXPECT_EQ(relation->member_count, 1);
    EXPECT_EQ(first->member_role(), MemberRole::Input);

    // The work goes on where it stopped.
    click(scene.item_of(second));
    EXPECT_EQ(relation->member_count, 2);
    EXPECT_FALSE(scene.attaching());
    // Two cars and one relation. The refused click in between neither adds a step nor splits the
    // relation's step in two.
    EXPECT_EQ(scene.undo_stack().count(), 3);
}

// One long session on a single sheet. Later parts rely on the selection and positions left by
// earlier ones, so the order of the blocks matters.
TEST_F(SheetInteractionTest, SelectingMovingAndDeletingWithTheMouse)
{
    Slider* first = drop_entity(QStringLiteral("Car.mof"), QPointF(120, 120));
    Slider* second = drop_entity(QStringLiteral("Car.mof"), QPointF(620, 120));
    ASSERT_TRUE(drop(proportional(), QPointF(380, 320)));
    click(scene.item_of(first));
    click(scene.item_of(second));
    ASSERT_FALSE(scene.attaching());
    SheetObject* car1 = model.objects().get(0);
    SheetObject* car2 = model.objects().get(1);
    SheetRelation* relation = model.relations().get(0);
    ObjectItem* item1 = scene.item_of(car1);
    ObjectItem* item2 = scene.item_of(car2);
    const QString built = describe(model);

    // Click selects one; Ctrl-click adds; a click on the empty sheet clears.
    click(item1);
    EXPECT_EQ(scene.selected_objects(), std::vector<SheetObject*>{car1});
    click(item2, Qt::ControlModifier);
    EXPECT_EQ(scene.selected_objects().size(), 2u);
    // Shift-click on a selected object takes it out of the selection and leaves the rest alone.
    click(item2, Qt::ShiftModifier);
    EXPECT_EQ(scene.selected_objects(), std::vector<SheetObject*>{car1});
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(1000, 700)));
    EXPECT_TRUE(scene.selected_objects().empty());

    // A band over the second car and the relation selects both.
    const QPoint band_from = at(QPointF(330, 20));
    // The band runs from (330, 20) to (900, 420). It encloses the second car, dropped at (620,
    // 120), and the relation, dropped at (380, 320), but starts to the right of the first car at
    // 120.
    const QPoint band_to = at(QPointF(900, 420));
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, band_from);
    // A short first move starts the band before the jump to the far corner.
    QTest::mouseMove(viewport(), band_from + QPoint(30, 30));
    QTest::mouseMove(viewport(), band_to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, band_to);
    EXPECT_EQ(scene.selected_objects(), std::vector<SheetObject*>{car2});
    EXPECT_EQ(scene.selected_relations(), std::vector<SheetRelation*>{relation});

    // 4 pixels do not move; a drag moves the selection by the pointer's way.
    const QPoint start = at(item2->picture_rect().center());
    // Both positions are noted before the press, because the drag changes the model while the
    // button is still held.
    const QPoint car2_at(car2->x, car2->y);
    const QPoint relation_at(relation->x, relation->y);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(viewport(), start + QPoint(4, 0));
    EXPECT_EQ(QPoint(car2->x, car2->y), car2_at);
    // The way is measured from the press and not from where the drag took hold, so the 4 pixels of
    // the first move are not lost and the result is exactly (40, 60). The comparison takes one
    // pixel as one sheet unit.
    QTest::mouseMove(viewport(), start + QPoint(40, 60));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 60));
    EXPECT_EQ(QPoint(car2->x, car2->y), car2_at + QPoint(40, 60));
    // The relation moves along because the band selected it together with the car.
    EXPECT_EQ(QPoint(relation->x, relation->y), relation_at + QPoint(40, 60));
    const QString moved = describe(model);

    // Escape in the middle of a drag puts everything back.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 60));
    // The press was at an offset of (40, 60), so the car has travelled (160, 140) when Escape
    // comes.
    QTest::mouseMove(viewport(), start + QPoint(200, 200));
    QTest::keyClick(viewport(), Qt::Key_Escape);
    // The button is still down when Escape is pressed. Its release must not bring the cancelled
    // move back.
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(200, 200));
    EXPECT_EQ(describe(model), moved);

    // Deleting the first car takes the relation with it.
    scene.clearSelection();
    click(item1);
    scene.delete_selection();
    EXPECT_EQ(model.objects().count(), 1);
    EXPECT_EQ(model.relations().count(), 0);
    EXPECT_EQ(second->member_role(), MemberRole::None);

    // The last two steps are the move and the deletion, so two undos lead back to the moved and
    // then to the built state. Had the cancelled drag left a step of its own, the second
    // comparison would fail.
    scene.undo_stack().undo();
    EXPECT_EQ(describe(model), moved);
    scene.undo_stack().undo();
    EXPECT_EQ(describe(model), built);
    scene.undo_stack().redo();
    scene.undo_stack().redo();
    EXPECT_EQ(model.objects().count(), 1);
    EXPECT_EQ(model.relations().count(), 0);
}

// Letting go outside the view cancels a drag. The same car is tried at all four edges, so each
// pass must put it back exactly.
TEST_F(SheetInteractionTest, ADragLetGoOutsideTheSheetPutsTheSelectionBack)
{
    ASSERT_NE(drop_entity(QStringLiteral("Car.mof"), QPointF(200, 200)), nullptr);
    SheetObject* car = model.objects().get(0);
    ObjectItem* item = scene.item_of(car);
    ASSERT_NE(item, nullptr);
    const int steps = scene.undo_stack().count();
    const QString before = describe(model);
    // The item's place is compared as well as the model's, because one could be restored while the
    // other stays behind.
    const QPointF drawn_at = item->pos();
    const QPoint start = at(item->picture_rect().center());

    // Past each edge of the view; the view keeps the pointer while the button is held.
    for (const QPoint outside : {QPoint(-30, start.y()), QPoint(start.x(), -30),
             QPoint(viewport()->width() + 30, start.y()), QPoint(start.x(), viewport()->height() + 30)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y()).toStdString());
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // Starts the drag inside the view, so that what follows tests leaving the sheet with a
        // move already under way.
        QTest::mouseMove(viewport(), start + QPoint(20, 20));
        EXPECT_NE(describe(model), before) << "the drag moves the car";
        QTest::mouseMove(viewport(), outside);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, outside);
        EXPECT_EQ(describe(model), before);
        EXPECT_EQ(item->pos(), drawn_at);
        // A cancelled drag adds no step, not even one that changes nothing.
        EXPECT_EQ(scene.undo_stack().count(), steps);
    }

    // Inside the view the same drag is kept, as one step.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(viewport(), start + QPoint(50, 40));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(50, 40));
    EXPECT_NE(describe(model), before);
    EXPECT_EQ(scene.undo_stack().count(), steps + 1);
}

// In move mode a press anywhere takes hold of the selection, without aiming at an item.
TEST_F(SheetInteractionTest, TheMoveModeMovesTheSelectionWithTheNextPress)
{
    drop_entity(QStringLiteral("Car.mof"), QPointF(120, 120));
    SheetObject* car = model.objects().get(0);
    scene.select_all();
    scene.enter_move_mode();
    ASSERT_TRUE(scene.move_mode());
    const QPoint was(car->x, car->y);
    // An empty place. Outside move mode a press and release here would clear the selection.
    const QPoint from = at(QPointF(700, 500));
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport(), from + QPoint(-100, 50));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(-100, 50));
    // The mode lasts for a single drag and ends with the release.
    EXPECT_FALSE(scene.move_mode());
    EXPECT_EQ(QPoint(car->x, car->y), was + QPoint(-100, 50));
    scene.undo_stack().undo();
    EXPECT_EQ(QPoint(car->x, car->y), was);
}

TEST_F(SheetInteractionTest, TheTextEditorKeepsOnEnterRestoresOnEscapeAndIgnoresAnEmptyBox)
{
    const PrototypeRef frame = palette_entry(
        PaletteGroupKind::AbstractObjects,
        [](Prototype& p) {
            // A prototype without attributes gives null here, so the pointer is tested before its
            // type is read.
            const Attribute* a0 = p.get_attributes().get(0);
            return a0 && a0->type == attribute_text;
        },
        false);
    ASSERT_TRUE(drop(frame, QPointF(300, 300)));
    SheetObject* object = model.objects().get(0);
    ObjectItem* item = scene.item_of(object);
    const QString original = object_text(*object);

    struct Case {
        const char* what;
        QString typed;
        Qt::Key ending;
        QString expected;
    };
    // The rows run in order on the same object and build on each other: the second and third
    // expect "Speed" because the first one left it there. The last types 300 letters, which tests
    // the limit only while max_text_length is below 300.
    const std::vector<Case> cases{
        {"Enter keeps", QStringLiteral("Speed"), Qt::Key_Return, QStringLiteral("Speed")},
        {"Escape restores", QStringLiteral("Other"), Qt::Key_Escape, QStringLiteral("Speed")},
        {"an empty box keeps the old text", QString(), Qt::Key_Return, QStringLiteral("Speed")},
        {"the length is limited", QString(300, QLatin1Char('w')), Qt::Key_Return,
            QString(max_text_length, QLatin1Char('w'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre_of(item));
        ASSERT_TRUE(scene.text_editing());
        // Opening the editor selects the whole text, so one Delete empties it. In the row with
        // nothing typed, Enter then meets an empty box.
        QTest::keyClick(viewport(), Qt::Key_Delete); // the whole text is selected
        QTest::keyClicks(viewport(), c.typed);
        QTest::keyClick(viewport(), c.ending);
        EXPECT_FALSE(scene.text_editing());
        EXPECT_EQ(object_text(*object), c.expected);
    }
    // Of the four edits only the first and the last changed the text, so two undos lead back to
    // the original. The restored and the empty edit must have left no steps.
    scene.undo_stack().undo();
    EXPECT_EQ(object_text(*object), QStringLiteral("Speed"));
    scene.undo_stack().undo();
    EXPECT_EQ(object_text(*object), original);
}

// Menu commands reach the outside as signals. The test records them and checks when they arrive as
// well as what they say.
TEST_F(SheetInteractionTest, CornerAndPopUpMenusOpenAndSendTheirCommands)
{
    drop_entity(QStringLiteral("Car.mof"), QPointF(200, 200));
    SheetObject* car = model.objects().get(0);
    const QRectF picture = scene.item_of(car)->picture_rect();
    // Empty until a signal arrives, so that no command at all can be told from any particular one.
    std::optional<SheetAction> sent;
    SheetObject* sent_for = nullptr;
    QObject::connect(&scene, &SheetScene::object_action, [&](SheetAction action, SheetObject* o) {
        sent = action;
        sent_for = o;
    });
    QTest::mouseMove(viewport(), at(picture.center()));
    EXPECT_EQ(scene.open_menu(), nullptr);
    // Hovering 6 units in from the right edge and 5 below the top opens the corner menu without a
    // click; the middle of the picture, tried just before, does not.
    QTest::mouseMove(viewport(), at(QPointF(picture.right() - 6, picture.top() + 5)));
    QMenu* menu = scene.open_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions().at(0)->isEnabled()); // a library entity has information
    menu->actions().at(1)->trigger();
    EXPECT_FALSE(sent) << "not from inside the menu";
    menu->close();
    // The command is held back while the menu is open and comes through the event loop, so the
    // loop has to run before the signal can be checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(sent, SheetAction::Copy);
    EXPECT_EQ(sent_for, car);

    // The empty sheet's pop-up offers the background.
    std::optional<SheetAction> sheet_command;
    QObject::connect(&scene, &SheetScene::sheet_action, [&](SheetAction action) { sheet_command = action; });
    // Sent by hand like the right click in the dialogue test, here with no dialogue open and
    // nothing under the pointer, so the sheet's own menu appears.
    QContextMenuEvent right(QContextMenuEvent::Mouse, at(QPointF(900, 600)), view.mapToGlobal(at(QPointF(900, 600))));
    QApplication::sendEvent(viewport(), &right);
    ASSERT_NE(scene.open_menu(), nullptr);
    EXPECT_EQ(scene.open_menu()->objectName(), QStringLiteral("BackgroundMenu"));
    scene.open_menu()->actions().at(0)->trigger();
    // This command, too, is checked only after pending events have been handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet_command, SheetAction::Background);
}

} // namespace
} // namespace tessary
