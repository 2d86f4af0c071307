/*
 * Decides which tagged trace lines are wanted and writes lines to the info log. A switch turns
 * tracing on as a whole, and a comma-separated tag list can narrow it. The line writer checks
 * neither, so a caller asks for its tag first.
 */
#include "quarnel_app/session/net/io/trace.hpp"

#include <optional>
#include <string>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "quarnel_assets/switches.hpp"

namespace quarnel_app::net::io::trace {

namespace {
// Both read once per process (again only when tests change the environment seam).
constinit const engine::TraceChannel kMoveTrace{quarnel_assets::switches::move_trace,
                                                engine::TraceChannel::Test::Present};
std::optional<std::string> read_tags() { return quarnel_assets::switches::move_trace_tags.var(); }
const engine::env::Once<std::optional<std::string>> kTags{&read_tags};
}  // namespace

bool enabled() { return kMoveTrace.on(); }

bool enabled_for(std::string_view tag) {
    if (!enabled()) return false;
    const auto tags = kTags.get();
    if (!tags || tags->empty()) return true;
    // Each pass compares one whole entry. With "out,wire" and the tag "wire", "out" fails, four
    // characters go, and "wire" matches. Spaces count as part of an entry.
    std::string_view rest = *tags;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (rest.substr(0, comma) == tag) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

void line(std::string_view tag, std::string_view text) { engine::log::info("[{}] {}", tag, text); }

}  // namespace quarnel_app::net::io::trace
