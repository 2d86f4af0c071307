// The blocking TCP connection both protocols run over, and its read and write halves: two handles
// onto one socket, so the reading thread and the writing thread never share a handle.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_protocol/transport/stream.hpp"

struct sockaddr;

namespace quarnel_protocol::transport::native {

// An owned socket handle; closed on destruction.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Socket& operator=(Socket&& o) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Operations shared by the connection and its halves (they act on the one underlying socket).
IoResult<size_t> socket_read(const Socket& s, std::span<uint8_t> out);
IoResult<size_t> socket_write(const Socket& s, std::span<const uint8_t> bytes);
IoResult<void> socket_set_read_timeout(const Socket& s, std::optional<std::chrono::milliseconds> timeout);
// Ends both directions of the socket: a read blocked on any handle of it returns the end of the
// stream, later writes fail. The handles stay open until dropped.
void socket_shutdown(const Socket& s);

class ConnReader final : public ByteReader {
public:
    IoResult<size_t> read(std::span<uint8_t> out) override { return socket_read(socket_, out); }
    IoResult<void> set_read_timeout(std::optional<std::chrono::milliseconds> t) {
        return socket_set_read_timeout(socket_, t);
    }
    void shutdown() { socket_shutdown(socket_); }

private:
    friend class Conn;
    explicit ConnReader(Socket s) : socket_(std::move(s)) {}
    Socket socket_;
};

class ConnWriter final : public ByteWriter {
public:
    IoResult<size_t> write(std::span<const uint8_t> bytes) override { return socket_write(socket_, bytes); }
    // Wakes the reading half if it is blocked (logout, exit).
    void shutdown() { socket_shutdown(socket_); }

private:
    friend class Conn;
    explicit ConnWriter(Socket s) : socket_(std::move(s)) {}
    Socket socket_;
};

class StopSignal;

// How long one connect attempt of the logon and the world handshake waits by default.
inline constexpr std::chrono::milliseconds kConnectTimeout = std::chrono::seconds(10);

class Conn final : public ByteReader, public ByteWriter {
public:
    // Connects a new TCP socket to one address, blocking until it is connected, it fails, or the
    // time-out passes (a time-out fails with the operating system's "timed out" error; no value
    // leaves the wait to the operating system's own time-out). A given stop signal ends the wait at
    // once: a connect under way is aborted, and one begun after the stop fails without dialling.
    static IoResult<Conn> connect(const sockaddr* address, unsigned address_length, StopSignal* stop = nullptr,
                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    IoResult<size_t> read(std::span<uint8_t> out) override { return socket_read(socket_, out); }
    IoResult<size_t> write(std::span<const uint8_t> bytes) override { return socket_write(socket_, bytes); }

    IoResult<void> set_nodelay(bool on);
    // No value clears the time-out: reads then wait without limit.
    IoResult<void> set_read_timeout(std::optional<std::chrono::milliseconds> timeout) {
        return socket_set_read_timeout(socket_, timeout);
    }
    void shutdown() { socket_shutdown(socket_); }

    // The duplicate handle becomes the reader, this handle the writer. When duplicating fails the
    // socket is closed and the error returned.
    IoResult<std::pair<ConnReader, ConnWriter>> split() &&;

private:
    friend class StopSignal;
    explicit Conn(Socket s) : socket_(std::move(s)) {}
    Socket socket_;
};

// Lets another thread end the blocking reads of the connections it watches (the application's exit
// while a logon waits for its server): `stop` shuts every watched socket down, so a blocked read
// returns the end of the stream at once, and a connection watched after the stop is shut down as
// soon as it is watched. A watch must end before its connection closes: the socket's number could
// name another socket after that.
class StopSignal {
public:
    StopSignal() = default;
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& o) noexcept : signal_(std::exchange(o.signal_, nullptr)), fd_(std::exchange(o.fd_, -1)) {}
        Watch& operator=(Watch&& o) noexcept;
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { release(); }

    private:
        friend class StopSignal;
        Watch(StopSignal* signal, int fd) : signal_(signal), fd_(fd) {}
        void release();
        StopSignal* signal_ = nullptr;
        int fd_ = -1;
    };

    // Watches the connection until the watch ends; with no signal the watch does nothing.
    [[nodiscard]] static Watch watch(StopSignal* signal, const Conn& conn);
    void stop();
    [[nodiscard]] bool stopped() const;

private:
    friend class Conn;
    // Watches a socket; `was_stopped` tells whether the signal had already been stopped.
    [[nodiscard]] static Watch watch_fd(StopSignal* signal, int fd, bool* was_stopped = nullptr);

    mutable std::mutex mutex_;
    std::vector<int> watched_;
    bool stopped_ = false;
};

}  // namespace quarnel_protocol::transport::native
