// A scripted logon server on the loopback interface for tests: it listens on an ephemeral port and
// hands each accepted connection to the test's script, one after another. Every wait is bounded,
// and the server stops by itself when its time is up, so a broken client cannot hang a test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace quarnel_protocol::testing {

// One accepted connection, seen from the server.
class Peer {
public:
    explicit Peer(int fd) : fd_(fd) {
        timeval tv{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    // How long a read waits for the client before it counts as gone (five seconds at the start).
    void set_read_timeout(std::chrono::seconds limit) {
        timeval tv{time_t(limit.count()), 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Peer() { close(); }

    // Exactly n bytes, or nothing when the client closed or went quiet.
    std::optional<std::vector<uint8_t>> read(size_t n) {
        std::vector<uint8_t> out(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
            if (r <= 0) return std::nullopt;
            got += size_t(r);
        }
        return out;
    }
    // True when the client has closed its end (reads the end of the stream).
    bool closed_by_client() {
        uint8_t b;
        return ::recv(fd_, &b, 1, 0) == 0;
    }
    bool write(std::span<const uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t r = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (r <= 0) return false;
            bytes = bytes.subspan(size_t(r));
        }
        return true;
    }
    // Ends the server's direction of the stream: the client reads the end of it, without the reset a
    // close with unread client bytes would send.
    void hang_up() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
    }
    // Ends the connection in both directions, from any thread: a read blocked on it returns.
    void cut() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A loopback listener that nothing answers at: it never accepts, and one connection of its own
// fills its queue of connections, so the handshake of every further connect is dropped.
class UnansweredListener {
public:
    UnansweredListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof address_;
        ok_ = listener_ >= 0 && ::bind(listener_, address(), sizeof address_) == 0 && ::listen(listener_, 0) == 0 &&
              ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address_), &len) == 0;
        queued_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ok_ = ok_ && queued_ >= 0 && ::connect(queued_, address(), sizeof address_) == 0;
    }
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;
    ~UnansweredListener() {
        if (queued_ >= 0) ::close(queued_);
        if (listener_ >= 0) ::close(listener_);
    }
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&address_); }
    [[nodiscard]] unsigned address_length() const { return sizeof address_; }
    [[nodiscard]] uint16_t port() const { return ntohs(address_.sin_port); }

private:
    int listener_ = -1, queued_ = -1;
    sockaddr_in address_{};
    bool ok_ = false;
};

class FakeLogonServer {
public:
    // Called for the n-th accepted connection (0-based); returning false stops the server. The
    // connection closes when the script returns, unless the script moved it into `kept`.
    using Script = std::function<bool(std::unique_ptr<Peer>& peer, int index)>;

    explicit FakeLogonServer(Script script, bool ipv6 = false,
                             std::chrono::milliseconds lifetime = std::chrono::seconds(20))
        : script_(std::move(script)) {
        listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (ipv6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        }
        ok_ = ok_ && ::listen(listener_, 16) == 0;
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &len);
        port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        const auto deadline = std::chrono::steady_clock::now() + lifetime;
        if (ok_) thread_ = std::thread([this, deadline] { serve(deadline); });
    }
    FakeLogonServer(const FakeLogonServer&) = delete;
    FakeLogonServer& operator=(const FakeLogonServer&) = delete;
    ~FakeLogonServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] uint16_t port() const { return port_; }
    [[nodiscard]] int accepted() const { return accepted_; }
    // Waits (bounded) until the script has finished with every connection.
    void join() {
        if (thread_.joinable()) thread_.join();
    }

    // Connections a script keeps open past its return (read only after join()).
    std::vector<std::unique_ptr<Peer>> kept;

private:
    void serve(std::chrono::steady_clock::time_point deadline) {
        for (int index = 0; !stop_; ++index) {
            int fd = -1;
            while (!stop_ && fd < 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return;
                pollfd p{listener_, POLLIN, 0};
                if (::poll(&p, 1, int(std::min<int64_t>(left.count(), 50))) > 0) fd = ::accept(listener_, nullptr, nullptr);
            }
            if (fd < 0) return;
            ++accepted_;
            auto peer = std::make_unique<Peer>(fd);
            const bool go_on = script_(peer, index);
            if (!go_on) return;
        }
    }

    Script script_;
    int listener_ = -1;
    uint16_t port_ = 0;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace quarnel_protocol::testing
