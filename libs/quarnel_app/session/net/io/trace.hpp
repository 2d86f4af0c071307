// The movement trace facility of the session threads: switched on by QUARNEL_MOVE_TRACE, optionally
// narrowed to a comma-separated list of tags by QUARNEL_MOVE_TRACE_TAGS.
#pragma once

#include <string_view>

#include <fmt/format.h>

namespace quarnel_app::net::io::trace {

[[nodiscard]] bool enabled();
[[nodiscard]] bool enabled_for(std::string_view tag);
void line(std::string_view tag, std::string_view text);

template <class... A>
void write(std::string_view tag, fmt::format_string<A...> format, A&&... args) {
    if (enabled_for(tag)) line(tag, fmt::format(format, std::forward<A>(args)...));
}

}  // namespace quarnel_app::net::io::trace
