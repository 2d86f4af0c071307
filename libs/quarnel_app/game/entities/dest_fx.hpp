// Spell effects that stand on the ground rather than on a unit: the area models of persistent area
// spells (the server's dynamic objects), the shards that rain inside such an area, and one-shot
// bursts at the destination of a spell that lands without a missile. Each is an entity with a
// GroundFx; its model comes from the effect-model cache and is attached like any effect model.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace engine {
class AssetServer;
class Commands;
}
namespace quarnel_app::creature_anim::spell_visual {
struct SpellVisuals;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::entities {
struct SpellFx;
}

namespace quarnel_app::entities::dest_fx {

// A one-shot effect model at a world point (a spell that lands without a missile).
struct GroundBurst {
    std::string path;
    glm::vec3 pos{0.0f};
};

// On a ground model entity.
struct GroundFx {
    std::string path;
    std::optional<float> expire_at;  // frame-clock seconds
    bool persistent = false;         // never expires; its animations loop once attached
    bool attached = false;
    bool looped = false;
};

// On a dynamic object whose area kit rains shards.
struct ShardEmitter {
    std::string model;
    uint64_t seed = 0;  // xorshift64* state
    float radius = 0;   // yards
    float rate = 0;     // shards per second
    float accum = 0;    // fractional shards carried between frames
};

// The spell-effect detail level of the display settings as the setting gave it (unclamped): 0 low,
// 1 medium, anything else full.
struct SpellEffectLevel {
    int32_t level = 2;
};

// The kind of a kit's character procedure that rains shards.
inline constexpr int32_t kShardProc = 9;
// At most this many shards start in one frame, whatever the rate or the frame's length; whole
// shards past it are dropped rather than carried, so a long hitch leaves no backlog.
inline constexpr uint32_t kMaxShardsPerFrame = 16;

// The shard model a shard procedure's first parameter picks (rounded down; 0–5, else entry 6).
std::string shard_model(float first_param);
// 0.33, 0.66 or 1.0 by detail level; 1.0 without the setting.
float shard_density(const SpellEffectLevel* level);
// One xorshift64* draw: advances the state and returns the output.
uint64_t xorshift64_star(uint64_t& state);
// Where the next shard lands relative to the area's centre (x, z in the horizontal plane),
// uniform over the disc of `radius`; a non-finite radius counts as 0.
glm::vec2 next_shard_offset(uint64_t& seed, float radius);
// Adds the frame's share to the emitter and takes the whole shards due (at most kMaxShardsPerFrame).
uint32_t take_due_shards(ShardEmitter& emitter, float dt);

void arm_ground_effects(engine::Commands commands,
                        engine::Query<engine::Entity, const net::NetEntity&, const net::ObjectStore&, engine::Added<net::ObjectStore>> added,
                        engine::Option<engine::Res<creature_anim::spell_visual::SpellVisuals>> visuals,
                        engine::Option<engine::Res<ui_action::Spells>> spells, engine::Option<engine::ResMut<SpellFx>> fx,
                        engine::Option<engine::ResMut<engine::AssetServer>> server,
                        engine::MessageWriter<creature_anim::SpellKitSound> sounds,
                        engine::Option<engine::Res<SpellEffectLevel>> level);
void spawn_ground_bursts(engine::World& w, engine::Local<engine::MessageCursor> cursor);
void tick_shard_emitters(engine::World& w);
void attach_ground_fx_models(engine::World& w);

}  // namespace quarnel_app::entities::dest_fx
