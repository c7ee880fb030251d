// Every edit of the model window's sheet is one undo step: each command of
// the menus, keys and the mouse, done, undone and redone, leaves the saved
// model as it was before and after. A slider an edit takes away takes its
// graph window with it, so that neither a drag nor a run reads it later.

#include "app/graph_choice_dialog.h"
#include "app/model_window.h"
#include "app/run_controller.h"
#include "app/sheet_commands.h"
#include "companions/graph_record.h"
#include "companions/grapher_session.h"
#include "modal_dialogs.h"
#include "model/sheet_relation.h"
#include "model_window_options.h"
#include "run/sheet_model.h"
#include "sheet/sheet_keyboard.h"
#include "sheet_fixture.h"
#include "sheet_window_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>

namespace tessary {
namespace {

using Streams = std::map<QString, QByteArray>;

// A window with two cars whose speeds a proportional relation links.
struct Bench {
    // The window opens with the sheet empty, and the cars go straight into the model afterwards. A
    // Bench is therefore ready for mouse events and item lookups as soon as it is constructed.
    explicit Bench(testing::SheetFixture& f, ModelWindowOptions options)
        : fixture(f)
        , window(f.palettes, notifier, std::move(options))
        , sheet(window)
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseRelease(sheet.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        q = f.build_quantitative(window.model());
        // The model was filled directly, not through commands, so the scene has to be rebuilt
        // before item_of can find items for the new sliders and relation.
        window.scene().rebuild();
    }

    Prototype* car() const
    {
        return fixture.palettes.find_library_entity(QStringLiteral("ActiveLibraries/Physics/Car.mof"));
    }
    // A third car, below the first.
    Slider* third_car()
    {
        // The bench's own cars have indexes 0 and 1, so this one becomes index 2. The row that
        // attaches a relation by clicks fetches it by that number.
        Slider* slider = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 400);
        window.scene().rebuild();
        return slider;
    }
    // Gives the object that add_object has just appended. The sheet must not be empty, since a
    // count of 0 would ask for index -1.
    SheetObject* last_object() { return model().objects().get(model().objects().count() - 1); }

    SheetModel& model() { return window.model(); }
    SheetCommands& commands() { return window.commands(); }
    QUndoStack& stack() { return window.scene().undo_stack(); }
    // Searches the objects for the one that holds this slider and returns null when none does. The
    // last test uses that to see whether undo put a removed slider back on the sheet.
    SheetObject* object_of(const Slider* slider)
    {
        for (int i = 0; i < model().objects().count(); ++i) {
            if (model().objects().get(i)->sliders().contains(slider))
                return model().objects().get(i);
        }
        return nullptr;
    }
    // The car of one of the bench's sliders.
    SheetObject& car_of(const Slider* slider)
    {
        // A fatal gtest assertion needs a function returning void, so this one, which returns a
        // reference, aborts instead.
        SheetObject* car = object_of(slider);
        if (car == nullptr)
            std::abort(); // the bench always has both cars
        return *car;
    }
    // Each call saves to a new file, step1.mdl, step2.mdl and so on, and returns its streams by
    // name. Two results can then be compared with ==, whatever was saved in between.
    Streams saved() { return sheet.saved_streams(dir.filePath(QStringLiteral("step%1.mdl").arg(++saves))); }
    // Yes to the corner menu's delete question.
    void answer_yes()
    {
        // Call this after ask_delete_object or ask_delete_relation, which return with the question
        // still open. A failed assertion here leaves only this helper; the calling row carries on
        // and then fails on its step count.
        QMessageBox* box = commands().delete_question();
        ASSERT_NE(box, nullptr);
        auto* yes = box->findChild<QAbstractButton*>(QStringLiteral("yes"));
        ASSERT_NE(yes, nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
    }
    QString picture_file()
    {
        // The picture lies in the bench's temporary folder, so the path is good only while the
        // Bench lives. A second call overwrites the same file.
        const QString path = dir.filePath(QStringLiteral("meadow.png"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The order of these members matters: they are constructed from top to bottom and destroyed in
    // reverse. The window needs the notifier during its whole life, and the driver needs the
    // window.
    testing::SheetFixture& fixture;
    // Collects what the window reports. The parameterised test expects it to be empty at the end,
    // so an edit that raises a message fails its row.
    RecordingNotifier notifier;
    ModelWindow window;
    testing::SheetWindowDriver sheet;
    // Points into the window's model: the two speed sliders and the relation between them. Rows
    // use these pointers directly, so they must run before anything else removes those parts.
    testing::SheetFixture::Quantitative q;
    QTemporaryDir dir;
    int saves = 0;
};

// One command as the menus, keys or mouse give it. `prepare` makes what
// the command needs and is not part of the step.
struct Row {
    // Also becomes the test's name once other characters are turned into underscores, so two rows
    // must still differ after that: "lock" and "unlock" do.
    const char* name;
    // May be left empty as {}. The test checks for that, because calling an empty std::function
    // throws.
    std::function<void(Bench&)> prepare;
    // Must push exactly one undo step and change the saved model; the test checks both.
    std::function<void(Bench&)> act;
};

// Each row runs on a Bench of its own, so rows cannot affect one another and their order is free.
// A new edit command is covered by adding a row.
const Row rows[] = {
    {"paste", [](Bench& b) { b.commands().copy_parts({&b.car_of(b.q.first)}, {b.q.proportional}); },
        [](Bench& b) { b.commands().paste(); }},
    {"toggle values", {}, [](Bench& b) { b.commands().toggle_values(*b.q.first); }},
    {"toggle values off", [](Bench& b) { b.commands().toggle_values(*b.q.first); },
        [](Bench& b) { b.commands().toggle_values(*b.q.first); }},
    {"background", {}, [](Bench& b) { EXPECT_TRUE(b.commands().set_background(b.picture_file()).ok()); }},
    {"disable background", [](Bench& b) { EXPECT_TRUE(b.commands().set_background(b.picture_file()).ok()); },
        [](Bench& b) { b.commands().hide_background(); }},
    {"sign flip", {},
        [](Bench& b) {
            for (MemberLinesItem* lines : b.window.scene().member_lines()) {
                // Picks the lines of the bench's relation by address. If none matched, nothing
                // would be clicked and the row would fail on its step count.
                if (&lines->relation()->relation() == b.q.proportional)
                    b.sheet.click(b.sheet.at(lines->sign_position()));
            }
        }},
    {"lock", {}, [](Bench& b) { b.sheet.click(b.sheet.on(*b.q.second, 6, 12)); }},
    {"unlock", [](Bench& b) { b.sheet.click(b.sheet.on(*b.q.second, 6, 12)); },
        [](Bench& b) { b.sheet.click(b.sheet.on(*b.q.second, 6, 12)); }},
    {"nothing on a related slider", {}, [](Bench& b) { EXPECT_TRUE(b.sheet.choose_attribute(*b.q.first, 0)); }},
    {"drag a thumb", {}, [](Bench& b) { b.sheet.drag_thumb(*b.q.first, 25); }},
    {"delete an object from its corner menu", {},
        [](Bench& b) {
            // Only asks; the deletion waits for the answer given on the next line.
            b.commands().ask_delete_object(b.car_of(b.q.second));
            b.answer_yes();
        }},
    {"delete a relation from its corner menu", {},
        [](Bench& b) {
            b.commands().ask_delete_relation(*b.q.proportional);
            b.answer_yes();
        }},
    {"delete the selection", [](Bench& b) { b.window.action(QStringLiteral("select_all"))->trigger(); },
        [](Bench& b) { b.window.action(QStringLiteral("delete_selection"))->trigger(); }},
    {"place an object from the palette", {},
        [](Bench& b) { b.sheet.drop(b.fixture.palettes, b.car(), false, QPoint(700, 400)); }},
    {"attach a relation by clicks", [](Bench& b) { b.third_car(); },
        [](Bench& b) {
            // The drop leaves the relation waiting for its members, and the two clicks below
            // supply them. Drop and clicks together must count as one undo step.
            b.sheet.drop(b.fixture.palettes,
                b.fixture.prototype(PaletteGroupKind::SemiQuantitative, QStringLiteral("y=a*x")), true,
                QPoint(250, 300));
            ASSERT_TRUE(b.window.scene().attaching());
            b.sheet.click_on(b.window.scene().item_of(b.q.first));
            // Index 2 is the third car that prepare added, and its slider 0 is the second member.
            // This click completes the relation, so attaching ends.
            b.sheet.click_on(b.window.scene().item_of(b.model().objects().get(2)->sliders().get(0)));
            EXPECT_FALSE(b.window.scene().attaching());
        }},
    {"text of a frame",
        [](Bench& b) {
            b.model().add_object(b.fixture.palettes.group(PaletteGroupKind::AbstractObjects)->get(0), 500, 400);
            b.window.scene().rebuild();
        },
        [](Bench& b) {
            // The frame is the last object because prepare added it last.
            ObjectItem* frame = b.window.scene().item_of(b.last_object());
            ASSERT_NE(frame, nullptr);
            QTest::mouseDClick(
                b.sheet.viewport(), Qt::LeftButton, Qt::NoModifier, b.sheet.at(frame->picture_rect().center()));
            ASSERT_TRUE(b.window.scene().text_editing());
            QTest::keyClicks(b.sheet.viewport(), QStringLiteral("Cars and heat"));
            // Return ends the text editing, which turns the typed text into the undo step.
            QTest::keyClick(b.sheet.viewport(), Qt::Key_Return);
        }},
    {"constants of a relation", {},
        [](Bench& b) {
            testing::with_dialog([&] { b.commands().constants(*b.q.proportional); },
                [](QDialog& dialog) {
                    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("value1"));
                    ASSERT_NE(first, nullptr);
                    first->setText(QStringLiteral("7"));
                    testing::click_button(dialog, "ok");
                });
        }},
    {"range of a property", {},
        [](Bench& b) {
            // Halves the range: 0 to 40 would give a maximum of 20. The start value moves to the
            // minimum, since an old start of 30 would lie outside the new range.
            const Attribute& a = *b.q.first->attribute();
            const QString maximum = QString::number(a.minimum + (a.maximum - a.minimum) / 2);
            const QString start = QString::number(a.minimum);
            testing::with_dialog([&] { b.commands().change_range(*b.q.first); },
                [&](QDialog& dialog) {
                    auto* top = dialog.findChild<QLineEdit*>(QStringLiteral("maximum"));
                    auto* from = dialog.findChild<QLineEdit*>(QStringLiteral("start"));
                    ASSERT_TRUE(top != nullptr && from != nullptr);
                    top->setText(maximum);
                    from->setText(start);
                    testing::click_button(dialog, "ok");
                });
        }},
    {"show a property by keys",
        [](Bench& b) {
            b.model().add_object(b.car(), 40, 400);
            b.window.scene().rebuild();
        },
        [](Bench& b) {
            // An open popup menu takes the keys before the focus widget does. The target is looked
            // up at each press because Return opens a menu halfway through.
            const auto press = [](Qt::Key key) {
                QWidget* target = QApplication::activePopupWidget();
                if (target == nullptr)
                    target = QApplication::focusWidget();
                ASSERT_NE(target, nullptr);
                QTest::keyClick(target, key);
            };
            QApplication::setActiveWindow(&b.window);
            // Without an active window there may be no focus widget for the key presses to go to.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&b.window));
            b.window.view().setFocus();
            SheetObject* car = b.last_object();
            // Tab moves the focus from item to item. The limit of 6 keeps the loop from running
            // forever if the car is never reached; the assertion below then reports it.
            for (int i = 0; i < 6 && b.window.keyboard().focus_item() != b.window.scene().item_of(car); ++i)
                press(Qt::Key_Tab);
            ASSERT_EQ(b.window.keyboard().focus_item(), b.window.scene().item_of(car));
            const AttributeList& attributes = car->prototype()->get_attributes();
            // Finds the first numeric attribute. Its index is also the number of Down presses:
            // index 2 means Down twice, index 0 means Return at once.
            int row = 0;
            while (row < attributes.count() && attributes.get(row)->type != attribute_numeric)
                ++row;
            press(Qt::Key_Return);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            for (int i = 0; i < row; ++i)
                press(Qt::Key_Down);
            press(Qt::Key_Return);
        }},
    {"condition from the relation's menu", {},
        [](Bench& b) {
            const Attribute& input = *b.q.first->attribute();
            // The middle of the shown range, cut to a whole number: 0 to 25 gives 12.5 and then
            // 12. It can be typed without a decimal mark.
            const QString threshold
                = QString::number(static_cast<long long>((input.display_minimum + input.display_maximum) / 2));
            RelationItem* item = b.window.scene().item_of(b.q.proportional);
            ASSERT_NE(item, nullptr);
            // A right click opens the relation's menu; its entry runs after the menu closed.
            const QPoint pos = b.window.view().mapFromScene(item->sceneBoundingRect().center());
            QWidget* viewport = b.window.view().viewport();
            QContextMenuEvent right(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
            QApplication::sendEvent(viewport, &right);
            QMenu* menu = b.window.scene().open_menu();
            ASSERT_NE(menu, nullptr);
            QAction* condition = menu->findChild<QAction*>(QStringLiteral("Conditions"));
            ASSERT_NE(condition, nullptr);
            testing::with_dialog(
                [&] {
                    // Triggering only queues the entry, so the events must be processed inside
                    // this call for the dialog to open while with_dialog is ready for it.
                    condition->trigger();
                    QCoreApplication::processEvents();
                },
                [&](QDialog& dialog) {
                    auto* value = dialog.findChild<QLineEdit*>(QStringLiteral("activation_value"));
                    ASSERT_NE(value, nullptr);
                    QTest::keyClicks(value, threshold);
                    testing::click_button(dialog, "ok");
                });
        }},
    {"coefficients of a functional relation",
        [](Bench& b) {
            const ObjectList* group = b.fixture.palettes.group(PaletteGroupKind::Functional);
            for (int i = 0; group && i < group->count(); ++i) {
                // Takes the first prototype that has a coefficient, since the dialog would have
                // nothing to edit without one. The group may be null, which the loop condition
                // covers.
                if (group->get(i)->get_coefficient_count() > 0) {
                    b.model().add_relation(group->get(i), 300, 400);
                    break;
                }
            }
            b.window.scene().rebuild();
        },
        [](Bench& b) {
            SheetRelation& functional = *b.model().relations().get(b.model().relations().count() - 1);
            ASSERT_GT(functional.prototype()->get_coefficient_count(), 0);
            const int a = functional.prototype()->get_coefficient1();
            testing::with_dialog([&] { b.commands().coefficients(functional); },
                [&](QDialog& dialog) {
                    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("coefficient1"));
                    ASSERT_NE(edit, nullptr);
                    // Typing adds to the text already there. With an old value of 3, the 10 typed
                    // below must replace it and not join it.
                    edit->selectAll();
                    QTest::keyClicks(edit, QString::number(a + 7));
                    testing::click_button(dialog, "ok");
                });
        }},
    {"shift the selection from the Edit menu",
        [](Bench& b) { b.window.scene().item_of(&b.car_of(b.q.first))->setSelected(true); },
        [](Bench& b) {
            // The menu action comes first, so that the following drag shifts the selected car.
            // Press and release differ by 60 and 80 viewport pixels.
            b.window.action(QStringLiteral("move_selection"))->trigger();
            const QPoint from = b.sheet.at(QPointF(600, 500));
            QTest::mousePress(b.sheet.viewport(), Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(b.sheet.viewport(), from + QPoint(60, 80));
            QTest::mouseRelease(b.sheet.viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 80));
        }},
};

// The fixture is a member, so it outlives the Bench, a local of the test body that holds a
// reference to it.
class EditDoorTest : public ::testing::TestWithParam<Row> {
protected:
    testing::SheetFixture fixture;
};

TEST_P(EditDoorTest, DoUndoRedoGiveTheSavedModelBeforeAndAfter)
{
    const Row& row = GetParam();
    Bench bench(fixture, testing::window_options(fixture.data_folder()));
    if (row.prepare)
        row.prepare(bench);
    // Taken after prepare, so whatever prepare changed belongs to both states and is not expected
    // to be undone.
    const Streams before = bench.saved();
    // The index counts the steps now in effect, including those prepare pushed. With one such step
    // it is 1 here and must be 2 after the edit.
    const int steps = bench.stack().index();
    row.act(bench);
    EXPECT_EQ(bench.stack().index(), steps + 1) << "one step";
    const Streams after = bench.saved();
    // A command that changed nothing would pass all the undo and redo comparisons below, so the
    // change itself is checked first.
    EXPECT_NE(after, before) << "the saved model did not change";

    bench.window.action(QStringLiteral("undo"))->trigger();
    EXPECT_EQ(bench.saved(), before);
    bench.window.action(QStringLiteral("redo"))->trigger();
    EXPECT_EQ(bench.saved(), after);
    // Once more: the step keeps what it took away alive across both ways.
    bench.window.action(QStringLiteral("undo"))->trigger();
    EXPECT_EQ(bench.saved(), before);
    bench.window.action(QStringLiteral("redo"))->trigger();
    EXPECT_EQ(bench.saved(), after);
    EXPECT_TRUE(bench.notifier.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryEdit, EditDoorTest, ::testing::ValuesIn(rows), [](const ::testing::TestParamInfo<Row>& param) {
        // Test names may hold only letters, digits and underscores: "range of a property" becomes
        // range_of_a_property. The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name;
        for (const char* c = param.param.name; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Listening on port 0 lets the system choose an unused port. The probe closes on return, which
// frees the number for the program that will use it.
quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(GraphOfARemovedSlider, GoesWithTheSliderSoThatADragAndARunReadNothingFreed)
{
    // Set before the window is built, and inherited by the programs started from this process.
    for (const char* name : {"TESSARY_PORT_SERVER", "TESSARY_PORT_GRAPHER", "TESSARY_PORT_EDITOR"})
        qputenv(name, QByteArray::number(free_port()));
    testing::SheetFixture fixture;
    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.grapher_program = QStringLiteral(TESSARY_PROGRAM_DIR "/grapher");
    Bench bench(fixture, options);
    ModelWindow& window = bench.window;

    // A graph of both speeds, chosen by clicks.
    window.action(QStringLiteral("graph1"))->trigger();
    GraphChoiceDialog* choice = window.commands().graph_choice();
    ASSERT_NE(choice, nullptr);
    bench.sheet.click_on(window.scene().item_of(bench.q.first));
    bench.sheet.click_on(window.scene().item_of(bench.q.second));
    // The choice dialog stays open while the sheet is clicked, and each clicked slider adds one
    // line to its list.
    ASSERT_EQ(choice->list()->count(), 2);
    QTest::mouseClick(choice->findChild<QAbstractButton*>(QStringLiteral("ok")), Qt::LeftButton);
    ASSERT_NE(window.grapher(), nullptr);
    GraphRegistry& registry = window.grapher()->registry();
    ASSERT_EQ(registry.records().size(), 1u);

    // "Nothing" on the first speed, which the relation uses: the relation
    // and the graph go with it.
    Slider* removed = bench.q.first;
    // Entry 0 is "Nothing". It takes the slider off the sheet, but the undo step must keep the
    // object alive, because the pointer is used again below.
    ASSERT_TRUE(bench.sheet.choose_attribute(*removed, 0));
    EXPECT_EQ(bench.model().relations().count(), 0);
    EXPECT_TRUE(registry.records().empty());

    // A drag of the other speed and a few run steps read no freed slider.
    bench.sheet.drag_thumb(*bench.q.second, 30);
    window.run().play();
    for (int i = 0; i < 4; ++i)
        window.run().tick();
    window.run().stop_run();

    // Undo brings the slider and its relation back as they were; the
    // graph window stays closed.
    ASSERT_EQ(bench.stack().count(), 2);
    bench.stack().undo(); // the drag
    window.action(QStringLiteral("undo"))->trigger(); // "Nothing"
    EXPECT_EQ(bench.model().relations().count(), 1);
    EXPECT_NE(bench.object_of(removed), nullptr);
    // Undo must bring back the same Slider object, not an equal copy, and in its old place as the
    // relation's first member.
    EXPECT_EQ(bench.q.proportional->index_of_member(removed), 0);
    EXPECT_TRUE(registry.records().empty());
    // The returned slider must work like any other: it is dragged and read by a run while its
    // graph stays closed.
    bench.sheet.drag_thumb(*removed, 20);
    window.run().play();
    window.run().tick();
    window.run().stop_run();
}

} // namespace
} // namespace tessary
