// The process-wide crash hook: uncaught exceptions, the program's own fatal errors and fatal
// signals. The usual message still reaches standard error, and the first crash of the process
// writes a report into the per-user Diagnostics folder (the folder resolved at installation) with
// the build, the time, the place and message, the backtrace and the most recent log lines.
#pragma once

#include <string>
#include <string_view>

#include "quarnel_world/build_id.hpp"

namespace quarnel_app::crash {

// Puts the hook in place. Called once by the start-up, before the application exists; the report
// folder, the build lines and every buffer the signal path needs are prepared here.
void install(const quarnel_world::build_id::BuildId& build);

// The report's first seven lines and the blank one, for a crash with these facts.
struct Facts {
    std::string summary, commit;
    long long unix_seconds = 0;
    double seconds_since_launch = 0;
    std::string thread, at, message;
};
std::string report_head(const Facts& f);

}  // namespace quarnel_app::crash
