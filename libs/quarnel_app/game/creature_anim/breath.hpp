// Breath puffs in cold areas: every ten seconds each replicated unit learns whether it stands in a
// cold area, and on each breathing marker ("$BTH") of its model a unit in the cold shows a small
// puff of vapour, at most one every 1.5 s per model.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::creature_anim::breath {

// When the unit is classified next (seconds of the frame clock) and whether it stood outside the
// cold at its last classification.
struct BreathEnv {
    float next_check = 0;
    bool not_cold = true;
};

// Frame-clock time of each model's last puff.
struct LastPuff {
    std::unordered_map<engine::Entity, float> at;
};

inline constexpr std::string_view kBreathEffect = "HARDCODED Breath Cold";
inline constexpr uint16_t kBreathPoint = 17;  // the served game's breath attachment point
inline constexpr float kReclassifySeconds = 10.0f;
inline constexpr float kPuffGapSeconds = 1.5f;
inline constexpr uint8_t kDrunkLimit = 49;

// Inserts the empty puff record; part of the animation plug-in's build.
void register_breath(engine::App& app);

// Needs the world for the terrain's point queries: the local player's area is the one the terrain
// keeps for it, any other unit's the terrain chunk's under it.
void classify_breath(engine::World& world);

void fire_breath(engine::MessageReader<AnimSoundEvent> events, engine::MessageWriter<SpellKitFx> fx,
                 engine::Option<engine::Res<engine::FrameTime>> time, engine::ResMut<LastPuff> last_puff,
                 engine::Option<engine::Res<spell_visual::SpellVisuals>> visuals,
                 engine::Option<engine::Res<entities::Creatures>> creatures,
                 engine::Query<const net::NetEntity&> net_entities, engine::Query<const engine::ChildOf&> parents,
                 engine::Query<engine::Opt<const net::ObjectStore>, engine::Opt<const BreathEnv>> units,
                 engine::Query<engine::Entity> alive);

}  // namespace quarnel_app::creature_anim::breath
