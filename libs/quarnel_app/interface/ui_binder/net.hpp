// The innkeeper's server events: the bind offer and the "bound" answer, which plays the bind sound
// and queues the success line with the new home's area.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

#include <cstdint>

namespace engine {
class App;
}

namespace quarnel_app::ui_binder::net {

// The sound kit of a successful bind.
inline constexpr uint32_t kBoundSound = 1141;

// BinderConfirm on_confirm, PlayerBound on_bound; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_binder::net
