/*
 * Two environment variables decide whether a trace line is wanted: one switches tracing on by
 * being present, the other narrows it to listed tags. `line` tests neither, so callers ask first.
 */
#include "quarnel_app/net/io/trace.hpp"

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"

namespace quarnel_app::net::io::trace {

bool enabled() { return engine::env::present("WOW_MOVE_TRACE"); }

bool enabled_for(std::string_view tag) {
    if (!enabled()) return false;
    const auto tags = engine::env::var("WOW_MOVE_TRACE_TAGS");
    if (!tags || tags->empty()) return true;
    std::string_view rest = *tags;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        // Entries are compared whole and untrimmed: "a, b" matches "a" and " b", but not "b".
        if (rest.substr(0, comma) == tag) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

void line(std::string_view tag, std::string_view text) { engine::log::info("[{}] {}", tag, text); }

}  // namespace quarnel_app::net::io::trace
