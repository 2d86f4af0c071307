// Costs of the engine core's hot paths: a message through a channel, a value through the SPSC
// ring (same thread and across two threads), and a log or trace call that is filtered out.
#include <benchmark/benchmark.h>

#include <thread>

#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/core/spsc_ring.hpp"
#include "engine/core/switches.hpp"
#include "engine/core/trace.hpp"

namespace {

// A single thread holds both ends and takes each value back right after sending it, so the queue
// never holds more than one value and no thread waits on another.
void BM_ChannelSendRecv(benchmark::State& state) {
    auto [tx, rx] = engine::unbounded<int>();
    int i = 0;
    for (auto _ : state) {
        (void)tx.send(i++);
        benchmark::DoNotOptimize(rx.try_recv());
    }
}
BENCHMARK(BM_ChannelSendRecv);

void BM_ChannelTwoThreads(benchmark::State& state) {
    constexpr int batch = 10000;
    for (auto _ : state) {
        auto [tx, rx] = engine::bounded<int>(1024);
        // The sender moves into the thread's callable because the loop below has no count of its
        // own: it ends only when `recv` returns an empty result.
        std::jthread producer([tx = std::move(tx)]() mutable {
            for (int i = 0; i < batch; ++i) (void)tx.send(i);
        });
        int got = 0;
        while (rx.recv()) ++got;
        benchmark::DoNotOptimize(got);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
// Real time is used because the work is split over two threads, and the main thread's CPU time
// would leave out the producer's share.
BENCHMARK(BM_ChannelTwoThreads)->UseRealTime();

void BM_SpscPushPop(benchmark::State& state) {
    auto [tx, rx] = engine::spsc_ring<float>(1024);
    for (auto _ : state) {
        tx.push(1.0f);
        benchmark::DoNotOptimize(rx.pop());
    }
}
BENCHMARK(BM_SpscPushPop);

void BM_SpscTwoThreads(benchmark::State& state) {
    constexpr int batch = 100000;
    for (auto _ : state) {
        auto [tx, rx] = engine::spsc_ring<float>(4096);
        std::jthread producer([tx = std::move(tx)]() mutable {
            // `i` advances only after a successful push, so a full ring makes the producer retry
            // the same value instead of losing it.
            for (int i = 0; i < batch;)
                if (tx.push(static_cast<float>(i))) ++i;
        });
        int got = 0;
        // An empty `pop` only means that nothing is ready yet, so the consumer stops on the count
        // of values received.
        while (got < batch)
            if (rx.pop()) ++got;
        benchmark::DoNotOptimize(got);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SpscTwoThreads)->UseRealTime();

void BM_LogFilteredOut(benchmark::State& state) {
    engine::log::set_level(engine::log::Level::Info);
    for (auto _ : state) engine::log::debug("terrain: tile {} {}", 31, 48);
}
BENCHMARK(BM_LogFilteredOut);

constexpr engine::TraceChannel g_trace{engine::switches::bench_never_set_trace};

void BM_TraceChannelOff(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_trace.on());
}
BENCHMARK(BM_TraceChannelOff);

}  // namespace
BENCHMARK_MAIN();
