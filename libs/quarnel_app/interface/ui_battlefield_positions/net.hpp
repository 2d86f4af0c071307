// The server's answer to a positions request.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_battlefield_positions::net {

// BattlefieldPositions on_positions: the answer replaces the last one.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_battlefield_positions::net
