/*
 * Checks how a number of cores is split among three thread pools, and how a Task handle governs
 * its job through waiting, polling, dropping and detaching. The plan tests only compute and spawn
 * no jobs. The Task tests steer timing with promises and mostly a single worker, so that a job is
 * known to be held, running or finished when its handle is used.
 */
#include "engine/core/task_pool.hpp"

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>

#include <pthread.h>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"

namespace {

using Plan = engine::TaskPoolOptions::Plan;

TEST(TaskPoolOptions, TunedLayoutAndQuarnelThreads) {
    struct Case {
        // Absent and empty are separate rows, though both expect the default plan; only the exact
        // text "1" changes it.
        std::optional<std::string_view> quarnel_threads;
        std::size_t cores;
        // Without the limit, the rows from 4 cores up add to the core count, as 7 + 3 + 5 = 15.
        // With 1 core the minimums 2, 1 and 1 exceed it.
        Plan plan;
    };
    const Case cases[] = {
        {std::nullopt, 1, {2, 1, 1}},  // the minimums hold even beyond the cores there are
        {std::nullopt, 2, {2, 1, 1}},
        {std::nullopt, 4, {2, 1, 1}},
        {std::nullopt, 8, {4, 2, 2}},
        {std::nullopt, 15, {7, 3, 5}},
        {std::nullopt, 32, {8, 4, 20}},  // I/O and async compute stop at their maximums
        {"1", 32, {8, 4, 1}},            // only the compute pool is limited
        {"1", 1, {2, 1, 1}},
        {"2", 32, {8, 4, 20}},
        {"01", 32, {8, 4, 20}},
        {"", 32, {8, 4, 20}},
    };
    for (const auto& c : cases) {
        // Lives to the end of the round, so the plan is made under the fake environment. The empty
        // list matters too: it hides a QUARNEL_THREADS set for the test run itself.
        std::optional<engine::env::ScopedEnv> env;
        if (c.quarnel_threads)
            env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{
                {"QUARNEL_THREADS", *c.quarnel_threads}});
        else
            env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        const auto plan = engine::TaskPoolOptions::tuned().plan(c.cores);
        EXPECT_EQ(plan, c.plan) << "cores " << c.cores << " QUARNEL_THREADS " << c.quarnel_threads.value_or("<absent>")
                                << " got " << plan.io << "/" << plan.async_compute << "/" << plan.compute;
    }
}

TEST(TaskPoolOptions, EngineDefaultsAndTotalLimits) {
    engine::TaskPoolOptions o;
    EXPECT_EQ(o.plan(16), (Plan{4, 4, 8}));
    EXPECT_EQ(o.plan(2), (Plan{1, 1, 1}));  // 0.25 of 2 rounds down to 0, raised to the minimum 1
    // The limit takes the place of the 64 cores: a quarter of 4 gives 1 thread to each of the
    // first two pools, and the third gets the remaining 2.
    o.max_total_threads = 4;
    EXPECT_EQ(o.plan(64), (Plan{1, 1, 2}));
}

TEST(TaskPools, ThreadsFollowThePlanAndCarryTheirNames) {
    engine::TaskPools pools(engine::TaskPoolOptions{}, 8);
    EXPECT_EQ(pools.io.threads(), 2u);
    EXPECT_EQ(pools.async_compute.threads(), 2u);
    EXPECT_EQ(pools.compute.threads(), 4u);
    auto name = pools.io.spawn([] {
        // Linux limits a thread name to 15 characters and a nul, so 16 bytes hold it.
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        return std::string(buf);
    });
    auto got = name.wait();
    ASSERT_TRUE(got);
    // Either of the two I/O workers may pick up the job.
    EXPECT_TRUE(*got == "io-pool-0" || *got == "io-pool-1") << *got;
}

TEST(Task, PollOnceNeverBlocksAndGivesTheResultOnce) {
    engine::TaskPool pool({"t", 1, {}, {}});
    std::promise<void> gate;
    auto task = pool.spawn([opened = gate.get_future().share()] {
        opened.wait();
        return 42;
    });
    // The gate is still shut, so no result can exist yet, whether or not the worker has begun the
    // job.
    EXPECT_EQ(task.poll_once(), std::nullopt);  // the job waits for the gate
    EXPECT_FALSE(task.finished());
    gate.set_value();
    EXPECT_EQ(task.wait(), 42);
    EXPECT_TRUE(task.finished());
    EXPECT_EQ(task.poll_once(), std::nullopt);  // taken already
    EXPECT_TRUE(task.finished());

    auto done = pool.spawn([] { return std::string("x"); });
    while (!done.finished()) std::this_thread::yield();
    EXPECT_EQ(done.poll_once(), "x");
}

TEST(Task, DroppedBeforeStartNeverRunsDetachedRunsToItsEnd) {
    // Declared outside the pool's scope because the jobs hold references to them and may run as
    // late as the pool's destructor.
    std::atomic<bool> dropped_ran{false}, detached_ran{false};
    {
        engine::TaskPool pool({"t", 1, {}, {}});
        std::promise<void> gate;
        // Occupies the only worker, so the next job cannot start before its handle is dropped.
        auto blocker = pool.spawn([opened = gate.get_future().share()] { opened.wait(); });
        {
            auto dropped = pool.spawn([&] { dropped_ran = true; });
        }  // dropped while it waits in the queue behind the blocker
        pool.spawn([&] { detached_ran = true; }).detach();
        // Must come after the drop; with the gate open earlier, the job could start first and set
        // dropped_ran.
        gate.set_value();
        blocker.detach();
    }  // the pool runs what is still queued, then joins
    EXPECT_FALSE(dropped_ran);
    EXPECT_TRUE(detached_ran);
}

TEST(Task, DroppingARunningTaskAsksItToStop) {
    engine::TaskPool pool({"t", 1, {}, {}});
    std::promise<void> started;
    std::atomic<bool> saw_stop{false};
    {
        auto task = pool.spawn([&](std::stop_token st) {
            // Tells the test that the job is running. A drop before that point could remove it
            // from the queue, and saw_stop would stay false.
            started.set_value();
            while (!st.stop_requested()) std::this_thread::yield();
            saw_stop = true;
        });
        started.get_future().wait();
    }
    // With one worker this job can run only after the first has returned, so its result also shows
    // that the stop request was noticed.
    auto after = pool.spawn([] { return 1; });  // the single worker is free again
    EXPECT_EQ(after.wait(), 1);
    EXPECT_TRUE(saw_stop);
}

TEST(Task, ErrorsAndVoidResults) {
    engine::TaskPool pool({"t", 2, {}, {}});
    auto bad = pool.spawn([]() -> int { throw std::runtime_error("no collider"); });
    // The exception thrown on the worker is thrown again in the thread that waits.
    EXPECT_THROW(bad.wait(), std::runtime_error);
    EXPECT_EQ(bad.poll_once(), std::nullopt);  // the error is reported once
    int side = 0;
    auto v = pool.spawn([&] { side = 5; });
    // side is a plain int, so it may be read only after wait has returned. A void job still yields
    // a value, which tells finished from nothing to report.
    EXPECT_TRUE(v.wait().has_value());
    EXPECT_EQ(side, 5);
    // A Task made without a job has nothing to wait for: both calls return empty instead of
    // blocking.
    engine::Task<int> empty;
    EXPECT_FALSE(empty.valid());
    EXPECT_EQ(empty.poll_once(), std::nullopt);
    EXPECT_EQ(empty.wait(), std::nullopt);
}

TEST(TaskPool, ThreadHooksRunOnEveryWorker) {
    std::atomic<int> spawned{0}, destroyed{0};
    {
        // The hooks run on the workers, possibly at once, hence the atomic counters. The counts
        // are compared only after the pool's scope has ended.
        engine::TaskPool pool({"hooks", 3, [&] { ++spawned; }, [&] { ++destroyed; }});
        EXPECT_EQ(pool.threads(), 3u);
        EXPECT_EQ(pool.name(), "hooks");
    }
    EXPECT_EQ(spawned, 3);
    EXPECT_EQ(destroyed, 3);
}

}  // namespace
