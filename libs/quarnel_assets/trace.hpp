// The diagnostic trace: one process-wide file named by QUARNEL_MOVE_TRACE into which many modules
// write short time-stamped lines under channel tags ("move", "spl", "aur", ...), optionally
// restricted to the tags listed in QUARNEL_MOVE_TRACE_TAGS. Off unless the variable names a file;
// writers ask enabled_for() before they build a line, which costs a load or two.
#pragma once

#include <string_view>

namespace quarnel_assets::trace {

// The trace file is open (opening it on first use).
bool enabled();
// Open, and the tag passes the filter (exactly, case-sensitive; no filter passes every tag).
bool enabled_for(std::string_view tag);
// Appends "t=<seconds, 9 wide, 3 decimals> <tag padded to 4> <text>\n" when the tag is enabled.
void line(std::string_view tag, std::string_view text);

// Tests only: closes the file and forgets the decisions, so the next call reads the environment.
void reset_for_tests();

}  // namespace quarnel_assets::trace
