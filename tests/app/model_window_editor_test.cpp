// The model window while the entity editor runs a trial and changes
// libraries: the editor's reports arrive as the companion server hands them
// on, a stand-in listens on the editor's port.

#include "app/model_window.h"
#include "app/palette_widget.h"
#include "companions/editor_link.h"
#include "library/palettes.h"
#include "model/slider.h"
#include "model_window_options.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"
#include "sheet_fixture.h"
#include "sheet_window_driver.h"
#include "wire/editor_wire.h"
#include "wire/proof.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Drives a real, shown model window with the reports an entity editor would send, while a local
// TCP server plays the editor's side of the connection. Tests first change library folders on
// disk, then pass a numbered message to the link, and check the result in the palette tabs, the
// sheet's objects, the undo steps and the notifier. Bytes going the other way are collected from
// the server's socket. Set-up ends with the link in place, so the tests use it and the window
// without further checks.
class ModelWindowEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the number has to be read back after
        // listening and before the window is told about it.
        ASSERT_TRUE(editor_port.listen(QHostAddress::LocalHost, 0));
        qputenv("TESSARY_PORT_EDITOR", QByteArray::number(editor_port.serverPort()));
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        // A fatal failure during set-up keeps the test body from running, so no test meets a
        // window that never appeared or a null link.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        link = window->ensure_editor_link();
        // The variable belongs to the whole process. It is needed up to the creation of the link
        // and cleared afterwards, so windows built later in a test do not inherit this port.
        qunsetenv("TESSARY_PORT_EDITOR");
        ASSERT_NE(link, nullptr);
    }

    QString libraries() const { return QDir(fixture.data_folder()).filePath(QStringLiteral("ActiveLibraries")); }

    // Copies a shipped entity file into a library, as the editor saves it.
    void write_entity(const QString& library, const QString& file)
    {
        QDir().mkpath(QDir(libraries()).filePath(library));
        const QString target = QDir(libraries()).filePath(library + QLatin1Char('/') + file);
        // QFile::copy refuses to overwrite, so a file left by an earlier save must go first. The
        // result is ignored because the target is often not there yet.
        QFile::remove(target);
        // A failed assertion returns from this helper only; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries/Physics/") + file, target));
    }

    // Tells a missing tab from an empty one: -1 means no tab has that title, 0 means the tab
    // exists without entities.
    int tab_items(const QString& title) const
    {
        PaletteList* list = window->entity_palette().list(title);
        return list ? list->count() : -1;
    }

    // What arrived on the editor's port: the token, then the messages.
    QByteArray editor_received(qsizetype count)
    {
        QDeadlineTimer deadline(5000);
        while (!editor_socket && !deadline.hasExpired()) {
            // The window runs in this same thread, so the wait has to keep processing events; a
            // blocking wait would stop the side that is to connect and send.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (editor_port.hasPendingConnections()) {
                editor_socket = editor_port.nextPendingConnection();
                // The link proves the server's token, as the editor checks it.
                EXPECT_TRUE(
                    grapher::wire::prove_to_connector(*editor_socket, link->link().options().token.toStdString(), 5000,
                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
            }
        }
        while (editor_socket && editor_buffer.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            editor_buffer += editor_socket->readAll();
        }
        return editor_buffer;
    }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    QTcpServer editor_port;
    // Owned by editor_port, as Qt makes a pending connection the child of its server, so it is not
    // deleted here.
    QTcpSocket* editor_socket = nullptr;
    QByteArray editor_buffer;
    // Declared after the fixture, the notifier and the server, so it is destroyed before them; the
    // window is built on the first two.
    std::unique_ptr<ModelWindow> window;
    EditorLink* link = nullptr;
};

TEST_F(ModelWindowEditorTest, TrialShowsTheEntityFollowsItsSliderAndItsEndClearsTheSheet)
{
    const QString guid
        = fixture.palettes.find_library_entity(QStringLiteral("ActiveLibraries/Physics/Car.mof"))->get_guid();
    ASSERT_TRUE(editor_wire::is_entity_guid(guid.toStdString()));
    // The message carries only the GUID, so the entity file must already be on disk when the trial
    // is announced.
    write_entity(QStringLiteral("_test__"), QStringLiteral("Car.mof"));
    link->editor_message(2, guid.toLatin1());
    EXPECT_TRUE(window->trial_running());
    ASSERT_EQ(tab_items(QStringLiteral("_test__")), 1);
    EXPECT_EQ(
        window->entity_palette().tabs()->currentWidget(), window->entity_palette().list(QStringLiteral("_test__")));

    // The teacher drops the entity and drags its slider.
    SheetModel& model = window->model();
    Slider* slider = fixture.place(model, QStringLiteral("_test__"), QStringLiteral("Car.mof"), 100, 100);
    ASSERT_NE(slider, nullptr);
    // A second object from an ordinary library sits at index 1; it is the one that has to survive
    // the end of the trial.
    fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Lamp.mof"), 300, 100);
    window->scene().rebuild();
    QTest::qWait(250); // the watch notes the object where it landed
    SheetObject* trial_object = model.objects().get(0);
    const auto before = trial_object->state_combination();
    slider->begin_drag(0); // values follow a slider while it is dragged
    // Moves in steps of 5 and stops at the first change, so that one new combination is expected.
    // If the state changed at 40, the slider would be set nine times, from 0 to 40, and the loop
    // would end with p at 45.
    for (int p = 0; p <= 1000 && trial_object->state_combination() == before; p += 5)
        slider->set_slider_pos(p, true);
    slider->end_drag();
    const auto after = trial_object->state_combination();
    ASSERT_NE(after, before) << "the slider never changed the state";
    std::vector<editor_wire::StatePair> pairs;
    for (const auto& [attribute, state] : after)
        pairs.emplace_back(static_cast<std::uint8_t>(attribute), static_cast<std::uint8_t>(state));
    const QByteArray expected = editor_wire::encode_select_combination(pairs);
    // The expected message must stand at the very start of the buffer, so anything sent ahead of
    // it fails the test. Cutting to its length ignores later bytes, and a timeout leaves too few
    // bytes to match.
    EXPECT_EQ(editor_received(expected.size()).left(expected.size()), expected);

    // Saving now is refused with the trial's message.
    window->action(QStringLiteral("save"))->trigger();
    // Exactly one message also shows that starting the trial and placing objects notified nobody.
    ASSERT_EQ(notifier.messages.size(), 1U);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("ModelWindow"), QStringLiteral("Trial save refused")));

    link->editor_message(3, {});
    EXPECT_FALSE(window->trial_running());
    ASSERT_EQ(model.objects().count(), 1);
    // The lamp has moved from index 1 to index 0, so a GUID other than the car's proves that the
    // right object was removed.
    EXPECT_NE(model.objects().get(0)->prototype()->get_guid(), guid);
    EXPECT_EQ(tab_items(QStringLiteral("_test__")), -1);
    EXPECT_FALSE(fixture.palettes.library_names().contains(QStringLiteral("_test__")));
}

TEST_F(ModelWindowEditorTest, TheTrialsEndIsOneUndoStepAndTakesOnlyWhatCameFromTheTrialsLibrary)
{
    Prototype* own = fixture.palettes.find_library_entity(QStringLiteral("ActiveLibraries/Physics/Car.mof"));
    ASSERT_NE(own, nullptr);
    write_entity(QStringLiteral("_test__"), QStringLiteral("Car.mof"));
    link->editor_message(2, own->get_guid().toLatin1());
    Prototype* trial = fixture.palettes.find_library_entity(QStringLiteral("ActiveLibraries/_test__/Car.mof"));
    ASSERT_NE(trial, nullptr);
    // With equal GUIDs the two prototypes differ only in their library, so a clean-up that went by
    // GUID would take both objects and fail below.
    ASSERT_EQ(trial->get_guid(), own->get_guid());

    // The teacher drops the entity under trial and the same one from its
    // own library.
    testing::SheetWindowDriver sheet(*window);
    SheetModel& model = window->model();
    sheet.drop(fixture.palettes, trial, false, QPoint(100, 100));
    sheet.drop(fixture.palettes, own, false, QPoint(400, 100));
    ASSERT_EQ(model.objects().count(), 2);
    // The pointer is kept to check identity: the surviving object must stay the same one, not an
    // equal copy.
    SheetObject* kept = model.objects().get(1);
    QTemporaryDir dir;
    const auto during = sheet.saved_streams(dir.filePath(QStringLiteral("during.mdl")));

    link->editor_message(3, {});
    ASSERT_EQ(model.objects().count(), 1);
    EXPECT_EQ(model.objects().get(0), kept);
    const auto after = sheet.saved_streams(dir.filePath(QStringLiteral("after.mdl")));
    // Guards the comparisons below, which would prove nothing if both saves had the same content.
    EXPECT_NE(after, during);

    // Undo brings the trial's object back, redo takes it again, and the
    // steps before it still work: the placing of both objects.
    QWidget* keys = sheet.viewport();
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(model.objects().count(), 2);
    EXPECT_EQ(sheet.saved_streams(dir.filePath(QStringLiteral("undone.mdl"))), during);
    QTest::keyClick(keys, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(model.objects().count(), 1);
    EXPECT_EQ(sheet.saved_streams(dir.filePath(QStringLiteral("redone.mdl"))), after);
    // Three steps are on the stack: two drops and the trial's end. Undoing them takes the object
    // count from 1 to 2, 1 and 0; the three redos then lead through 1 and 2 back to 1. If the
    // trial's end took more than one step, the sheet would not be empty here.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model.objects().count(), 0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(keys, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(model.objects().count(), 1);
    EXPECT_EQ(model.objects().get(0), kept);
    EXPECT_NE(window->scene().item_of(kept), nullptr);
}

TEST_F(ModelWindowEditorTest, PalettesFollowTheEditorsLibraryChanges)
{
    const int physics = tab_items(QStringLiteral("Physics"));
    ASSERT_GT(physics, 0);
    // Created, then an entity saved into it.
    QDir().mkpath(QDir(libraries()).filePath(QStringLiteral("Vehicles")));
    // A library without entities still gets its tab, hence 0 and not -1.
    link->editor_message(8, "Vehicles");
    EXPECT_EQ(tab_items(QStringLiteral("Vehicles")), 0);
    write_entity(QStringLiteral("Vehicles"), QStringLiteral("Car.mof"));
    link->editor_message(4, "Vehicles");
    EXPECT_EQ(tab_items(QStringLiteral("Vehicles")), 1);

    // An entity deleted from Physics.
    ASSERT_TRUE(QFile::remove(QDir(libraries()).filePath(QStringLiteral("Physics/Lamp.mof"))));
    link->editor_message(4, "Physics");
    EXPECT_EQ(tab_items(QStringLiteral("Physics")), physics - 1);

    // Names that are no library folder of ours change nothing.
    const QStringList tabs_before = window->entity_palette().visible_titles();
    // The first two names would lead out of the libraries folder when joined to its path; the
    // third is well formed but has no folder.
    for (const char* bad : {"..", "../Physics", "Nowhere"})
        link->editor_message(4, bad);
    EXPECT_EQ(window->entity_palette().visible_titles(), tabs_before);

    ASSERT_TRUE(QDir(QDir(libraries()).filePath(QStringLiteral("Vehicles"))).removeRecursively());
    // The folder is gone before the message arrives, and the tab has to disappear with it, not
    // stay behind empty.
    link->editor_message(7, "Vehicles");
    EXPECT_EQ(tab_items(QStringLiteral("Vehicles")), -1);
}

TEST_F(ModelWindowEditorTest, OnlyTeachersGetTheEditorCommands)
{
    EXPECT_TRUE(window->action(QStringLiteral("entities_libraries"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("libraries_of_entities"))->isEnabled());
    EXPECT_TRUE(window->entity_palette().manage_button()->isEnabled());

    // The "…" button starts the editor on its library management; when the
    // program cannot be started, the teacher is told.
    ModelWindowOptions missing;
    missing.data_folder = fixture.data_folder();
    missing.editor_program = QDir(fixture.data_folder()).filePath(QStringLiteral("no-such-editor"));
    // Shares the palettes and the notifier with the window from set-up, so the single message
    // counted below covers both windows.
    ModelWindow teacher(fixture.palettes, notifier, missing);
    teacher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&teacher));
    QTest::mouseClick(teacher.entity_palette().manage_button(), Qt::LeftButton);
    ASSERT_EQ(notifier.messages.size(), 1U);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("ModelWindow"), QStringLiteral("Editor not started")));

    ModelWindowOptions options = testing::window_options(fixture.data_folder());
    options.teacher = false;
    ModelWindow pupil(fixture.palettes, notifier, options);
    EXPECT_FALSE(pupil.action(QStringLiteral("entities_libraries"))->isEnabled());
    EXPECT_FALSE(pupil.action(QStringLiteral("libraries_of_entities"))->isEnabled());
    // This window is never shown, so isVisible would be false for any of its widgets. isVisibleTo
    // asks whether the button would appear if the window did.
    EXPECT_FALSE(pupil.entity_palette().manage_button()->isVisibleTo(&pupil));
    // Calling the start directly must fail too, so the restriction does not rest on the disabled
    // actions alone.
    EXPECT_FALSE(pupil.start_entity_editor(false));
}

} // namespace
} // namespace tessary
