/*
 * Reads the POSIX CPU-time clocks as seconds, with no value when the read fails.
 */
#include "quarnel_app/perf/clock.hpp"

#include <ctime>

namespace quarnel_app::perf::clock {

namespace {
std::optional<double> cpu_secs(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return std::nullopt;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
}  // namespace

std::optional<double> process_cpu_secs() { return cpu_secs(CLOCK_PROCESS_CPUTIME_ID); }
// The clock belongs to the calling thread, so this must be called from the main thread.
std::optional<double> main_thread_cpu_secs() { return cpu_secs(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace quarnel_app::perf::clock
