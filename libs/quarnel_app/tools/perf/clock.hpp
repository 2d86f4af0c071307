// The CPU clocks of the frame-time journal: seconds of CPU time (kernel and user) the process and the
// calling thread have used; none when the system cannot say.
#pragma once

#include <optional>

namespace quarnel_app::perf::clock {

std::optional<double> process_cpu_secs();
std::optional<double> main_thread_cpu_secs();

// Replaces both clocks (tests); null functions restore the system's.
using CpuSource = std::optional<double> (*)();
void set_sources(CpuSource process, CpuSource thread);

}  // namespace quarnel_app::perf::clock
