// Both windows of a trial in one process, linked over the real sockets: the
// model window with the entity on its sheet and the editor whose grid
// follows the object's slider. With TESSARY_SCREENSHOT_DIR set it writes
// the pair of pictures the README shows.

#include "app/model_window.h"
#include "app/palette_widget.h"
#include "companions/companion_server.h"
#include "companions/editor_link.h"
#include "editor/app/combination_model.h"
#include "editor/app/editor_window.h"
#include "editor/app/states_page.h"
#include "editor/core/command_listener.h"
#include "editor/core/report_sender.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "model/slider.h"
#include "model_window_options.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "test_paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tessary {
namespace {

// Both windows live in this thread, so a blocking wait would stop the very side it waits for.
// Running the event loop here moves the sockets, timers and painting of both.
bool wait_until(const std::function<bool()>& done, int bound_ms = 10000)
{
    QDeadlineTimer deadline(bound_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::uint16_t free_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Does nothing unless the variable names a folder. The folder must exist already, because saving a
// pixmap does not create one, and a failed save fails the test. The 300 ms let pending layout and
// paint events finish before the grab.
void save_picture(QWidget& window, const QString& name)
{
    const QByteArray folder = qgetenv("TESSARY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(300);
    EXPECT_TRUE(window.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name)));
}

// A report goes from the editor over a socket to the model window, which shows the test library; a
// slider move there sends a combination back over a second socket, and the editor's grid must
// select it. Ending the trial in the editor must then clear the model window.
TEST(TrialWindows, TheEditorsGridShowsTheCombinationOfTheSheetObject)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    install_shipped_libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"), data);
    RecordingNotifier notifier;
    Palettes palettes;
    palettes.load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), data);

    // The main program's side, on free ports.
    ModelWindowOptions options = testing::window_options(data);
    ModelWindow model_window(palettes, notifier, options);
    model_window.resize(1100, 720);
    model_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&model_window));
    const std::uint16_t editor_port = free_port();
    // The variable is set just for the call that creates the link and removed right after, so
    // nothing later in this process picks the port up by accident.
    qputenv("TESSARY_PORT_EDITOR", QByteArray::number(editor_port));
    EditorLink* link = model_window.ensure_editor_link();
    qunsetenv("TESSARY_PORT_EDITOR");
    ASSERT_NE(link, nullptr);
    CompanionServer* server = model_window.companion_server();
    ASSERT_NE(server, nullptr);

    // The editor's side, with the token and ports its environment would hold.
    formwright::EditorPaths paths;
    paths.language_file = QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/formwright/english2.txt");
    paths.fallback_language_file = paths.language_file;
    // The settings and the work folder lie in the temporary folder, which keeps the run apart from
    // the user's own files.
    paths.config_file = dir.filePath(QStringLiteral("formwright.cfg"));
    // The same tree the palettes were loaded from, so both sides see the test library in one
    // place.
    paths.libraries_root = QDir(data).filePath(QStringLiteral("ActiveLibraries"));
    paths.work_dir = dir.filePath(QStringLiteral("work"));
    formwright::EditorWindow editor(paths);
    editor.resize(1000, 640);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // There are two channels. Commands reach the editor on editor_port, the number the link was
    // given above; reports go back to the port of the companion server. Both carry the token of
    // that one server.
    formwright::CommandListener::Options listen;
    listen.port = editor_port;
    listen.token = server->token();
    formwright::CommandListener listener(listen);
    ASSERT_TRUE(listener.listen());
    // The editor is the context object of this connection and the two below, so they end with it
    // and the lambda is not called on a destroyed window.
    QObject::connect(&listener, &formwright::CommandListener::combination_requested, &editor,
        [&editor](const std::vector<editor_wire::StatePair>& pairs) { editor.select_combination(pairs); });
    formwright::ReportSender::Options report;
    report.port = server->port();
    report.token = server->token();
    formwright::ReportSender sender(report);
    QObject::connect(&editor, &formwright::EditorWindow::trial_started, &editor,
        [&sender](const QString& guid) { sender.send(editor_wire::encode_trial_started(guid)); });
    QObject::connect(&editor, &formwright::EditorWindow::trial_ended, &editor,
        [&sender] { sender.send(editor_wire::encode_trial_ended()); });

    // The teacher tries the car.
    ASSERT_TRUE(editor.open_file(QDir(data).filePath(QStringLiteral("ActiveLibraries/Physics/Car.mof"))));
    ASSERT_TRUE(editor.start_trial());
    // start_trial returns before the report has crossed the socket, so the other side is polled
    // rather than checked at once.
    ASSERT_TRUE(wait_until([&] { return model_window.trial_running(); }));
    PaletteWidget& palette = model_window.entity_palette();
    // No further wait here: as soon as the window says the trial is running, the tab with its one
    // entity must be in place.
    ASSERT_NE(palette.list(QStringLiteral("_test__")), nullptr);
    ASSERT_EQ(palette.list(QStringLiteral("_test__"))->count(), 1);
    palette.tabs()->setCurrentWidget(palette.list(QStringLiteral("_test__")));

    // On the sheet, its slider moved until the state changes.
    SheetModel& model = model_window.model();
    ObjectList* test_group = palettes.library_group(QStringLiteral("_test__"));
    // The object goes straight into the model instead of being dropped on the view, which is why
    // the scene is rebuilt by hand below.
    SheetObject& object = model.add_object(test_group->get(0), 260, 120);
    Slider* slider = nullptr;
    for (int i = 0; !slider && i < object.prototype()->get_attributes().count(); ++i)
        slider = object.add_slider(i);
    ASSERT_NE(slider, nullptr);
    model_window.scene().rebuild();
    QTest::qWait(300); // the watch notes the object where it landed
    const auto before = object.state_combination();
    slider->begin_drag(0); // values follow a slider while it is dragged
    // Tries positions 0, 5, 10 and so on up to 1000 until the state changes. The loop runs no
    // events itself, so the link gets its turn after the drag has ended.
    for (int p = 0; p <= 1000 && object.state_combination() == before; p += 5)
        slider->set_slider_pos(p, true);
    slider->end_drag();
    model_window.scene().refresh();
    const auto after = object.state_combination();
    // Without this check a grid that already stood on the old combination could satisfy the wait
    // below with no message sent.
    ASSERT_NE(after, before);

    // The editor's grid makes the same combination current.
    formwright::CombinationModel* grid = editor.states_page()->combination_model();
    // Asks for the current cell afresh on each poll and turns its row and column into the running
    // index of a combination. A null result, as when no cell is current yet, counts as no match.
    // The size is compared first so that the loop can index both lists; attribute and state must
    // then agree in the same order.
    const auto matches = [&] {
        const QModelIndex current = editor.states_page()->combination_view()->currentIndex();
        const int index = grid->running_index(current.row(), current.column());
        const formwright::Combination* combination = grid->combinations()->at(index);
        if (!combination || combination->coordinates.size() != after.size())
            return false;
        for (std::size_t i = 0; i < after.size(); ++i)
            if (combination->coordinates[i].attribute_id != after[i].first
                || combination->coordinates[i].state_index != after[i].second)
                return false;
        return true;
    };
    ASSERT_TRUE(wait_until(matches));
    model_window.view().centerOn(object.x + 120, object.y + 120);
    save_picture(model_window, QStringLiteral("trial-sheet.png"));
    save_picture(editor, QStringLiteral("trial-editor.png"));

    // The end of the trial clears the sheet and the palette.
    editor.end_trial();
    ASSERT_TRUE(wait_until([&] { return !model_window.trial_running(); }));
    EXPECT_EQ(model.objects().count(), 0);
    EXPECT_EQ(palette.list(QStringLiteral("_test__")), nullptr);
}

} // namespace
} // namespace tessary
