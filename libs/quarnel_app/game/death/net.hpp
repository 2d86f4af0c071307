// The server's death and resurrection news: where the corpse lies, when it may be reclaimed, who
// offers a resurrection, which spirit healer asks, the durability lost on death, and the movement
// modes of the own mover (a ghost's water walking among them). One handler per session event; the
// state waits in `DeathNet` for the death feature.
//
// Files:
//   net                               the death and resurrection handlers and the DeathNet state they fill
//   feed (interface floor)            the plug-in (DeathPlugin): the death state and events for the
//                                     interface, its death verbs, the ghost look
//   durability_line (interface floor) the handler of the durability lost on death, whose combat-log
//                                     line goes to the chat log above this floor
// Systems per frame (feed.hpp): end_session_death_feed, feed_death, drain_death, drive_death_look;
// one-shot handlers in registration order: on_corpse_query,
// on_corpse_reclaim_delay, on_resurrect_request, on_spirit_healer_confirm, on_move_mode,
// on_session_end; then on_durability_damage_death, which DeathPlugin registers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"

namespace quarnel_app::death {

struct ResurrectOffer {
    std::string caster;
    uint64_t guid = 0;
    bool first = false, second = false;
    bool operator==(const ResurrectOffer&) const = default;
};

struct DeathNet {
    std::optional<double> reclaim_at;  // real-time seconds
    std::optional<uint64_t> spirit_healer;
    std::optional<ResurrectOffer> resurrect;
    bool corpse_found = false;
    uint32_t corpse_map = 0;
    glm::vec3 corpse_position{0.0f};  // served frame
    uint32_t corpse_map_id = 0;
    uint32_t reclaim_count = 0, resurrect_count = 0, healer_count = 0;
    bool water_walk = false;
};

namespace net {
void register_handlers(engine::App& app);
}

}  // namespace quarnel_app::death
