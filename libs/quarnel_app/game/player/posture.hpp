// The player's stand state (sit, stand, kneel …) and weapon sheathing: the stand-up on movement, the
// SitOrStand toggle and scripted requests with their refusals, the server's stand states, and the
// sheath toggle chosen from what the body wields. The core reads plain facts of the body; the control
// loop gathers them from the body's store and animation state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"

namespace quarnel_app::player::posture {

using creature_anim::SheathRequest;

// The body as posture sees it.
struct BodyFacts {
    engine::Entity entity;
    uint8_t server_stand_state = 0;
    bool dead = false;
    bool mounted = false;
    bool engaged = false;
    bool mid_ceremony = false;  // a one-shot or the sheath ceremony runs
    std::optional<uint8_t> sheath;  // none while not known yet
    bool melee_in_hand = false;
    bool ranged_carried = false;
    [[nodiscard]] bool weapons_drawn() const { return sheath.value_or(0) != 0; }
};

struct Frame {
    bool wishing = false;
    bool turned = false;       // the keys or the sway changed the facing this frame
    uint32_t move_flags = 0;   // the last frame's movement flags
};

// The stand state the body pose uses. Without a body nothing is decided and 0 is returned.
uint8_t update(Player& player, const std::optional<BodyFacts>& body, const bindings::BindingsState& bindings,
               quarnel_app::net::NetCommands& commands, std::vector<SheathRequest>& sheaths,
               std::span<const ServerStandState> server, std::span<const StandStateRequest> requests,
               const Frame& frame);

void apply_locally(Player& player, uint8_t next, uint8_t current, const std::optional<BodyFacts>& body,
                   std::vector<SheathRequest>& sheaths);

// The next sheath state from the current one, or none when the toggle changes nothing.
std::optional<uint8_t> next_sheath(std::optional<uint8_t> current, bool melee_in_hand, bool ranged_carried);

}  // namespace quarnel_app::player::posture
