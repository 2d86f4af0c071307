// The honour panel's server events: the honour statistics of an inspected player.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_honor::net {

// InspectHonorStats on_inspect_stats.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_honor::net
