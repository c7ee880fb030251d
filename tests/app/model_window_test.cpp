/*
 * Drives a real model window through its tool buttons, keys and file opening, then checks the
 * model, the drawn sheet and the messages shown. Questions go to a recording notifier instead of
 * the screen, so a test sets the answers before the act that asks and reads the messages after it.
 * The fixtures build on one another: the first shows an empty window, the second adds a small
 * model with one undo step and remembers its encoded state, and the third runs that against
 * several damaged files. Each derived setup depends on the window its base has already made.
 */
#include "app/model_window.h"
#include "app/palette_widget.h"
#include "app/run_controller.h"
#include "documents/model_binding.h"
#include "documents/model_codec.h"
#include "documents/model_file.h"
#include "model/sheet_relation.h"
#include "model/slider.h"
#include "model_window_options.h"
#include "platform/compound_file.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace tessary {
namespace {

// Every test gets its own window, palettes and message list, so no mode, model or recorded message
// carries over from one test to the next.
class ModelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        // Addresses the window wants to open are only recorded, so no browser starts; returning
        // true tells the window that the opening worked.
        options.open_url = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        // Clicks and visibility checks need a window that is really on the screen, and show()
        // alone does not wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The tool button of a command, clicked as a user clicks it.
    void click(const QString& name)
    {
        // The lookup goes from the command's name to its action and then to a button showing it. A
        // failure in here ends only this helper: the calling test runs on, with the failure
        // recorded.
        QAction* action = window->action(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        // Not every bar holds the action, and a bar may be hidden in the current mode.
        // widgetForAction gives null for a bar without the action, and the visibility check passes
        // over buttons a user could not reach.
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                button && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no visible button for " << name.toStdString();
    }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    std::vector<QUrl> opened;
    // Declared last so that it is destroyed first: the window is built on the palettes and the
    // notifier, and its open_url callback writes to the list above.
    std::unique_ptr<ModelWindow> window;
};

TEST_F(ModelWindowTest, TheModeSwitchShowsThePaletteTabsAndBarsOfEachMode)
{
    PaletteWidget& relations = window->relation_palette();
    // The titles are kept from the window itself rather than written out here, so the comparisons
    // hold in whatever language the window shows.
    const QStringList quantitative = relations.visible_titles();
    EXPECT_EQ(quantitative.size(), 3);
    EXPECT_TRUE(window->run_bar()->isVisible());
    EXPECT_FALSE(window->reference_bar()->isVisible());

    click(QStringLiteral("mode_logical"));
    EXPECT_EQ(window->mode(), ModellingMode::Logical);
    EXPECT_EQ(relations.visible_titles().size(), 2);
    // Of the three quantitative tabs, the second and third must go; nothing is claimed about the
    // first.
    EXPECT_FALSE(relations.visible_titles().contains(quantitative.at(1)));
    EXPECT_FALSE(relations.visible_titles().contains(quantitative.at(2)));
    EXPECT_FALSE(window->run_bar()->isVisible());
    EXPECT_TRUE(window->reference_bar()->isVisible());
    EXPECT_EQ(window->scene().background_colour(), SheetScene::reference_colour);
    EXPECT_FALSE(window->action(QStringLiteral("play"))->isEnabled());

    // Clicking the current mode again changes nothing.
    click(QStringLiteral("mode_logical"));
    EXPECT_EQ(window->mode(), ModellingMode::Logical);

    click(QStringLiteral("mode_quantitative"));
    // Coming back must restore the same titles in the same order, not just three tabs.
    EXPECT_EQ(relations.visible_titles(), quantitative);
    EXPECT_TRUE(window->run_bar()->isVisible());
    EXPECT_EQ(window->scene().background_colour(), SheetScene::normal_colour);
}

TEST_F(ModelWindowTest, PlayPauseStopAndStepDriveTheEngineAndTheDrawnSliders)
{
    SheetModel& model = window->model();
    const auto q = fixture.build_quantitative(model);
    ASSERT_TRUE(q.proportional);
    // The relation and objects were put straight into the model, so the scene has to be rebuilt
    // before it has items for them.
    window->scene().rebuild();
    RunEngine& engine = model.engine();
    QAction* play = window->action(QStringLiteral("play"));

    click(QStringLiteral("play"));
    EXPECT_TRUE(play->isChecked());
    EXPECT_TRUE(engine.timer_running());
    EXPECT_TRUE(window->run().running());
    // Read before the first tick made here, and used twice: the run must move the slider away from
    // it, and Stop must bring it back.
    const int start = q.first->position();
    for (int i = 0; i < 10; ++i)
        window->run().tick();
    // Steps count from 0, so ten ticks end on step 9. In the same way the two single steps further
    // down end on step 1.
    EXPECT_EQ(engine.current_step(), 9);
    EXPECT_NE(q.first->position(), start);
    // The slider's item hangs directly under its object's picture: its top must still meet the
    // picture's lower edge after the value has moved.
    EXPECT_EQ(window->scene().item_of(q.first)->scenePos().y(),
        window->scene().item_of(model.objects().get(0))->picture_rect().bottom());

    click(QStringLiteral("play")); // the latch goes up: pause
    EXPECT_FALSE(play->isChecked());
    EXPECT_TRUE(engine.paused());
    // A tick called by hand does not depend on the timer, so an unchanged step number shows that
    // the pause itself holds the engine.
    const int paused_at = engine.current_step();
    window->run().tick();
    EXPECT_EQ(engine.current_step(), paused_at);

    click(QStringLiteral("stop"));
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(engine.timer_running());
    EXPECT_FALSE(window->run().running());
    EXPECT_EQ(q.first->position(), start);

    // Stepping works from the stopped state and starts a new count: the step number is 1 after two
    // clicks, not 11, and the play button stays up.
    click(QStringLiteral("step"));
    click(QStringLiteral("step"));
    EXPECT_EQ(engine.current_step(), 1);
    EXPECT_FALSE(play->isChecked());

    click(QStringLiteral("repeat"));
    EXPECT_TRUE(engine.repeat());
    click(QStringLiteral("repeat"));
    EXPECT_FALSE(engine.repeat());
}

TEST_F(ModelWindowTest, TheLogicViewRefusesTwoIfRulesAndLeavesTheButtonUp)
{
    SheetModel& model = window->model();
    // The two IF rules stand side by side, at x 40 and x 120, with the single THEN below them, so
    // the second IF is what is left to object to.
    for (int i = 0; i < 2; ++i)
        model.add_relation(fixture.prototype(PaletteGroupKind::Logical, QStringLiteral("IF")), 40 + 80 * i, 40);
    model.add_relation(fixture.prototype(PaletteGroupKind::Logical, QStringLiteral("THEN")), 40, 200);
    window->scene().rebuild();

    click(QStringLiteral("decisions"));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg43")));
    // The click itself would latch a checkable button, so the refusal also has to put it up again.
    EXPECT_FALSE(window->action(QStringLiteral("decisions"))->isChecked());
    EXPECT_FALSE(window->scene().logic_view());
}

TEST_F(ModelWindowTest, TheLogicExampleOpensInTheLogicViewAndIgnoresTheMouse)
{
    // The mode is changed before opening: a logical model opened in the quantitative mode brings
    // up a question, and the check for no messages below would fail.
    click(QStringLiteral("mode_logical"));
    ASSERT_TRUE(window->open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.mdl")));
    click(QStringLiteral("decisions"));
    EXPECT_TRUE(window->scene().logic_view());
    EXPECT_TRUE(window->action(QStringLiteral("decisions"))->isChecked());
    EXPECT_TRUE(notifier.messages.empty());

    // A press on the sheet selects nothing while the rules are shown.
    QGraphicsItem* rule = window->scene().item_of(window->model().relations().get(0));
    // The mouse works in viewport pixels and the item in scene coordinates. Aiming at the centre
    // of a rule makes sure that the press is not ignored merely for hitting empty sheet.
    const QPoint at = window->view().mapFromScene(rule->sceneBoundingRect().center());
    QTest::mouseClick(window->view().viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(rule->isSelected());
}

TEST_F(ModelWindowTest, TheRepresentationButtonSwitchesTheEquationView)
{
    fixture.build_quantitative(window->model());
    window->scene().rebuild();
    QAction* verbal = window->action(QStringLiteral("verbal"));
    // The button's text changes with the view, so the first text is kept to show that the second
    // click restores it.
    const QString normal_text = verbal->text();
    click(QStringLiteral("verbal"));
    EXPECT_TRUE(window->scene().equation_view());
    EXPECT_EQ(window->scene().background_colour(), SheetScene::equation_colour);
    EXPECT_NE(verbal->text(), normal_text);
    click(QStringLiteral("verbal"));
    EXPECT_FALSE(window->scene().equation_view());
    EXPECT_EQ(verbal->text(), normal_text);
}

TEST_F(ModelWindowTest, F1OpensTheShippedHelpPage)
{
    window->activateWindow();
    // The key is sent to the sheet's view, which needs the focus in an active window for the
    // shortcut to be found.
    window->view().setFocus();
    QTest::keyClick(&window->view(), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    // A well-formed local address is not enough; the page it names must be on the disk.
    EXPECT_TRUE(QFileInfo::exists(opened[0].toLocalFile())) << opened[0].toLocalFile().toStdString();
}

TEST_F(ModelWindowTest, HoveringAPaletteIconNamesItOnTheStatusLine)
{
    PaletteWidget& relations = window->relation_palette();
    auto* list = qobject_cast<PaletteList*>(relations.tabs()->currentWidget());
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 0);
    const QRect cell = list->visualItemRect(list->item(0));
    // The hint follows the pointer alone, without a press; the list's viewport receives the move
    // because the cell's rectangle is in its coordinates.
    QTest::mouseMove(list->viewport(), cell.center());
    EXPECT_EQ(relations.status_line()->text(), list->hint(0));
    EXPECT_EQ(window->statusBar()->currentMessage(), list->hint(0));
    // Without this, an empty hint would match two empty status lines and the test would pass with
    // nothing shown.
    EXPECT_FALSE(list->hint(0).isEmpty());
}

TEST_F(ModelWindowTest, ClosingAsksFirstAndNoKeepsTheWindow)
{
    notifier.answers = {Notifier::Answer::No};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].buttons, Notifier::Buttons::YesNo);

    bool closed = false;
    // Connected only after the refused close, so the flag can be set by nothing but the second
    // one.
    QObject::connect(window.get(), &ModelWindow::closed, [&closed] { closed = true; });
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(closed);
}

TEST_F(ModelWindowTest, AFileThatIsNoModelIsRefusedAndTheSheetStays)
{
    fixture.build_quantitative(window->model());
    window->scene().rebuild();
    const QString bogus = fixture.dir.filePath(QStringLiteral("bogus.mdl"));
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a model");
    // Closing writes out the buffered bytes; otherwise the window could read an empty file.
    file.close();
    EXPECT_FALSE(window->open_file(bogus));
    ASSERT_FALSE(notifier.messages.empty());
    // The two objects of the model built above are still there, so the file was turned down before
    // the sheet was cleared.
    EXPECT_EQ(window->model().objects().count(), 2);
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

TEST_F(ModelWindowTest, TheQuantitativeExampleOpensAndAnotherModelReplacesIt)
{
    ASSERT_TRUE(window->open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/quantitative/cars.mdl")));
    EXPECT_EQ(window->model().objects().count(), 4);
    EXPECT_EQ(window->model().relations().count(), 2);
    for (int i = 0; i < window->model().objects().count(); ++i) {
        const ObjectItem* item = window->scene().item_of(window->model().objects().get(i));
        ASSERT_NE(item, nullptr);
        // A placeholder would mean that the object's picture was not found, although the object
        // itself was read.
        EXPECT_FALSE(item->shows_placeholder());
    }
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("cars")));

    // A run is started on purpose, so that replacing the model has something to end; the last
    // check shows that it does not go on with the new one.
    click(QStringLiteral("play"));
    window->run().tick();
    click(QStringLiteral("mode_logical"));
    ASSERT_TRUE(window->open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.mdl")));
    EXPECT_EQ(window->model().relations().count(), 3);
    EXPECT_EQ(window->scene().items().isEmpty(), false);
    EXPECT_FALSE(window->run().running());
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// The window's own model with one undo step made by the keyboard: what a
// refused open must leave as it was.
class ModelWindowOpenTest : public ModelWindowTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because everything below uses the window it creates.
        ModelWindowTest::SetUp();
        fixture.build_quantitative(window->model());
        window->scene().rebuild();
        QApplication::setActiveWindow(window.get());
        // focusWidget() is null while no window of the program is active, and the keys below are
        // sent to whatever it returns.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->view().setFocus();
        // Tab puts the keyboard focus on an item and Right moves it, which leaves exactly one step
        // on the undo stack.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        ASSERT_EQ(window->scene().undo_stack().count(), 1);
        // Taken after the move, so a refused open that put the item back in its old place would be
        // noticed too.
        before = streams();
        title = window->windowTitle();
    }

    // The sheet, its undo step, its items and the window are as SetUp left
    // them.
    void expect_untouched()
    {
        EXPECT_EQ(streams(), before);
        EXPECT_EQ(window->scene().undo_stack().count(), 1);
        EXPECT_TRUE(window->scene().undo_stack().canUndo());
        // An intact model is not enough: if the scene had been emptied, item_of would find nothing
        // for these objects.
        for (int i = 0; i < window->model().objects().count(); ++i)
            EXPECT_NE(window->scene().item_of(window->model().objects().get(i)), nullptr);
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(window->mode(), ModellingMode::Quantitative);
    }

    // The model's saved streams of objects and relations.
    QByteArray streams()
    {
        // Comparing encoded bytes covers every value that is saved for objects and relations,
        // without naming them one by one. The sheet and notepad records are left out.
        const ModelRecords records = capture_model(window->model()).records;
        return encode_objects(records.objects) + encode_relations(records.relations);
    }

    QByteArray before;
    QString title;
};

TEST_F(ModelWindowOpenTest, AModelOfTheOtherModeAsksAndNoLeavesTheSheetAndItsUndoStep)
{
    notifier.answers = {Notifier::Answer::No};
    EXPECT_FALSE(window->open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.mdl")));
    ASSERT_EQ(notifier.messages.size(), 1U);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg91")));
    EXPECT_EQ(notifier.messages[0].buttons, Notifier::Buttons::YesNo);
    expect_untouched();

    // Ctrl+Z still takes the step back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    // Undo moves the index from 1 to 0 but keeps the step for redo, so the index is checked here
    // and not the count.
    EXPECT_EQ(window->scene().undo_stack().index(), 0);

    // Yes switches the mode and opens the model, with no step left to undo.
    notifier.messages.clear();
    notifier.answers = {Notifier::Answer::Yes};
    ASSERT_TRUE(window->open_file(QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.mdl")));
    EXPECT_EQ(notifier.messages.size(), 1U);
    EXPECT_EQ(window->mode(), ModellingMode::Logical);
    EXPECT_EQ(window->model().relations().count(), 3);
    // The count must be 0, not just the index: a step kept from the old model would refer to
    // objects that are gone.
    EXPECT_EQ(window->scene().undo_stack().count(), 0);
    EXPECT_NE(window->scene().item_of(window->model().relations().get(0)), nullptr);
}

// Files that fail at different stages of reading; each is refused with
// "Msg4" and a line from the language file, before the sheet is touched.
struct DamagedFileCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(ModelRecords&)> damage; // null: not a compound file
    const char* line; // key of [ModelFiles]
    // True when the missing entity is reported in a message of its own before the final refusal,
    // which makes two messages instead of one.
    bool shows_msg25;
};

// Each damage function spoils one thing in records read from the cars example, so the refusal can
// be traced to that one fault. The duplicate id, for instance, needs at least two objects, and the
// example has four.
const DamagedFileCase damaged_file_cases[] = {
    {"NotACompoundFile", nullptr, "NotAModel", false},
    {"IdGivenTwice", [](ModelRecords& r) { r.objects[1].id = r.objects[0].id; }, "Damaged", false},
    {"RelationTakesItself", [](ModelRecords& r) { r.relations[0].members[0] = r.relations[0].file_id; }, "Damaged",
        false},
    {"EntityNotLoaded", [](ModelRecords& r) { r.objects[0].source = QStringLiteral("/elsewhere/gone.mof"); },
        "EntityMissing", true},
};

// The base is already a gtest fixture, so only the parameter interface is added; it supplies
// GetParam().
class DamagedFileTest : public ModelWindowOpenTest, public ::testing::WithParamInterface<DamagedFileCase> { };

TEST_P(DamagedFileTest, LeavesTheCurrentModelUntouched)
{
    const DamagedFileCase& c = GetParam();
    const QString path = fixture.dir.filePath(QStringLiteral("damaged.mdl"));
    // An empty std::function tests as false, which is how the first case reaches the plain text
    // branch.
    if (c.damage) {
        ModelFileContents cars;
        ASSERT_TRUE(read_model_file(
            QStringLiteral(TESSARY_SOURCE_DIR "/examples/quantitative/cars.mdl"), fixture.palettes, cars)
                        .ok);
        c.damage(cars.records);
        // The spoiled records are encoded again into a proper compound file, so the container
        // opens and the refusal has to come from the contents.
        CompoundWriter writer(path);
        writer.add_stream({QStringLiteral("SHEET")}, encode_sheet(cars.records.sheet));
        writer.add_stream({QStringLiteral("Objects")}, encode_objects(cars.records.objects));
        writer.add_stream({QStringLiteral("Relations")}, encode_relations(cars.records.relations));
        writer.add_stream({QStringLiteral("Notepad")}, encode_notepad(cars.records.notepad));
        ASSERT_TRUE(writer.commit());
    } else {
        // The file object ends with this block, and its destructor closes the file and writes out
        // the text before the window opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a model");
    }

    EXPECT_FALSE(window->open_file(path));

    ASSERT_EQ(notifier.messages.size(), c.shows_msg25 ? 2U : 1U);
    if (c.shows_msg25) {
        EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg25")));
    }
    // The line from the language file has a place for the path, filled in with the platform's own
    // separators as the window shows it.
    const QString line
        = text(QStringLiteral("ModelFiles"), QString::fromLatin1(c.line)).arg(QDir::toNativeSeparators(path));
    // The refusal is the last message in every case, whether or not Msg25 came before it.
    EXPECT_EQ(notifier.messages.back().text, text(QStringLiteral("Msg4")) + QLatin1Char('\n') + line);
    EXPECT_FALSE(notifier.messages.back().text.contains(QStringLiteral("object "))) << "no English detail";
    expect_untouched();
}

// Names each run after its case instead of its index, for example
// Files/DamagedFileTest.LeavesTheCurrentModelUntouched/IdGivenTwice.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(damaged_file_cases),
    [](const ::testing::TestParamInfo<DamagedFileCase>& param_info) { return param_info.param.name; });

} // namespace
} // namespace tessary

namespace tessary {
namespace {

TEST_F(ModelWindowTest, PlayWithoutAComputingRelationIsRefusedByTheWindow)
{
    // The sheet is still empty here, so there is nothing to compute; the click must give one
    // warning and start no run.
    click(QStringLiteral("play"));
    ASSERT_EQ(notifier.messages.size(), 1U);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("A semi-quantitative relation is required")));
    EXPECT_EQ(notifier.messages[0].caption, text(QStringLiteral("Warning")));
    EXPECT_FALSE(window->run().running());
}

} // namespace
} // namespace tessary
