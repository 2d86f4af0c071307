// The coin sound: every change of the player's money, a gain or a loss of any size, plays
// "LOOTWINDOWCOINSOUND". The money seen first after entering the world only sets the memory, so
// entering the world never chimes.
//
// Systems: Update: play_coin_on_coinage_change.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {
class App;
}

namespace quarnel_app::sound::money {

// Whether a money reading sounds the coin, given the money remembered before it (none after a
// logout or a load); the reading becomes the memory.
[[nodiscard]] bool coinage_changed(std::optional<std::uint32_t>& memory, std::uint32_t money);

// Adds play_coin_on_coinage_change to Update, without ordering.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::money
