/*
 * Runs both ends of a handshake that shows each side the other holds the same token, using a fresh
 * nonce from each and HMACs over both. GreetingReader answers a challenge and then checks the
 * proof; ProvingClient makes the challenge and checks the answer before it gives its own proof.
 * Both are state machines fed with bytes and know nothing of sockets; the blocking functions at
 * the end drive them over a QTcpSocket. Once a state has left waiting it stays put, and feed uses
 * no more bytes.
 */
#include "wire/proof.h"

#include "wire/wire.h"

#include <QDeadlineTimer>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <array>

namespace grapher::wire {

namespace {

constexpr std::size_t nonce_bytes = 16;
// The longest line expected is the listener's answer: 32 nonce digits, a space and 64 MAC digits,
// 97 in all without the line feed. The limit of 100 leaves a little room.
constexpr std::size_t max_line = 2 * 32 + 2 * nonce_bytes + 4;

QByteArray fresh_nonce()
{
    std::array<quint32, nonce_bytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    return QByteArray(reinterpret_cast<const char*>(words.data()), nonce_bytes).toHex();
}

// The nonces go in as hex text without separators, which stays unambiguous because is_nonce fixes
// their length. The role word and the swapped nonce order make the two proofs differ, so a
// listener's answer cannot be sent back as a connector's proof.
QByteArray mac(const std::string& token, const char* role, const QByteArray& first, const QByteArray& second)
{
    QMessageAuthenticationCode code(QCryptographicHash::Sha256, QByteArray::fromStdString(token));
    code.addData(role);
    code.addData(first);
    code.addData(second);
    return code.result().toHex();
}

bool is_nonce(const QByteArray& text)
{
    if (text.size() != 2 * static_cast<qsizetype>(nonce_bytes))
        return false;
    return std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Appends bytes to `line` up to its "\n"; the used count, or npos when the
// line grew too long.
std::size_t take_line(std::string& line, std::string_view bytes, bool& complete)
{
    const auto newline = bytes.find('\n');
    const std::size_t take = newline == std::string_view::npos ? bytes.size() : newline;
    complete = false;
    // Tested before appending, so a peer that sends no line feed cannot make the line grow without
    // end. The line feed counts as used but is not stored: "ab\ncd" on an empty line stores "ab"
    // and returns 3.
    if (line.size() + take > max_line)
        return std::string_view::npos;
    line.append(bytes.substr(0, take));
    if (newline == std::string_view::npos)
        return bytes.size();
    complete = true;
    return newline + 1;
}

} // namespace

GreetingReader::GreetingReader(std::string token)
    : token_(std::move(token))
{
}

std::size_t GreetingReader::feed(std::string_view bytes)
{
    std::size_t used = 0;
    // One chunk may hold challenge and proof together; the loop ends with the state change, which
    // leaves later bytes to the caller.
    while (state_ == State::waiting && used < bytes.size()) {
        bool complete = false;
        const std::size_t n = take_line(line_, bytes.substr(used), complete);
        if (n == std::string_view::npos) {
            state_ = State::refused;
            return bytes.size();
        }
        used += n;
        if (!complete)
            break;
        const QByteArray line = QByteArray::fromStdString(line_);
        line_.clear();
        if (!challenged_) {
            // An empty token refuses every peer, since anyone could compute a MAC with an empty
            // key.
            if (token_.empty() || !line.startsWith('?') || !is_nonce(line.mid(1))) {
                state_ = State::refused;
                break;
            }
            challenged_ = true;
            peer_nonce_ = line.mid(1);
            own_nonce_ = fresh_nonce();
            reply_ = own_nonce_ + ' ' + mac(token_, "listener", peer_nonce_, own_nonce_) + '\n';
        } else {
            // The nonces swap places against the reply: this side's own nonce comes first in the
            // proof it checks.
            const QByteArray expected = mac(token_, "connector", own_nonce_, peer_nonce_);
            state_ = same_secret(line.toStdString(), expected.toStdString()) ? State::accepted : State::refused;
        }
    }
    return used;
}

QByteArray GreetingReader::take_reply()
{
    return std::exchange(reply_, QByteArray());
}

ProvingClient::ProvingClient(std::string token)
    : token_(std::move(token))
    , own_nonce_(fresh_nonce())
{
}

QByteArray ProvingClient::challenge() const
{
    return '?' + own_nonce_ + '\n';
}

std::size_t ProvingClient::feed(std::string_view bytes)
{
    if (state_ != State::waiting)
        return 0;
    bool complete = false;
    const std::size_t used = take_line(line_, bytes, complete);
    if (used == std::string_view::npos) {
        state_ = State::refused;
        return bytes.size();
    }
    if (!complete)
        return used;
    const QByteArray line = QByteArray::fromStdString(line_);
    const qsizetype space = line.indexOf(' ');
    const QByteArray nonce = line.left(space);
    // A nonce equal to our own is refused, so the challenge cannot simply be echoed as the
    // listener's share.
    if (token_.empty() || space < 0 || !is_nonce(nonce) || nonce == own_nonce_) {
        state_ = State::refused;
        return used;
    }
    peer_nonce_ = nonce;
    const QByteArray expected = mac(token_, "listener", own_nonce_, peer_nonce_);
    state_ = same_secret(line.mid(space + 1).toStdString(), expected.toStdString()) ? State::proven : State::refused;
    return used;
}

QByteArray ProvingClient::proof() const
{
    // Gives nothing until the listener's MAC has matched.
    if (state_ != State::proven)
        return {};
    return mac(token_, "connector", peer_nonce_, own_nonce_) + '\n';
}

namespace {

// Reads one byte at a time so that nothing after the handshake is taken.
template <typename Feed, typename Done>
bool read_until(
    QTcpSocket& socket, QDeadlineTimer& deadline, const std::function<void()>& between_waits, Feed feed, Done done)
{
    while (!done()) {
        if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return false;
        if (socket.bytesAvailable() == 0) {
            if (between_waits)
                between_waits();
            // With a callback the wait is cut into 10 ms slices so that the callback keeps
            // running; without one it may take all the time left. The result is ignored because
            // the loop tests socket and deadline again.
            socket.waitForReadyRead(between_waits ? 10 : static_cast<int>(deadline.remainingTime()));
            continue;
        }
        char c = 0;
        if (socket.read(&c, 1) != 1)
            return false;
        feed(std::string_view(&c, 1));
    }
    return true;
}

bool write_now(QTcpSocket& socket, const QByteArray& bytes, QDeadlineTimer& deadline)
{
    if (socket.write(bytes) != bytes.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return socket.bytesToWrite() == 0;
    }
    return true;
}

} // namespace

bool prove_to_listener(
    QTcpSocket& socket, const std::string& token, int timeout_ms, const std::function<void()>& between_waits)
{
    // One deadline spans all three steps, so a slow write leaves less time for the answer.
    QDeadlineTimer deadline(timeout_ms);
    ProvingClient client(token);
    if (!write_now(socket, client.challenge(), deadline))
        return false;
    if (!read_until(
            socket, deadline, between_waits, [&](std::string_view b) { client.feed(b); },
            [&] { return client.state() != ProvingClient::State::waiting; }))
        return false;
    if (client.state() != ProvingClient::State::proven)
        return false;
    return write_now(socket, client.proof(), deadline);
}

bool prove_to_connector(
    QTcpSocket& socket, const std::string& token, int timeout_ms, const std::function<void()>& between_waits)
{
    QDeadlineTimer deadline(timeout_ms);
    GreetingReader reader(token);
    bool ok = read_until(
        socket, deadline, between_waits,
        [&](std::string_view b) {
            reader.feed(b);
            if (const QByteArray reply = reader.take_reply(); !reply.isEmpty())
                ok = write_now(socket, reply, deadline);
        },
        [&] { return reader.state() != GreetingReader::State::waiting; });
    return ok && reader.state() == GreetingReader::State::accepted;
}

} // namespace grapher::wire
