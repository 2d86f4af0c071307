// The session threads write their trace lines into the program's one diagnostic trace file
// (QUARNEL_MOVE_TRACE names it, QUARNEL_MOVE_TRACE_TAGS narrows it to some tags), so that the network's
// lines stand on the same time line as the movement, spell and interface lines beside them.
#pragma once

#include <string_view>

#include <fmt/format.h>

#include "quarnel_assets/trace.hpp"

namespace quarnel_app::net::io::trace {

[[nodiscard]] inline bool enabled() { return quarnel_assets::trace::enabled(); }
[[nodiscard]] inline bool enabled_for(std::string_view tag) { return quarnel_assets::trace::enabled_for(tag); }
inline void line(std::string_view tag, std::string_view text) { quarnel_assets::trace::line(tag, text); }

// Builds the line only when the tag is written.
template <class... A>
void write(std::string_view tag, fmt::format_string<A...> format, A&&... args) {
    if (enabled_for(tag)) line(tag, fmt::format(format, std::forward<A>(args)...));
}

}  // namespace quarnel_app::net::io::trace
