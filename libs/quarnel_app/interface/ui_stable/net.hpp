// The stable master's server events: the list of stabled pets (which opens or refreshes the
// window), the results of stable actions and the end of the world session.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

#include <cstdint>

namespace engine {
class App;
}

namespace quarnel_app::ui_stable::net {

// The result codes the client acts on.
inline constexpr uint8_t kNotEnoughMoney = 1;
inline constexpr uint8_t kStableDone = 8, kUnstableDone = 9, kSlotBought = 10;

// ListStabledPets on_list, StableResult on_result, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_stable::net
