// The group loot rolls' server events: a roll opened, a choice or throw announced, a roll won, a
// roll everyone passed on, and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_loot_roll::net {

// LootStartRoll, LootRoll, LootRollWon and LootAllPassed on_packet, Disconnected on_session_end; in
// that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_loot_roll::net
