// Starts the real formwright offscreen on free ports, with the token and
// ports in its environment as the main program gives them, and plays the
// main program's side: companion server, editor link, palettes and a sheet.

#include "companions/companion_server.h"
#include "companions/editor_link.h"
#include "companions/trial_watch.h"
#include "editor/core/combination_match.h"
#include "entities/combinations.h"
#include "entities/entity_files.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "model/object_list.h"
#include "model/slider.h"
#include "platform/notifier.h"
#include "prototype/prototype.h"
#include "run/sheet_model.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace tessary {
namespace {

// Checks the condition before the deadline, so one that already holds gives true even with a bound
// of 0. Between checks it runs the event loop for up to 10 ms, because the server, the link and
// the process output make progress only while this thread handles events. The condition runs many
// times and may have side effects, as the one in editor_said has.
bool wait_for(const std::function<bool()>& done, int bound_ms)
{
    QDeadlineTimer deadline(bound_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Binding to port 0 lets the system pick the number. The socket closes when the local server goes
// out of scope, which leaves the port for its real user to bind.
std::uint16_t free_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

class RealEditorLink : public ::testing::Test {
protected:
    // The order matters: the libraries must be on disk before the palettes load them, and the
    // server must exist before the link, which is built on a reference to it.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(program())) << program().toStdString();
        data = dir.filePath(QStringLiteral("share/Tessary/tessary"));
        install_shipped_libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"), data);
        palettes.load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), data);

        CompanionServer::Options options;
        // Port 0 means the system chooses; environment() reads the real number back with
        // server->port() once the server has started.
        options.port = 0;
        server = std::make_unique<CompanionServer>(options, nullptr, nullptr);
        ASSERT_TRUE(server->start());
        EditorLink::Options link_options;
        link_options.program = program();
        // This port cannot stay 0 like the server's, because the editor process learns the number
        // from its environment and has to listen on exactly that one.
        link_options.editor_port = free_port();
        link_options.start_grace_ms = 10000;
        link = std::make_unique<EditorLink>(link_options, *server);
    }

    // A failed ASSERT leaves the test body early, possibly with an editor still running. Each one
    // left is killed and waited for, up to 5 s, before its QProcess and the temporary folder are
    // destroyed.
    void TearDown() override
    {
        for (QProcess* editor : {&first, &second}) {
            if (editor->state() != QProcess::NotRunning) {
                editor->kill();
                editor->waitForFinished(5000);
            }
        }
    }

    static QString program() { return QStringLiteral(TESSARY_PROGRAM_DIR "/formwright"); }
    QString car() const { return QDir(data).filePath(QStringLiteral("ActiveLibraries/Physics/Car.mof")); }

    // The environment the main program gives the editor, in a home of its own.
    QProcessEnvironment environment() const
    {
        // The token and server port come from the running server and the editor port from the
        // link, so this needs a finished SetUp. The system environment is the base, and the
        // inserts below replace its entries of the same name.
        CompanionEnvironment companion;
        companion.token = server->token();
        companion.server_port = server->port();
        companion.editor_port = link->link().options().port;
        companion.grapher_port = free_port();
        QProcessEnvironment env = companion.apply(QProcessEnvironment::systemEnvironment());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        // The data folder of SetUp, share/Tessary/tessary, lies below this folder, so the editor
        // and the palettes work on the same libraries. Change the two paths together.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TESSARY_TRACE"), QStringLiteral("1"));
        return env;
    }

    void start(QProcess& editor, const QStringList& arguments)
    {
        editor.setProgram(program());
        editor.setArguments(arguments);
        editor.setProcessEnvironment(environment());
        // Merging brings standard error into the one stream that editor_said searches.
        editor.setProcessChannelMode(QProcess::MergedChannels);
        editor.start();
        ASSERT_TRUE(editor.waitForStarted(10000));
    }

    // Gathers the first editor's output in log, because readAll empties the process buffer: a text
    // split over two reads, or one that came during an earlier wait, is still found.
    bool editor_said(const QString& text, int bound_ms)
    {
        return wait_for(
            [&] {
                log += QString::fromUtf8(first.readAll());
                return log.contains(text);
            },
            bound_ms);
    }

    // Members are destroyed from the last to the first: the processes go before the link, the link
    // before the server it refers to, and the folder after everything that uses it.
    QTemporaryDir dir;
    QString data;
    RecordingNotifier notifier;
    Palettes palettes;
    std::unique_ptr<CompanionServer> server;
    std::unique_ptr<EditorLink> link;
    QProcess first;
    QProcess second;
    QString log;
};

// Follows one trial through the whole chain: the editor reports its start, the palettes load the
// test library, a slider changes the object's state, the link sends the new combination, and the
// editor's trace must name the matching cell. Ending the editor must then undo the trial.
TEST_F(RealEditorLink, TrialFromEditorToSheetAndBack)
{
    // The spies must exist before the editor starts, since a spy records only what is emitted
    // after its creation.
    QSignalSpy started(link.get(), &EditorLink::trial_started);
    QSignalSpy ended(link.get(), &EditorLink::trial_ended);
    QSignalSpy changed(link.get(), &EditorLink::library_changed);
    palettes.reload_library(QStringLiteral("Physics"));

    // The editor opens the entity and starts its trial.
    start(first, EditorLink::editor_arguments(2, false) + QStringList{car(), QStringLiteral("--try")});
    ASSERT_TRUE(wait_for([&] { return started.count() == 1; }, 30000)) << first.readAll().toStdString();
    const QString guid = started[0][0].toString();
    EXPECT_TRUE(link->trial_running());
    ASSERT_TRUE(wait_for([&] { return link->editor_handle() != 0; }, 10000));

    // The palette has "_test__" with the entity.
    ASSERT_TRUE(palettes.add_test_library());
    ObjectList* test_group = palettes.library_group(QStringLiteral("_test__"));
    ASSERT_NE(test_group, nullptr);
    ASSERT_EQ(test_group->count(), 1);
    EXPECT_EQ(test_group->get(0)->get_guid(), guid);

    // A second editor hands its arguments over and ends.
    start(second, EditorLink::editor_arguments(2, false));
    // waitForFinished does not run this thread's event loop. That is enough here, because the
    // hand-over takes place between the two editor processes.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The teacher drops the entity on the sheet and drags a slider.
    SheetModel model(notifier);
    SheetObject& object = model.add_object(test_group->get(0), 100, 100);
    Slider* slider = nullptr;
    // Tries the attributes in order and stops at the first one that yields a slider.
    for (int i = 0; !slider && i < object.prototype()->get_attributes().count(); ++i)
        slider = object.add_slider(i);
    ASSERT_NE(slider, nullptr);
    TrialWatch watch(model, [&](const TrialWatch::Pairs& pairs) { link->send_combination(pairs); });
    watch.watch(guid);
    // This look comes before the drag, so that the one after it has exactly one change to report.
    watch.look();
    const auto before = object.state_combination();
    slider->begin_drag(0); // values follow a slider while it is dragged
    // Moves in steps of 5 from 0 to 1000, at most 201 positions, and stops at the first that
    // changes the state. If none does, the look below does not return 1 and the test fails there.
    for (int p = 0; p <= 1000 && object.state_combination() == before; p += 5)
        slider->set_slider_pos(p, true);
    slider->end_drag();
    ASSERT_EQ(watch.look(), 1);

    // The editor's grid makes the same combination current.
    QRandomGenerator random(1);
    // The expected cell is worked out from the entity file itself, independently of the editor
    // process whose output is checked against it.
    const formwright::EntityRead read
        = formwright::read_entity_file(car(), dir.filePath(QStringLiteral("pictures")), random);
    ASSERT_TRUE(read.entity);
    const auto combinations = formwright::build_combinations(*read.entity);
    ASSERT_TRUE(combinations);
    std::vector<editor_wire::StatePair> pairs;
    for (const auto& [attribute, state] : object.state_combination())
        pairs.emplace_back(static_cast<std::uint8_t>(attribute), static_cast<std::uint8_t>(state));
    const auto cell = formwright::match_combination(*combinations, pairs);
    ASSERT_TRUE(cell);
    // The trace counts from 1 and the cell from 0: a cell with group 0 and combination 2 is
    // awaited as "group 1, column 3".
    EXPECT_TRUE(editor_said(
        QStringLiteral("Current combination: group %1, column %2").arg(cell->group + 1).arg(cell->combination + 1),
        20000))
        << log.toStdString();

    // The session ends the editor: the trial ends, "_test__" is gone.
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    // SIGTERM can be handled, so the editor gets the chance to end its trial and report it.
    // QProcess::kill would send SIGKILL, which no process can handle.
    ASSERT_TRUE(wait_for([&] { return ended.count() == 1; }, 20000)) << log.toStdString();
    EXPECT_EQ(ended[0][0].toString(), guid);
    EXPECT_FALSE(link->trial_running());
    ASSERT_TRUE(first.waitForFinished(20000)) << (log + QString::fromUtf8(first.readAll())).toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("ActiveLibraries/_test__"))));
    // A trial by itself must not be announced as a library change. The two zero counters below
    // show that no message was turned away on either side.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(server->counters().refused_token, 0U);
    EXPECT_EQ(link->refused_messages(), 0U);
}

} // namespace
} // namespace tessary
