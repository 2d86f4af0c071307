/*
 * Runs queued jobs on a fixed set of worker threads and divides a machine's cores among three such
 * pools. A job enters through enqueue, waits in a queue guarded by one mutex, and runs when a
 * worker claims it, unless its task was cancelled first. Shutdown sets a flag under that mutex;
 * from then on new jobs are cancelled while the workers empty the queue and exit.
 */
#include "engine/core/task_pool.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <thread>
#include <vector>

#include <pthread.h>

#include "engine/core/switches.hpp"

namespace engine {

// Kept on the heap because the workers hold its address, so a TaskPool can be moved while they
// run.
struct TaskPool::Impl {
    struct Job {
        std::shared_ptr<detail::TaskStateBase> state;
        std::move_only_function<void()> run;
    };

    TaskPoolConfig config;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Job> queue;
    bool stopping = false;
    std::vector<std::jthread> workers;

    void worker(std::size_t index) {
        // Linux refuses thread names longer than 15 bytes: compute-pool-10 just fits, and
        // compute-pool-100 is cut to the same text.
        const std::string thread_name = (config.name + "-" + std::to_string(index)).substr(0, 15);
        pthread_setname_np(pthread_self(), thread_name.c_str());
        if (config.on_thread_spawn) config.on_thread_spawn();
        for (;;) {
            // Declared inside the loop so that the job and its captures are destroyed before the
            // next wait, with the mutex free.
            Job job;
            {
                std::unique_lock lock(mutex);
                cv.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty()) break;  // stopping, and every queued job has been taken
                job = std::move(queue.front());
                queue.pop_front();
            }
            // A job whose task was dropped before it started is skipped.
            if (job.state->try_start()) job.run();
        }
        if (config.on_thread_destroy) config.on_thread_destroy();
    }
};

TaskPool::TaskPool(TaskPoolConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
    const std::size_t n = std::max<std::size_t>(impl_->config.threads, 1);
    impl_->workers.reserve(n);
    for (std::size_t i = 0; i < n; ++i) impl_->workers.emplace_back([impl = impl_.get(), i] { impl->worker(i); });
}

TaskPool::TaskPool(TaskPool&&) noexcept = default;

TaskPool& TaskPool::operator=(TaskPool&& o) noexcept {
    if (this != &o) {
        TaskPool old(std::move(*this));  // the old pool drains and joins here
        impl_ = std::move(o.impl_);
    }
    return *this;
}

TaskPool::~TaskPool() {
    if (!impl_) return;
    {
        // Without the lock, a worker that had just found the queue empty could miss the wake-up
        // and sleep forever.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->cv.notify_all();
    impl_->workers.clear();  // joins after the queue has been drained
}

void TaskPool::enqueue(std::shared_ptr<detail::TaskStateBase> state, std::move_only_function<void()> job) {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->stopping) {
            impl_->queue.push_back({std::move(state), std::move(job)});
            impl_->cv.notify_one();
            return;
        }
    }
    // The state was moved only on the path that returned, so it is still valid here; cancelling
    // wakes a thread waiting on the task.
    state->cancel();  // a pool that is shutting down takes no new work
}

std::size_t TaskPool::threads() const noexcept { return impl_ ? impl_->workers.size() : 0; }

const std::string& TaskPool::name() const noexcept {
    static const std::string none;
    return impl_ ? impl_->config.name : none;
}

std::size_t TaskPoolSizing::threads(std::size_t remaining, std::size_t total) const noexcept {
    const double share = static_cast<double>(total) * std::max(percent, 0.0);
    // Converting an out-of-range double to an integer is undefined, so huge shares are capped
    // first.
    std::size_t desired = share >= static_cast<double>(std::numeric_limits<std::size_t>::max())
                              ? std::numeric_limits<std::size_t>::max()
                              : static_cast<std::size_t>(share);
    desired = std::min(desired, remaining);
    // The minimum wins over both a smaller maximum and an empty remainder.
    return std::clamp(desired, min_threads, std::max(min_threads, max_threads));
}

TaskPoolOptions TaskPoolOptions::tuned() {
    TaskPoolOptions o;
    o.io = {2, 8, 0.5, {}};
    o.async_compute = {1, 4, 0.25, {}};
    o.compute = {1, std::numeric_limits<std::size_t>::max(), 1.0, {}};
    if (engine::switches::threads.equals("1")) o.compute.max_threads = 1;
    return o;
}

// With the tuned sizing, 8 cores give 4, 2 and 2. One core gives 2, 1 and 1, since the minimums
// apply even with nothing left; the min() in each subtraction keeps it from wrapping.
TaskPoolOptions::Plan TaskPoolOptions::plan(std::size_t cores) const noexcept {
    const std::size_t total = std::clamp(cores, min_total_threads, std::max(min_total_threads, max_total_threads));
    std::size_t remaining = total;
    Plan p{};
    p.io = io.threads(remaining, total);
    remaining -= std::min(remaining, p.io);
    p.async_compute = async_compute.threads(remaining, total);
    remaining -= std::min(remaining, p.async_compute);
    p.compute = compute.threads(remaining, total);
    return p;
}

std::size_t logical_cores() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

namespace {
TaskPool make_pool(const char* name, std::size_t threads, const TaskPoolSizing& sizing) {
    return TaskPool(TaskPoolConfig{name, threads, sizing.on_thread_spawn, {}});
}
}  // namespace

TaskPools::TaskPools(const TaskPoolOptions& options, std::size_t cores)
    : io(make_pool("io-pool", options.plan(cores).io, options.io)),
      async_compute(make_pool("async-pool", options.plan(cores).async_compute, options.async_compute)),
      compute(make_pool("compute-pool", options.plan(cores).compute, options.compute)) {}

}  // namespace engine
