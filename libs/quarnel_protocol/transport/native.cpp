/*
 * Wraps blocking TCP sockets in owning handles and turns failed system calls into error values. A
 * connection is dialled without blocking under an optional deadline, set back to blocking, and can
 * then be split into a reading and a writing handle onto the same socket. A stop signal keeps the
 * numbers of watched sockets under a mutex and shuts them down from another thread, which wakes
 * calls blocked on them. It does not own those numbers, so a watch has to end before its socket
 * closes.
 */
#include "quarnel_protocol/transport/native.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quarnel_protocol::transport::native {

Socket& Socket::operator=(Socket&& o) noexcept {
    if (this != &o) {
        // The handle held so far is closed first, or it would leak when overwritten.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

IoResult<size_t> socket_read(const Socket& s, std::span<uint8_t> out) {
    for (;;) {
        const ssize_t n = ::recv(s.fd(), out.data(), out.size(), 0);
        // Zero is passed on as a success: it is how the end of the stream reaches the caller.
        if (n >= 0) return size_t(n);
        if (errno == EINTR) continue;
        // SO_RCVTIMEO expiring shows as EAGAIN on a blocking socket.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::unexpected(IoError::timed_out());
        return std::unexpected(IoError::os(errno));
    }
}

IoResult<size_t> socket_write(const Socket& s, std::span<const uint8_t> bytes) {
    for (;;) {
        // MSG_NOSIGNAL: a peer that went away is an error value, not a SIGPIPE.
        const ssize_t n = ::send(s.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n >= 0) return size_t(n);
        if (errno == EINTR) continue;
        return std::unexpected(IoError::os(errno));
    }
}

IoResult<void> socket_set_read_timeout(const Socket& s, std::optional<std::chrono::milliseconds> timeout) {
    // Left all zero when no time-out is given, which the socket takes as waiting without limit.
    timeval tv{};
    if (timeout) {
        // A zero time-out would mean "no limit" to the socket; keep the smallest real one instead.
        const auto ms = std::max<std::chrono::milliseconds::rep>(timeout->count(), 1);
        // 1500 ms becomes 1 s and 500,000 µs; the microsecond part has to stay below one million.
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    if (::setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        return std::unexpected(IoError::os(errno));
    return {};
}

void socket_shutdown(const Socket& s) {
    // ENOTCONN (the peer already closed) is the state we want anyway.
    if (s.valid()) ::shutdown(s.fd(), SHUT_RDWR);
}

IoResult<Conn> Conn::connect(const sockaddr* address, unsigned address_length, StopSignal* stop,
                             std::optional<std::chrono::milliseconds> timeout) {
    Socket s(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!s.valid()) return std::unexpected(IoError::os(errno));
    // Declared after the socket, so that it ends before the socket closes. Shutting a connecting
    // socket down aborts its connect; a stop that lands between this watch and the connect itself
    // is seen when the wait ends.
    bool stopped = false;
    const StopSignal::Watch watch = StopSignal::watch_fd(stop, s.fd(), &stopped);
    if (stopped) return std::unexpected(IoError::os(ECONNABORTED));
    // The connect runs without blocking, so that the wait for it can end at the deadline; the
    // socket blocks again once it is connected.
    const int flags = ::fcntl(s.fd(), F_GETFL);
    // The original flags are kept, so that the last step can restore them exactly.
    if (flags < 0 || ::fcntl(s.fd(), F_SETFL, flags | O_NONBLOCK) != 0) return std::unexpected(IoError::os(errno));
    if (::connect(s.fd(), address, socklen_t(address_length)) != 0) {
        // An interrupted connect goes on in the background just like one in progress, so both are
        // waited for rather than dialled again.
        if (errno != EINPROGRESS && errno != EINTR) return std::unexpected(IoError::os(errno));
        using Clock = std::chrono::steady_clock;
        const std::optional<Clock::time_point> deadline =
            timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
        pollfd p{s.fd(), POLLOUT, 0};
        for (;;) {
            int wait_ms = -1;
            if (deadline) {
                // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on zero waits. A
                // deadline already passed is clamped to 0, since a negative value would make poll
                // wait for ever.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                wait_ms = int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
            }
            const int r = ::poll(&p, 1, wait_ms);
            if (r > 0) break;
            if (r == 0) return std::unexpected(IoError::os(ETIMEDOUT));
            if (errno != EINTR) return std::unexpected(IoError::os(errno));
        }
        // Poll also wakes for a connect that failed, so the socket's pending error decides whether
        // it succeeded.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return std::unexpected(IoError::os(errno));
        if (err != 0) return std::unexpected(IoError::os(err));
    }
    // Catches a stop that came during the connect, even if the connect itself succeeded.
    if (stop && stop->stopped()) return std::unexpected(IoError::os(ECONNABORTED));
    if (::fcntl(s.fd(), F_SETFL, flags) != 0) return std::unexpected(IoError::os(errno));
    return Conn(std::move(s));
}

IoResult<void> Conn::set_nodelay(bool on) {
    const int flag = on ? 1 : 0;
    if (::setsockopt(socket_.fd(), IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag) != 0)
        return std::unexpected(IoError::os(errno));
    return {};
}

StopSignal::Watch& StopSignal::Watch::operator=(Watch&& o) noexcept {
    if (this != &o) {
        // Ends the watch held so far before taking over the other, or its number would stay in the
        // list.
        release();
        signal_ = std::exchange(o.signal_, nullptr);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

void StopSignal::Watch::release() {
    if (!signal_) return;
    // Taking the lock waits out a stop in progress, so once this returns the signal no longer
    // touches the socket and it may be closed.
    std::lock_guard lock(signal_->mutex_);
    auto& fds = signal_->watched_;
    if (const auto at = std::find(fds.begin(), fds.end(), fd_); at != fds.end()) fds.erase(at);
    signal_ = nullptr;
    fd_ = -1;
}

StopSignal::Watch StopSignal::watch(StopSignal* signal, const Conn& conn) { return watch_fd(signal, conn.socket_.fd()); }

StopSignal::Watch StopSignal::watch_fd(StopSignal* signal, int fd, bool* was_stopped) {
    if (!signal || fd < 0) return {};
    // Adding the number and reading the flag under one lock leaves no gap: a concurrent stop
    // either finds the socket in the list or has set the flag seen here.
    std::lock_guard lock(signal->mutex_);
    signal->watched_.push_back(fd);
    if (signal->stopped_) ::shutdown(fd, SHUT_RDWR);
    if (was_stopped) *was_stopped = signal->stopped_;
    return Watch(signal, fd);
}

void StopSignal::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (const int fd : watched_) ::shutdown(fd, SHUT_RDWR);
}

bool StopSignal::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

IoResult<std::pair<ConnReader, ConnWriter>> Conn::split() && {
    Socket duplicate(::fcntl(socket_.fd(), F_DUPFD_CLOEXEC, 0));
    if (!duplicate.valid()) {
        // Saved first, because closing the socket on the next line may change errno.
        const int err = errno;
        socket_ = Socket();
        return std::unexpected(IoError::os(err));
    }
    return std::pair<ConnReader, ConnWriter>{ConnReader(std::move(duplicate)), ConnWriter(std::move(socket_))};
}

}  // namespace quarnel_protocol::transport::native
