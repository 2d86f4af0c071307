/*
 * Reads CPU time through clock_gettime unless set_sources has put a function in its place. Each
 * replacement is held in an atomic and loaded once per reading, so the null check and the call use
 * the same pointer.
 */
#include "quarnel_app/tools/perf/clock.hpp"

#include <atomic>
#include <ctime>

namespace quarnel_app::perf::clock {

namespace {
std::optional<double> cpu_secs(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return std::nullopt;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::atomic<CpuSource> g_process{nullptr};
std::atomic<CpuSource> g_thread{nullptr};

}  // namespace

std::optional<double> process_cpu_secs() {
    if (CpuSource s = g_process.load()) return s();
    return cpu_secs(CLOCK_PROCESS_CPUTIME_ID);
}
// The system clock read here is that of whichever thread calls, so the figure is the main thread's
// only when called from there.
std::optional<double> main_thread_cpu_secs() {
    if (CpuSource s = g_thread.load()) return s();
    return cpu_secs(CLOCK_THREAD_CPUTIME_ID);
}

void set_sources(CpuSource process, CpuSource thread) {
    g_process.store(process);
    g_thread.store(thread);
}

}  // namespace quarnel_app::perf::clock
