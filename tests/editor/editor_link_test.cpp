// The editor's end of the link without windows: the combination a sheet
// object sends, the listener on the editor's port, the reports to the main
// program, the library changes they carry, and a second editor's hand-over.

#include "editor/core/combination_match.h"
#include "editor/core/command_listener.h"
#include "editor/core/editor_instance.h"
#include "editor/core/library_store.h"
#include "editor/core/report_sender.h"
#include "entities/combinations.h"
#include "wire/editor_wire.h"
#include "wire/proof.h"
#include "wire/wire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace formwright {
namespace {

using editor_wire::StatePair;

// Runs the event loop on the test's own thread until done() holds or bound_ms has passed. The
// sockets and objects under test live on that thread, so their signals arrive while this loop
// turns.
bool wait_for(const std::function<bool()>& done, int bound_ms = 5000)
{
    QDeadlineTimer deadline(bound_ms);
    // The condition comes before the deadline: one that already holds returns true without
    // processing a single event.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A(2 states), B(1), C(3): groups {A}{B}{C}{A,B}{A,C}{B,C}{A,B,C}.
Entity three_attributes()
{
    Entity entity = Entity::new_simple("A");
    entity.attributes[0].name = "A";
    entity.attributes[0].split_state(0);
    entity.add_property("A").name = "B";
    // No property is added after this one, so the reference stays good while the container is left
    // alone. The two splits take C from one state to three.
    Attribute& c = entity.add_property("A");
    c.name = "C";
    c.split_state(0);
    c.split_state(0);
    return entity;
}

TEST(CombinationMatch, FindsTheGroupAndCombinationOfThePairs)
{
    const Entity entity = three_attributes();
    const auto combinations = build_combinations(entity);
    ASSERT_TRUE(combinations);
    struct Case {
        std::vector<StatePair> pairs;
        std::optional<std::pair<int, int>> cell; // (group, combination)
    };
    // Pairs hold attribute id and state number, both counted from 1, while group and combination
    // count from 0. Within a group the first attribute varies fastest: {A2, B1, C3} is 1 + 0 * 2 +
    // 2 * (2 * 1) = 5, and {A1, C2} is 0 + 1 * 2 = 2.
    const Case cases[] = {
        {{{1, 2}}, std::pair{0, 1}},
        {{{3, 3}}, std::pair{2, 2}},
        // Order of the pairs does not matter; the group is {A, C}.
        {{{1, 1}, {3, 2}}, std::pair{4, 2}},
        {{{3, 2}, {1, 1}}, std::pair{4, 2}},
        {{{1, 2}, {2, 1}, {3, 3}}, std::pair{6, 5}},
        // No group of these attributes, a state the attribute lacks, an
        // attribute the entity lacks.
        {{{1, 1}, {9, 1}}, std::nullopt},
        {{{1, 3}}, std::nullopt},
        {{{7, 1}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto cell = match_combination(*combinations, c.pairs);
        // Both sides must agree on having a cell before the block below may dereference c.cell.
        ASSERT_EQ(cell.has_value(), c.cell.has_value());
        if (cell) {
            EXPECT_EQ(cell->group, c.cell->first);
            EXPECT_EQ(cell->combination, c.cell->second);
        }
    }
}

class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CommandListener::Options options;
        // Port 0 lets the system pick a free port, so parallel test runs don't collide;
        // connect_peer() asks the listener which one it got.
        options.port = 0;
        options.token = token;
        // Far shorter than the 5000 ms of wait_for(), so a peer that says nothing is closed well
        // within the time closed() allows.
        options.greeting_timeout_ms = 300;
        listener = std::make_unique<CommandListener>(options);
        QObject::connect(listener.get(), &CommandListener::combination_requested,
            [this](const std::vector<StatePair>& pairs) { selected.push_back(pairs); });
        QObject::connect(
            listener.get(), &CommandListener::language_requested, [this](int index) { languages.push_back(index); });
        ASSERT_TRUE(listener->listen());
    }

    std::unique_ptr<QTcpSocket> connect_peer()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, listener->port());
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value. The connection completes in the system's queue, before the listener has handled
        // any event.
        EXPECT_TRUE(socket->waitForConnected(3000));
        return socket;
    }

    // Proves the token to the listener, whose answers need the event loop.
    bool prove(QTcpSocket& socket) const
    {
        // The listener answers on this same thread, so the callback has to turn the event loop
        // during the exchange. Without it both ends would wait until the 3000 ms ran out.
        return grapher::wire::prove_to_listener(
            socket, token.toStdString(), 3000, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }

    // Waits until the listener closed the peer's connection.
    static bool closed(QTcpSocket& socket)
    {
        return wait_for([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }

    const QByteArray token = "0123456789abcdef";
    std::unique_ptr<CommandListener> listener;
    std::vector<std::vector<StatePair>> selected;
    std::vector<int> languages;
};

TEST_F(ListenerTest, CommandsAfterTheTokenArriveEvenByteByByte)
{
    auto peer = connect_peer();
    ASSERT_TRUE(prove(*peer));
    // Three messages in one stream. The five raw bytes at the end raise neither recorded signal,
    // yet they count as a command and leave the connection open.
    const QByteArray stream = editor_wire::encode_select_combination({{1, 3}, {2, 120}})
        + editor_wire::encode_language(3) + QByteArray("\x07\x01xxx", 5);
    // Single-byte writes, with events handled in between, can leave the listener holding part of a
    // message, so it has to keep what it has until the rest arrives.
    for (char c : stream) {
        peer->write(&c, 1);
        peer->flush();
        QCoreApplication::processEvents();
    }
    // The language message follows the combination in the stream, so once it has arrived the
    // combination must be there too and needs no wait of its own.
    ASSERT_TRUE(wait_for([&] { return languages.size() == 1; }));
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_EQ(selected[0], (std::vector<StatePair>{{1, 3}, {2, 120}}));
    EXPECT_EQ(languages[0], 3);
    ASSERT_TRUE(wait_for([&] { return listener->counters().commands == 3; }));
    EXPECT_EQ(peer->state(), QAbstractSocket::ConnectedState);
}

TEST_F(ListenerTest, PeersWithoutTheTokenAreClosedAndHeardNothing)
{
    struct Case {
        const char* what;
        QByteArray first;
    };
    // The silent case writes nothing and so depends on the greeting timeout. The last case is 1000
    // bytes without a line end.
    const Case cases[] = {
        {"wrong token", QByteArray("wrong\n") + editor_wire::encode_language(2)},
        {"no token at all", editor_wire::encode_language(2)},
        {"silence", QByteArray()},
        {"an endless token", QByteArray(1000, 'a')},
    };
    for (const Case& c : cases) {
        auto peer = connect_peer();
        peer->write(c.first);
        peer->flush();
        EXPECT_TRUE(closed(*peer)) << c.what;
    }
    EXPECT_TRUE(languages.empty());
    // One refusal per case, four in all: a peer counted twice, or closed without being counted,
    // fails here.
    EXPECT_EQ(listener->counters().refused, std::size(cases));
}

TEST_F(ListenerTest, AFloodOfBrokenMessagesClosesThePeerAndOthersGoOn)
{
    auto flood = connect_peer();
    ASSERT_TRUE(prove(*flood));
    QByteArray garbage;
    // The explicit length 5 keeps the zero byte and what follows it; without it the literal would
    // end after its first byte. The flood comes to 10000 bytes.
    for (int i = 0; i < 2000; ++i)
        garbage += QByteArray("\x05\x00xxx", 5);
    flood->write(garbage);
    flood->flush();
    EXPECT_TRUE(closed(*flood));
    EXPECT_TRUE(selected.empty());

    // A fresh connection shows that the closing hit one peer and left the listener accepting
    // others.
    auto good = connect_peer();
    ASSERT_TRUE(prove(*good));
    good->write(editor_wire::encode_select_combination({{1, 1}}));
    ASSERT_TRUE(wait_for([&] { return selected.size() == 1; }));
}

// The main program's side, driven with blocking calls on a free port.
class FakeMainProgram {
public:
    FakeMainProgram() { server_.listen(QHostAddress::LocalHost, 0); }
    std::uint16_t port() const { return server_.serverPort(); }
    void close() { server_.close(); }
    // The sender keeps the port it was given at construction, so coming back must use the same
    // number and not a new free one.
    bool reopen(std::uint16_t port) { return server_.listen(QHostAddress::LocalHost, port); }

    // Reads from the next connection until `count` bytes arrived.
    QByteArray read(qsizetype count, int bound_ms = 5000)
    {
        // One deadline covers accepting, proving and reading: each step gets what the earlier ones
        // left, so the whole call stays near bound_ms.
        QDeadlineTimer deadline(bound_ms);
        // A live connection is used again, so successive reads continue one stream. After a drop,
        // the next read accepts a new connection and repeats the proof.
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
            if (!server_.waitForNewConnection(static_cast<int>(deadline.remainingTime())))
                return {};
            socket_.reset(server_.nextPendingConnection());
            if (!grapher::wire::prove_to_connector(*socket_, "secret", static_cast<int>(deadline.remainingTime())))
                return {};
        }
        QByteArray out;
        while (out.size() < count && !deadline.hasExpired()) {
            // Bytes may already sit in the socket's buffer, and waitForReadyRead() waits for new
            // ones, so the buffer is checked first.
            if (socket_->bytesAvailable() == 0
                && !socket_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                break;
            // Takes no more than is still missing; bytes beyond count stay in the socket for the
            // next read. On a timeout the result is short, which the callers' comparisons show.
            out += socket_->read(count - out.size());
        }
        return out;
    }
    void drop_connection()
    {
        // abort() cuts the connection at once instead of closing it gracefully, as when the
        // program vanishes.
        if (socket_)
            socket_->abort();
        socket_.reset();
    }

private:
    QTcpServer server_;
    // The server is the Qt parent of the sockets it hands out. Declared after server_, this
    // pointer is destroyed first, so the socket is not deleted a second time by its parent.
    std::unique_ptr<QTcpSocket> socket_;
};

TEST(ReportSender, SendsTheTokenFirstThenTheReportsInOrder)
{
    FakeMainProgram main_program;
    ReportSender::Options options;
    options.port = main_program.port();
    options.token = "secret";
    ReportSender sender(options);
    // A move reports the destination, then the source.
    const QByteArray first = editor_wire::encode_library_report(editor_wire::Report::library_changed, "dst");
    const QByteArray second = editor_wire::encode_library_report(editor_wire::Report::library_changed, "src");
    sender.send(first);
    sender.send(second);
    sender.send(QByteArray()); // refused by its encoder: nothing goes out
    const QByteArray expected = first + second;
    // read() blocks without turning this thread's event loop, so the sender must make progress
    // without help from the test.
    EXPECT_EQ(main_program.read(expected.size()), expected);
    ASSERT_TRUE(sender.wait_until_idle(5000));
    EXPECT_EQ(sender.counters().sent, 2U);
    EXPECT_EQ(sender.counters().connections, 1U);
}

TEST(ReportSender, AnAbsentMainProgramCostsOneMessageAndTheNextReconnects)
{
    FakeMainProgram main_program;
    // Kept now because serverPort() returns 0 once the server is closed.
    const std::uint16_t port = main_program.port();
    ReportSender::Options options;
    options.port = port;
    options.token = "secret";
    ReportSender sender(options);
    sender.send(editor_wire::encode_trial_ended());
    EXPECT_EQ(main_program.read(2), QByteArray("\x01\x03"));
    ASSERT_TRUE(sender.wait_until_idle(5000));

    // The main program goes away: the message is dropped, nothing hangs.
    main_program.drop_connection();
    // Dropping the connection isn't enough: while the server listens, the system would still
    // complete a new connection from the sender.
    main_program.close();
    for (int i = 0; i < 3; ++i)
        sender.send(editor_wire::encode_closing());
    ASSERT_TRUE(sender.wait_until_idle(10000));
    // At least one, not exactly three: a write to a connection the other end has just cut can
    // still appear to succeed.
    EXPECT_GE(sender.counters().dropped, 1U);

    // Back again: the next message connects anew, token first.
    ASSERT_TRUE(main_program.reopen(port));
    sender.send(editor_wire::encode_window_handle(0x01020304));
    // The handle travels low byte first, so 0x01020304 becomes 04 03 02 01 after two leading
    // bytes.
    EXPECT_EQ(main_program.read(6), QByteArray("\x01\x12\x04\x03\x02\x01", 6));
}

TEST(LibraryChanges, EachChangeIsToldOnceInTheOrderItHappened)
{
    QTemporaryDir dir;
    LibraryStore store(dir.filePath(QStringLiteral("ActiveLibraries")));
    std::vector<std::pair<LibraryChange, QString>> told;
    store.set_observer([&](LibraryChange change, const QString& library) { told.emplace_back(change, library); });
    ASSERT_EQ(store.create_library(QStringLiteral("src")), 0);
    ASSERT_EQ(store.create_library(QStringLiteral("dst")), 0);
    EXPECT_NE(store.create_library(QStringLiteral("../up")), 0);
    // Written straight to the folder, not through the store, so it adds no notice to the expected
    // list.
    QFile file(QDir(dir.filePath(QStringLiteral("ActiveLibraries/src"))).filePath(QStringLiteral("truck.mof")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not read here");
    file.close();
    ASSERT_TRUE(store.move_entity(QStringLiteral("src"), QStringLiteral("truck.mof"), QStringLiteral("dst")));
    ASSERT_TRUE(store.remove_entity(QStringLiteral("dst"), QStringLiteral("truck.mof")));
    // The move has emptied "src" by now, so this removes a library without entities.
    ASSERT_TRUE(store.remove_library(QStringLiteral("src")));
    EXPECT_FALSE(store.remove_library(QStringLiteral("..")));

    // The move gives two entries, "dst" before "src", and the removal of the entity the third
    // change. The refused names "../up" and ".." leave no trace.
    const std::vector<std::pair<LibraryChange, QString>> expected{
        {LibraryChange::library_added, "src"},
        {LibraryChange::library_added, "dst"},
        {LibraryChange::entities_changed, "dst"},
        {LibraryChange::entities_changed, "src"},
        {LibraryChange::entities_changed, "dst"},
        {LibraryChange::library_removed, "src"},
    };
    EXPECT_EQ(told, expected);
}

TEST(EditorInstance, ASecondStartHandsItsArgumentsToTheFirst)
{
    // A random key keeps the test away from a running editor and from other test runs.
    const QString key = QUuid::createUuid().toString();
    EditorInstance first(key);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &EditorInstance::arguments_received, [&](const QStringList& a) { received = a; });

    // An empty argument, a space, Greek letters and a line break: a hand-over that split or
    // trimmed at any of these would not give back an equal list.
    const QStringList arguments{QStringLiteral("tessary"), QString(), QStringLiteral("lib"),
        QStringLiteral("/tmp/with space/φορτηγό.mof"), QStringLiteral("a\nb")};
    EditorInstance second(key);
    EXPECT_TRUE(second.hand_over(arguments));
    ASSERT_TRUE(wait_for([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, arguments);

    // Nobody listens under another key: that start runs on its own.
    EditorInstance alone(QUuid::createUuid().toString());
    EXPECT_FALSE(alone.hand_over(arguments, 200));
}

} // namespace
} // namespace formwright
