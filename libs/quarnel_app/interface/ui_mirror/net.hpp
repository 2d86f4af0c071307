// The mirror timers' server events: each start, pause and stop is kept as an edge for the feed.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_mirror::net {

// on_edge for MirrorTimerStart, MirrorTimerPause and MirrorTimerStop.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_mirror::net
