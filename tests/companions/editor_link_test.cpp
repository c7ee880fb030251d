// The main program's side of the editor link: the editor's reports through
// the real companion server, the names it refuses, the combination it
// sends to the editor's port, and how it starts the editor.

#include "companions/companion_server.h"
#include "companions/editor_link.h"
#include "wire/editor_wire.h"
#include "wire/wire.h"

#include "fake_peer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::wait_for;

// Upper case is part of the accepted form: a later test sends this same text in lower case and
// expects it to be refused.
const QByteArray guid = "0A1B2C3D-4E5F-0123456789ABCDEF0123";

// Runs a real server and a real link, with only the editor's socket faked. The link keeps using
// the server, so the members are declared in an order that destroys the link first, then the
// server, then the fake editor.
class EditorLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CompanionServer::Options options;
        // Port 0 lets the system pick a free port, so the tests read the real one back through
        // port() after start().
        options.port = 0;
        server = std::make_unique<CompanionServer>(options, nullptr, nullptr);
        ASSERT_TRUE(server->start());
        // The options name no token, so the fake editor has to take over the server's own. With
        // its default test token the link would not accept it as the editor.
        editor.set_token(server->token().toStdString());
        EditorLink::Options link_options;
        // The probe program is started in the editor's place; it writes down the arguments and the
        // environment it received.
        link_options.program = QStringLiteral(TESSARY_COMPANION_PROBE);
        link_options.editor_port = editor.port();
        link_options.start_grace_ms = 0;
        link = std::make_unique<EditorLink>(link_options, *server);
    }

    // Connects as the editor does and sends the token and `bytes`.
    std::unique_ptr<QTcpSocket> send_as_editor(const QByteArray& bytes, bool byte_by_byte = false)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        EXPECT_TRUE(socket->waitForConnected(3000));
        // The server runs on this same thread, so the callback has to keep the event loop turning
        // while the proof waits for its answer.
        EXPECT_TRUE(grapher::wire::prove_to_listener(*socket, server->token().toStdString(), 3000,
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
        const QByteArray& all = bytes;
        // Sending single bytes and processing events after each one lets the server see messages
        // cut at any point, which it must put together again.
        if (byte_by_byte) {
            for (char c : all) {
                socket->write(&c, 1);
                socket->flush();
                QCoreApplication::processEvents();
            }
        } else {
            socket->write(all);
            socket->flush();
        }
        // The caller has to keep the returned socket, because destroying it closes the connection.
        return socket;
    }

    testing::FakeGrapher editor; // a stand-in listening on the editor's port
    std::unique_ptr<CompanionServer> server;
    std::unique_ptr<EditorLink> link;
};

TEST_F(EditorLinkTest, ReportsOfTheEditorReachTheirReactions)
{
    // A spy records only what is emitted after it was made, so all of them are set up before the
    // first byte goes out.
    QSignalSpy started(link.get(), &EditorLink::trial_started);
    QSignalSpy ended(link.get(), &EditorLink::trial_ended);
    QSignalSpy changed(link.get(), &EditorLink::library_changed);
    QSignalSpy removed(link.get(), &EditorLink::library_removed);
    QSignalSpy added(link.get(), &EditorLink::library_added);
    using editor_wire::Report;
    const QByteArray stream = editor_wire::encode_window_handle(0x01020304)
        + editor_wire::encode_library_report(Report::library_added, QStringLiteral("cars"))
        + editor_wire::encode_library_report(Report::library_changed, QStringLiteral("cars"))
        + editor_wire::encode_trial_started(QString::fromLatin1(guid))
        + editor_wire::encode_library_report(Report::library_removed, QStringLiteral("old"));
    auto socket = send_as_editor(stream, true);
    // The removal is the last report in the stream, so once it has arrived the others have been
    // handled and can be checked without waiting.
    ASSERT_TRUE(wait_for([&] { return removed.count() == 1; }));
    EXPECT_EQ(link->editor_handle(), 0x01020304U);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(started.count(), 1);
    EXPECT_TRUE(link->trial_running());
    EXPECT_EQ(link->trial_guid(), QString::fromLatin1(guid));

    socket->write(editor_wire::encode_trial_ended() + editor_wire::encode_closing());
    ASSERT_TRUE(wait_for([&] { return ended.count() == 1; }));
    // The report of a trial's end carries no guid; the link supplies the one it kept from the
    // trial's start.
    EXPECT_EQ(ended[0][0].toString(), QString::fromLatin1(guid));
    EXPECT_FALSE(link->trial_running());
    EXPECT_EQ(link->refused_messages(), 0U);
}

TEST_F(EditorLinkTest, NamesThatCouldLeaveTheLibrariesAreRefused)
{
    QSignalSpy started(link.get(), &EditorLink::trial_started);
    QSignalSpy changed(link.get(), &EditorLink::library_changed);
    // Built by hand: our own encoders refuse to make these.
    auto text_message = [](char code, const QByteArray& text) {
        return QByteArray("\x01", 1) + code + static_cast<char>(text.size()) + text;
    };
    const QByteArray stream = text_message('\x04', "../../etc") + text_message('\x04', "..")
        + text_message('\x08', "a/b") + text_message('\x07', "a\\b") + text_message('\x02', "../../../../x")
        + text_message('\x02', guid.toLower()) + text_message('\x04', "fine");
    auto socket = send_as_editor(stream);
    // The one acceptable name comes last, so its arrival shows both that the refused ones were
    // already handled and that they did not end the connection.
    ASSERT_TRUE(wait_for([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("fine"));
    EXPECT_EQ(started.count(), 0);
    // Five names with path parts and the lower-case guid make six. A refused message is counted
    // and raises no signal.
    EXPECT_EQ(link->refused_messages(), 6U);
}

TEST_F(EditorLinkTest, AFloodOfReportsIsReadInOrderWithoutLoss)
{
    QSignalSpy changed(link.get(), &EditorLink::library_changed);
    QByteArray stream;
    for (int i = 0; i < 2000; ++i)
        stream += editor_wire::encode_library_report(editor_wire::Report::library_changed, QString::number(i));
    auto socket = send_as_editor(stream);
    // The names run from 0 to 1999, so a full count with 1999 in last place leaves no room for a
    // lost report.
    ASSERT_TRUE(wait_for([&] { return changed.count() == 2000; }, 20000));
    EXPECT_EQ(changed[1999][0].toString(), QStringLiteral("1999"));
}

TEST_F(EditorLinkTest, TheCombinationGoesToTheEditorOnlyDuringATrial)
{
    link->send_combination({{1, 3}, {2, 1}}); // no trial yet: nothing is sent
    // Feeds the trial's start straight into the link, with the same code 2 that carries a guid on
    // the wire, so no connection to the server is needed.
    link->editor_message(2, guid);
    link->send_combination({{1, 300}}); // cannot be carried: nothing is sent
    link->send_combination({{1, 3}, {2, 1}});
    // The combination was handed over before anyone accepted; the link holds it until this side
    // has proved the token.
    QTcpSocket* socket = editor.accept();
    ASSERT_NE(socket, nullptr);
    const QByteArray expected = editor_wire::encode_select_combination({{1, 3}, {2, 1}});
    EXPECT_EQ(editor.read(expected.size()), expected);
    ASSERT_TRUE(link->link().wait_until_idle(5000));
    // A count of one confirms that neither of the two earlier calls left a message in the queue.
    EXPECT_EQ(link->link().counters().sent, 1U);
}

TEST_F(EditorLinkTest, StartsTheEditorWithTheLanguageAndTheTokenInItsEnvironment)
{
    EXPECT_EQ(EditorLink::editor_arguments(2, false), (QStringList{"tessary", "2"}));
    EXPECT_EQ(EditorLink::editor_arguments(4, true), (QStringList{"tessary", "4", "lib"}));
    for (int index : {0, 5, -1})
        EXPECT_FALSE(link->start_editor(index, false)) << index;

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("probe.txt"));
    // The child receives its environment when it starts, so the variable must be set before
    // start_editor() and can be removed as soon as that returns.
    qputenv("TESSARY_PROBE_OUT", out.toLocal8Bit());
    ASSERT_TRUE(link->start_editor(3, true));
    qunsetenv("TESSARY_PROBE_OUT");
    ASSERT_TRUE(wait_for([&] { return QFile(out).size() > 0; }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.startsWith(QStringLiteral("arg=tessary\narg=3\narg=lib\n"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("TESSARY_TOKEN=") + QString::fromLatin1(server->token())));
    EXPECT_TRUE(written.contains(QStringLiteral("TESSARY_PORT_SERVER=%1").arg(server->port())));
    EXPECT_TRUE(written.contains(QStringLiteral("TESSARY_PORT_EDITOR=%1").arg(editor.port())));
}

} // namespace
} // namespace tessary
