// Task pools: worker threads that run jobs and hand back their results through Task handles.
// The engine keeps three (TaskPools): I/O (file reads, image writes, stream opens), asynchronous
// compute (collider builds, skin composites: work that may span frames) and compute (work that
// a frame waits for).
//
//   Task<Collider> t = pools.async_compute.spawn([mesh] { return build_collider(mesh); });
//   ...once per frame...
//   if (auto c = t.poll_once()) use(std::move(*c));   // never blocks
//
// A job may take a std::stop_token to notice that its task was cancelled. Dropping a Task cancels
// it: a job that has not started never runs; a running one is asked to stop (through its token)
// and its result is thrown away. detach() lets a job run to its end without a handle. When a pool
// is destroyed it runs the jobs still queued (except cancelled ones), so detached work such as a
// screenshot write is not lost at exit, and then joins its threads.
#pragma once

#include <atomic>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

class TaskPool;

namespace detail {

class TaskStateBase {
public:
    enum Status : int { Pending, Running, Done, Cancelled };

    bool try_start() noexcept {
        int expected = Pending;
        return status_.compare_exchange_strong(expected, Running, std::memory_order_acq_rel);
    }
    void cancel() noexcept {
        stop_.request_stop();
        int expected = Pending;
        if (status_.compare_exchange_strong(expected, Cancelled, std::memory_order_acq_rel)) notify();
    }
    void finish() noexcept {
        status_.store(Done, std::memory_order_release);
        notify();
    }
    [[nodiscard]] int status() const noexcept { return status_.load(std::memory_order_acquire); }
    void wait_settled() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] {
            const int s = status();
            return s == Done || s == Cancelled;
        });
    }
    std::stop_token token() const noexcept { return stop_.get_token(); }

    std::exception_ptr error;

private:
    void notify() noexcept {
        { std::lock_guard lock(mutex_); }
        cv_.notify_all();
    }

    std::atomic<int> status_{Pending};
    std::stop_source stop_;
    std::mutex mutex_;
    std::condition_variable cv_;
};

template <class V>
class TaskState : public TaskStateBase {
public:
    std::optional<V> value;
    bool taken = false;
};

template <class T>
using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

}  // namespace detail

template <class T>
class Task {
public:
    using Value = detail::TaskValue<T>;

    Task() = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            cancel();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    ~Task() { cancel(); }

    // The result the first time it is asked for after the job finished; otherwise nothing. Never
    // blocks. A job that threw rethrows here. Task<void> gives std::monostate.
    std::optional<Value> poll_once() {
        if (!state_ || state_->status() != detail::TaskStateBase::Done || state_->taken) return std::nullopt;
        return take();
    }
    // The job has finished (its result may already have been taken).
    [[nodiscard]] bool finished() const {
        return state_ && state_->status() == detail::TaskStateBase::Done;
    }
    // Blocks until the job has finished; nothing if the result was taken already or the job can
    // no longer run (its pool refused it).
    std::optional<Value> wait() {
        if (!state_) return std::nullopt;
        state_->wait_settled();
        return poll_once();
    }
    // Lets the job run to its end; the handle becomes empty.
    void detach() noexcept { state_.reset(); }
    // Stops the job as far as possible (see the file comment); the handle becomes empty.
    void cancel() noexcept {
        if (state_) state_->cancel();
        state_.reset();
    }
    [[nodiscard]] bool valid() const noexcept { return state_ != nullptr; }

private:
    friend class TaskPool;
    explicit Task(std::shared_ptr<detail::TaskState<Value>> s) : state_(std::move(s)) {}

    std::optional<Value> take() {
        state_->taken = true;
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(state_->value);
    }

    std::shared_ptr<detail::TaskState<Value>> state_;
};

struct TaskPoolConfig {
    std::string name = "task-pool";  // thread names are name + "-" + index (cut to 15 bytes)
    std::size_t threads = 1;         // 0 is taken as 1
    std::function<void()> on_thread_spawn;
    std::function<void()> on_thread_destroy;
};

class TaskPool {
public:
    explicit TaskPool(TaskPoolConfig config = {});
    TaskPool(TaskPool&&) noexcept;
    TaskPool& operator=(TaskPool&&) noexcept;
    ~TaskPool();

    template <class F>
        requires std::invocable<F> || std::invocable<F, std::stop_token>
    auto spawn(F&& f) {
        using R = std::conditional_t<std::invocable<F, std::stop_token>, std::invoke_result<F, std::stop_token>,
                                     std::invoke_result<F>>::type;
        using V = detail::TaskValue<R>;
        auto state = std::make_shared<detail::TaskState<V>>();
        auto job = [state, fn = std::forward<F>(f)]() mutable {
            try {
                if constexpr (std::invocable<F, std::stop_token>) {
                    if constexpr (std::is_void_v<R>) {
                        fn(state->token());
                        state->value.emplace();
                    } else {
                        state->value.emplace(fn(state->token()));
                    }
                } else if constexpr (std::is_void_v<R>) {
                    fn();
                    state->value.emplace();
                } else {
                    state->value.emplace(fn());
                }
            } catch (...) {
                state->error = std::current_exception();
            }
            state->finish();
        };
        enqueue(state, std::move(job));
        return Task<R>(std::move(state));
    }

    [[nodiscard]] std::size_t threads() const noexcept;
    [[nodiscard]] const std::string& name() const noexcept;

private:
    struct Impl;
    void enqueue(std::shared_ptr<detail::TaskStateBase> state, std::move_only_function<void()> job);
    std::unique_ptr<Impl> impl_;
};

// How many threads one pool gets: its share of all threads, at most what the earlier pools left,
// then clamped to [min_threads, max_threads] (which may exceed what is left on a small machine).
struct TaskPoolSizing {
    std::size_t min_threads = 1;
    std::size_t max_threads = std::numeric_limits<std::size_t>::max();
    double percent = 1.0;
    std::function<void()> on_thread_spawn;

    [[nodiscard]] std::size_t threads(std::size_t remaining, std::size_t total) const noexcept;
};

struct TaskPoolOptions {
    std::size_t min_total_threads = 1;
    std::size_t max_total_threads = std::numeric_limits<std::size_t>::max();
    TaskPoolSizing io{1, 4, 0.25, {}};
    TaskPoolSizing async_compute{1, 4, 0.25, {}};
    TaskPoolSizing compute{1, std::numeric_limits<std::size_t>::max(), 1.0, {}};

    // The program's tuned layout: I/O 2..8 threads for half the cores, async compute 1..4 for a
    // quarter, compute the rest; compute gets a single thread when QUARNEL_THREADS is exactly "1"
    // (read here, once per call).
    static TaskPoolOptions tuned();

    struct Plan {
        std::size_t io, async_compute, compute;
        bool operator==(const Plan&) const = default;
    };
    // Pools are sized in the order I/O, async compute, compute.
    [[nodiscard]] Plan plan(std::size_t logical_cores) const noexcept;
};

// The number of logical cores (at least 1).
[[nodiscard]] std::size_t logical_cores() noexcept;

struct TaskPools {
    explicit TaskPools(const TaskPoolOptions& options = {}, std::size_t cores = logical_cores());

    TaskPool io;
    TaskPool async_compute;
    TaskPool compute;
};

}  // namespace engine
