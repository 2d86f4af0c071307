// Multi-producer, multi-consumer channels, bounded or unbounded, and Select over several receivers.
//
//   auto [tx, rx] = engine::unbounded<SessionEvent>();
//   tx.send(ev);                               // never blocks; fails only once no receiver is left
//   while (auto ev = rx.try_recv()) handle(*ev);
//
// Senders and receivers are handles: copies share the channel. The channel disconnects when the
// last sender or the last receiver goes away, or when close() is called on any handle:
//   - after the senders are gone (or close()), receivers still get every queued message and then
//     Disconnected;
//   - after the receivers are gone, sends fail and hand the value back; queued messages are
//     destroyed at once;
//   - after close(), sends fail too.
// A bounded channel of capacity n holds at most n messages; send() waits for room, try_send()
// answers Full. A capacity of 0 is taken as 1 (there is no rendezvous mode).
// Messages from one sender arrive in the order it sent them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

enum class TryRecvError { Empty, Disconnected };
enum class RecvTimeoutError { Timeout, Disconnected };
struct RecvError {};  // the channel is empty and disconnected

template <class T>
struct SendError {  // disconnected; the value comes back
    T value;
};
template <class T>
struct TrySendError {
    enum class Kind { Full, Disconnected } kind;
    T value;
};
template <class T>
struct SendTimeoutError {
    enum class Kind { Timeout, Disconnected } kind;
    T value;
};

class Select;
template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity);

namespace detail {

// Wakes one Select that waits on several channels.
struct SelectWaiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
    void wake() {
        {
            std::lock_guard lock(mutex);
            woken = true;
        }
        cv.notify_one();
    }
};

// The part of a channel that does not depend on the message type.
class ChannelCore {
public:
    explicit ChannelCore(std::size_t capacity) : capacity_(capacity) {}
    virtual ~ChannelCore() = default;

    // Ready to receive: a message is queued or the channel is disconnected for receivers.
    bool recv_ready() {
        std::lock_guard lock(mutex_);
        return len_ > 0 || recv_disconnected();
    }
    void add_waiter(const std::shared_ptr<SelectWaiter>& w) {
        std::lock_guard lock(mutex_);
        waiters_.push_back(w);
    }
    void remove_waiter(const SelectWaiter* w) {
        std::lock_guard lock(mutex_);
        std::erase_if(waiters_, [w](const auto& p) { return p.get() == w; });
    }

protected:
    bool recv_disconnected() const { return closed_ || senders_ == 0; }
    bool send_disconnected() const { return closed_ || receivers_ == 0; }
    bool full() const { return capacity_ != 0 && len_ >= capacity_; }
    void wake_waiters() {
        for (auto& w : waiters_) w->wake();
    }

    std::mutex mutex_;
    std::condition_variable not_empty_;
    std::condition_variable not_full_;
    std::size_t capacity_;  // 0: unbounded
    std::size_t len_ = 0;
    std::size_t senders_ = 1;
    std::size_t receivers_ = 1;
    bool closed_ = false;
    std::vector<std::shared_ptr<SelectWaiter>> waiters_;
};

template <class T>
class Channel final : public ChannelCore {
public:
    using ChannelCore::ChannelCore;
    using Clock = std::chrono::steady_clock;

    // Waits for room until `deadline` (nullopt: forever; Clock::time_point::min(): not at all).
    // Returns 0 sent, 1 full/timeout, 2 disconnected; the value is moved only when sent.
    int send(T& value, std::optional<Clock::time_point> deadline) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (send_disconnected()) return 2;
            if (!full()) break;
            if (deadline && *deadline == Clock::time_point::min()) return 1;
            ++senders_waiting_;
            const bool timed_out =
                deadline ? not_full_.wait_until(lock, *deadline) == std::cv_status::timeout
                         : (not_full_.wait(lock), false);
            --senders_waiting_;
            if (timed_out && full() && !send_disconnected()) return 1;
        }
        queue_.push_back(std::move(value));
        ++len_;
        if (receivers_waiting_) not_empty_.notify_one();  // skip the wake-up call when nobody sleeps
        wake_waiters();
        return 0;
    }

    // As send(): 0 got a value, 1 empty/timeout, 2 disconnected.
    int recv(std::optional<T>& out, std::optional<Clock::time_point> deadline) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (len_ > 0) break;
            if (recv_disconnected()) return 2;
            if (deadline && *deadline == Clock::time_point::min()) return 1;
            ++receivers_waiting_;
            const bool timed_out =
                deadline ? not_empty_.wait_until(lock, *deadline) == std::cv_status::timeout
                         : (not_empty_.wait(lock), false);
            --receivers_waiting_;
            if (timed_out && len_ == 0 && !recv_disconnected()) return 1;
        }
        out.emplace(std::move(queue_.front()));
        queue_.pop_front();
        --len_;
        if (senders_waiting_) not_full_.notify_one();
        return 0;
    }

    void add_sender() {
        std::lock_guard lock(mutex_);
        ++senders_;
    }
    void add_receiver() {
        std::lock_guard lock(mutex_);
        ++receivers_;
    }
    void drop_sender() {
        std::lock_guard lock(mutex_);
        if (--senders_ == 0) disconnect_locked();
    }
    void drop_receiver() {
        std::deque<T> discarded;  // destroyed after the lock is released
        {
            std::lock_guard lock(mutex_);
            if (--receivers_ == 0) {
                discarded.swap(queue_);
                len_ = 0;
                disconnect_locked();
            }
        }
    }
    void close() {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            closed_ = true;
            disconnect_locked();
        }
    }
    std::size_t len() {
        std::lock_guard lock(mutex_);
        return len_;
    }
    std::size_t capacity() const { return capacity_; }
    bool is_disconnected_for_send() {
        std::lock_guard lock(mutex_);
        return send_disconnected();
    }

private:
    void disconnect_locked() {
        not_empty_.notify_all();
        not_full_.notify_all();
        wake_waiters();
    }

    std::deque<T> queue_;
    std::size_t senders_waiting_ = 0;
    std::size_t receivers_waiting_ = 0;
};

inline constexpr auto NO_WAIT = std::chrono::steady_clock::time_point::min();

}  // namespace detail

template <class T>
class Sender {
public:
    Sender(const Sender& o) : ch_(o.ch_) {
        if (ch_) ch_->add_sender();
    }
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender o) noexcept {
        std::swap(ch_, o.ch_);
        return *this;
    }
    ~Sender() {
        if (ch_) ch_->drop_sender();
    }

    // Waits while a bounded channel is full.
    std::expected<void, SendError<T>> send(T value) {
        switch (ch_->send(value, std::nullopt)) {
            case 0: return {};
            default: return std::unexpected(SendError<T>{std::move(value)});
        }
    }
    std::expected<void, TrySendError<T>> try_send(T value) {
        using K = typename TrySendError<T>::Kind;
        switch (ch_->send(value, detail::NO_WAIT)) {
            case 0: return {};
            case 1: return std::unexpected(TrySendError<T>{K::Full, std::move(value)});
            default: return std::unexpected(TrySendError<T>{K::Disconnected, std::move(value)});
        }
    }
    template <class Rep, class Period>
    std::expected<void, SendTimeoutError<T>> send_timeout(T value, std::chrono::duration<Rep, Period> timeout) {
        using K = typename SendTimeoutError<T>::Kind;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        switch (ch_->send(value, deadline)) {
            case 0: return {};
            case 1: return std::unexpected(SendTimeoutError<T>{K::Timeout, std::move(value)});
            default: return std::unexpected(SendTimeoutError<T>{K::Disconnected, std::move(value)});
        }
    }

    void close() { ch_->close(); }
    [[nodiscard]] bool is_disconnected() const { return ch_->is_disconnected_for_send(); }
    [[nodiscard]] std::size_t len() const { return ch_->len(); }
    [[nodiscard]] bool is_empty() const { return len() == 0; }
    // 0 for an unbounded channel.
    [[nodiscard]] std::size_t capacity() const { return ch_->capacity(); }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);
    explicit Sender(std::shared_ptr<detail::Channel<T>> ch) : ch_(std::move(ch)) {}
    std::shared_ptr<detail::Channel<T>> ch_;
};

template <class T>
class Receiver {
public:
    Receiver(const Receiver& o) : ch_(o.ch_) {
        if (ch_) ch_->add_receiver();
    }
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver o) noexcept {
        std::swap(ch_, o.ch_);
        return *this;
    }
    ~Receiver() {
        if (ch_) ch_->drop_receiver();
    }

    // Waits for a message; fails once the channel is empty and disconnected.
    std::expected<T, RecvError> recv() {
        std::optional<T> out;
        if (ch_->recv(out, std::nullopt) == 0) return std::move(*out);
        return std::unexpected(RecvError{});
    }
    std::expected<T, TryRecvError> try_recv() {
        std::optional<T> out;
        switch (ch_->recv(out, detail::NO_WAIT)) {
            case 0: return std::move(*out);
            case 1: return std::unexpected(TryRecvError::Empty);
            default: return std::unexpected(TryRecvError::Disconnected);
        }
    }
    template <class Rep, class Period>
    std::expected<T, RecvTimeoutError> recv_timeout(std::chrono::duration<Rep, Period> timeout) {
        return recv_deadline(std::chrono::steady_clock::now() + timeout);
    }
    std::expected<T, RecvTimeoutError> recv_deadline(std::chrono::steady_clock::time_point deadline) {
        std::optional<T> out;
        switch (ch_->recv(out, deadline)) {
            case 0: return std::move(*out);
            case 1: return std::unexpected(RecvTimeoutError::Timeout);
            default: return std::unexpected(RecvTimeoutError::Disconnected);
        }
    }

    void close() { ch_->close(); }
    [[nodiscard]] std::size_t len() const { return ch_->len(); }
    [[nodiscard]] bool is_empty() const { return len() == 0; }
    [[nodiscard]] std::size_t capacity() const { return ch_->capacity(); }

private:
    friend class Select;
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);
    explicit Receiver(std::shared_ptr<detail::Channel<T>> ch) : ch_(std::move(ch)) {}
    std::shared_ptr<detail::Channel<T>> ch_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto ch = std::make_shared<detail::Channel<T>>(capacity);
    return {Sender<T>(ch), Receiver<T>(ch)};
}

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded() {
    return make_channel<T>(0);
}
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded(std::size_t capacity) {
    return make_channel<T>(capacity == 0 ? 1 : capacity);
}

// Waits on several receivers (of any message types) until one is ready: it holds a message or is
// disconnected. The caller then takes the message with try_recv() on that receiver; with several
// consumers on one channel another may have taken it first (try_recv answers Empty), so callers
// loop. Receivers that are ready together are served in turn, starting after the last one chosen,
// so a busy channel cannot starve the others.
class Select {
public:
    using Clock = std::chrono::steady_clock;

    // Adds a receiver; returns its index. The Select keeps the channel itself alive, not the receiver.
    template <class T>
    std::size_t recv(const Receiver<T>& rx) {
        cores_.push_back(rx.ch_);
        return cores_.size() - 1;
    }
    [[nodiscard]] std::size_t size() const { return cores_.size(); }

    // Waits until a receiver is ready; nullopt only when no receiver was added.
    std::optional<std::size_t> ready();
    std::optional<std::size_t> try_ready();
    template <class Rep, class Period>
    std::optional<std::size_t> ready_timeout(std::chrono::duration<Rep, Period> timeout) {
        return ready_deadline(Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout));
    }
    std::optional<std::size_t> ready_deadline(Clock::time_point deadline);

private:
    std::optional<std::size_t> wait(std::optional<Clock::time_point> deadline);

    std::vector<std::shared_ptr<detail::ChannelCore>> cores_;
    std::size_t next_ = 0;
};

}  // namespace engine
