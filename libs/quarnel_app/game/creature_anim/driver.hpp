// The per-frame animation driver: gathers the frame's animation requests from the messages, plays
// one-shots in the order they were made (whole body or upper body), keeps the wound, sheath and
// cast-hold states, lets the base mode machine choose the base, syncs the playback rate to the
// unit's speed and fades the upper-body overlays.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/oneshot.hpp"
#include "quarnel_app/game/entities/mount.hpp"

namespace quarnel_app::creature_anim {

// The mount model seated under a rider (the display's mount seating owns it): its movement is the
// rider's.
using entities::mount::MountBody;

}  // namespace quarnel_app::creature_anim

namespace quarnel_app::creature_anim::driver {

inline constexpr float kDefaultWalkSpeed = 2.5f;
inline constexpr float kLiftThreshold = 0.5f;

// The attack of a swing by the hand that swung and its weapon.
uint16_t swing_attack(uint32_t hit_info, const Wielded* wielded);
// The defence animation of a victim state; none where the unit has nothing to show.
std::optional<uint16_t> defense_anim(uint32_t victim_state, const Wielded* wielded);
// QUARNEL_ANIM_COST is exactly "1" (read once).
bool anim_cost_enabled();

struct DriveMemory {
    std::unordered_map<engine::Entity, std::string> traced;
    engine::MessageCursor swings, impacts, defenses, slowdowns, emotes, wounds, sheaths, recomputes;
    uint64_t cost_frames = 0;
    // The last frame's counts (rows examined, resting rows) when cost accounting is on.
    uint32_t rows = 0, resting = 0;
};

void drive_animations(engine::World& w, engine::Local<DriveMemory> memory, engine::Commands commands);

}  // namespace quarnel_app::creature_anim::driver
