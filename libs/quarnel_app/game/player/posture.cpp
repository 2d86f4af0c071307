/*
 * Settles the player's stand state once per call and queues weapon sheath changes. update drops a
 * pending state the server has confirmed, applies the server's newest state, makes at most one
 * local change and sends it, then handles the sheath toggle against the outcome. A pending state
 * overrides the server's, so the body reacts before the confirmation arrives. Sheath changes are
 * only appended to the caller's list.
 */
#include "quarnel_app/game/player/posture.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/game/player/move_trace.hpp"

namespace quarnel_app::player::posture {

using bindings::Input;

namespace detail {
// Direction and swimming bits refuse sitting down; a turn bit refuses state 3.
constexpr uint32_t kMovingBits = 0x20000Fu;
constexpr uint32_t kTurnBits = 0x30u;
}  // namespace detail

// Shared by server and local changes. States other than 0 and 2 also put drawn weapons away: going
// from 0 to 1 with sheath 1 sets pending to 1 and queues sheath 0.
void apply_locally(Player& p, uint8_t next, uint8_t current, const std::optional<BodyFacts>& body,
                   std::vector<SheathRequest>& sheaths) {
    if (next != current) p.pending_stand_state = next;
    if (next != 0 && next != 2 && body && body->weapons_drawn()) sheaths.push_back({body->entity, 0, false});
}

// An unknown sheath counts as 0. With both weapon kinds the toggle cycles 0, 1, 2, 0; with ranged
// alone it goes 0, 2, 0.
std::optional<uint8_t> next_sheath(std::optional<uint8_t> current, bool melee, bool ranged) {
    switch (current.value_or(0)) {
        case 0:
            if (melee) return 1;
            if (ranged) return 2;
            return std::nullopt;
        case 1: return ranged ? 2 : 0;
        case 2: return 0;
        default: return std::nullopt;
    }
}

uint8_t update(Player& p, const std::optional<BodyFacts>& body, const bindings::BindingsState& b,
               quarnel_app::net::NetCommands& commands, std::vector<SheathRequest>& sheaths,
               std::span<const ServerStandState> server, std::span<const StandStateRequest> requests,
               const Frame& f) {
    const uint8_t server_state = body ? body->server_stand_state : 0;
    const bool dead = body && body->dead;
    // An empty pending value never equals the server's, so this clears only a real confirmation.
    if (p.pending_stand_state == server_state) p.pending_stand_state.reset();
    auto effective = [&] { return p.pending_stand_state.value_or(server_state); };

    if (!server.empty()) {
        // The state it replaces, read before the local change takes its place.
        const uint8_t before = effective();
        apply_locally(p, server.back().state, before, body, sheaths);
        move_trace::posture("server", server.back().state, before, f.move_flags);
    }

    const bool toggle = b.fired(Input::SitOrStand);
    const bool requested = toggle || !requests.empty();
    const uint8_t current = effective();
    const bool standing = current == 0;
    // Movement, turning or a knock-back stands the player up, but an explicit request in the same
    // frame takes precedence.
    const bool disturbed = f.wishing || f.turned || p.knockback.has_value();
    std::optional<uint8_t> next;
    if (disturbed && !requested && !standing)
        next = 0;
    else if (!disturbed && b.fired(Input::Jump) && !requested && !standing)
        next = 0;
    else if (requested)
        next = toggle ? uint8_t(standing ? 1 : 0) : requests.back().state;

    if (next) {
        // Standing up is refused only to the dead. Flags 0x10 refuse state 3 yet allow state 1, as
        // that bit lies outside kMovingBits.
        const bool refused = dead || (*next != 0 && ((*next == 3 && (f.move_flags & detail::kTurnBits)) ||
                                                     (f.move_flags & detail::kMovingBits)));
        if (refused) {
            engine::log::debug("stand state {} refused (dead {}, move flags {:#x})",
                               *next, dead, f.move_flags);
            move_trace::posture("REFUSED", *next, current, f.move_flags);
        } else if (*next != current) {
            move_trace::posture("commit", *next, current, f.move_flags);
            commands.send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::StandStateChange>(uint32_t(*next)));
            apply_locally(p, *next, current, body, sheaths);
        }
    }

    if (b.fired(Input::ToggleSheath) && body) {
        // Read afresh, so sitting down earlier in this call already blocks the toggle.
        const bool not_standing = effective() != 0;
        if (body->dead || body->mounted || body->engaged || not_standing || body->mid_ceremony) {
            engine::log::debug("sheath toggle refused (dead {}, mounted {}, engaged {}, stand {}, mid-ceremony {})",
                               body->dead, body->mounted, body->engaged, effective(), body->mid_ceremony);
        } else if (auto to = next_sheath(body->sheath, body->melee_in_hand, body->ranged_carried)) {
            sheaths.push_back({body->entity, *to, true});
        }
    }
    return effective();
}

}  // namespace quarnel_app::player::posture
