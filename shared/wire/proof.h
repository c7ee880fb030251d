#pragma once
// Proving the per-run token without sending it. Both sides of every
// companion link hold the token; neither writes it on the wire, so a
// stranger listening on a port learns nothing from a connection.
//
//   connecting side -> "?" Nc "\n"               Nc: 32 hex digits, fresh
//   listening side  -> Ns " " Ms "\n"            Ns: 32 hex digits, fresh
//                      Ms = HMAC-SHA256(token, "listener" Nc Ns), hex
//   connecting side -> Mc "\n"                   after checking Ms
//                      Mc = HMAC-SHA256(token, "connector" Ns Nc), hex
// Then the link's own messages follow, framed as before. Each side drops a
// peer whose proof is wrong.

#include <QByteArray>

#include <functional>
#include <string>
#include <string_view>

class QTcpSocket;

namespace grapher::wire {

// The listening side. Consumes the connecting side's lines; reply() holds
// what must be written back (once the challenge came).
class GreetingReader {
public:
    enum class State { waiting, accepted, refused };
    explicit GreetingReader(std::string token);
    // Consumes bytes up to and including the proof; returns how many bytes of
    // `bytes` it used (the rest belongs to the messages). Bounded: a line
    // longer than a proof's fails.
    std::size_t feed(std::string_view bytes);
    State state() const { return state_; }
    // The answer to the challenge, to be written once; empty before and after.
    QByteArray take_reply();

private:
    std::string token_;
    std::string line_;
    QByteArray peer_nonce_;
    QByteArray own_nonce_;
    QByteArray reply_;
    bool challenged_ = false;
    State state_ = State::waiting;
};

// The connecting side.
class ProvingClient {
public:
    enum class State { waiting, proven, refused };
    explicit ProvingClient(std::string token);
    // The first line to write.
    QByteArray challenge() const;
    // Consumes the listener's answer; returns how many bytes it used.
    std::size_t feed(std::string_view bytes);
    State state() const { return state_; }
    // The line that proves this side, once the listener proved itself.
    QByteArray proof() const;

private:
    std::string token_;
    QByteArray own_nonce_;
    QByteArray peer_nonce_;
    std::string line_;
    State state_ = State::waiting;
};

// Blocking forms for a socket already connected. `between_waits` runs while
// waiting (a test's event loop); false when the peer did not prove itself in
// time. Bytes after the handshake stay in the socket.
bool prove_to_listener(
    QTcpSocket& socket, const std::string& token, int timeout_ms, const std::function<void()>& between_waits = {});
bool prove_to_connector(
    QTcpSocket& socket, const std::string& token, int timeout_ms, const std::function<void()>& between_waits = {});

} // namespace grapher::wire
