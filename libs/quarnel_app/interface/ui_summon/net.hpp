// The server's summon offer, latched unless the player is dead or a ghost.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_summon::net {

// SummonRequest on_request.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_summon::net
