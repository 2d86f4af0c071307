// The effect models that spell visual kits ask for on units: per unit the list of requested
// instances, each turned into a drawn model entity on one of the unit's attachment points (or on
// the ground beside it) once its model and the unit's own model are ready, and removed again when
// it expires, when a later kit replaces it, or when its kit is stopped. Also the ground effects'
// upkeep and the animation events of the effect models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"

namespace engine {
class AssetServer;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::entities {
struct SpellFx;
}

namespace quarnel_app::entities::spell_fx {

// The attachment id that sets an effect on the ground beside its unit.
inline constexpr uint16_t kGroundAttach = creature_anim::spell_visual::kNoAttachment;
// Tried in this order after a point the unit's model lacks.
inline constexpr uint16_t kFallbackAttach[] = {15, 19};
// The attachment point whose effects count as standing on the ground.
inline constexpr uint16_t kFeetAttach = 19;
// Seconds a non-persistent instance lives when its model gives no lifetime.
inline constexpr float kDefaultLife = 1.0f;
// Seconds a non-persistent instance waits for its model before it is dropped.
inline constexpr float kWaitLimit = 10.0f;
// The aura kind that roots a unit: its ground effects follow it.
inline constexpr uint32_t kRootAura = 26;
// Squared yards a following ground effect may lag before it is moved.
inline constexpr float kFollowSlack = 0.001f;

// One effect model a kit asked for on one unit.
struct FxInstance {
    std::string path;                  // key into SpellFx's models
    std::optional<float> expires_at;   // frame-clock seconds
    std::optional<engine::Entity> spawned;
    uint32_t spell = 0;
    uint32_t effect = 0;               // SpellVisualEffectName id
    uint16_t attach = 0;               // kGroundAttach: on the ground
    bool persistent = false;           // lives until its kit is stopped or replaced
    uint8_t stage = 0;                 // with `spell`, names the kit for stopping
    bool dying = false;                // stopped, playing its death clip
    uint8_t life = 0;                  // the life kind its model is armed with
    bool operator==(const FxInstance&) const = default;
};

// On a unit: its instances, oldest first.
struct FxAttached {
    std::vector<FxInstance> instances;
};

// On an effect set on the ground: the unit it belongs to, and whether it keeps following it.
struct WorldPlantFx {
    engine::Entity owner;
    bool follow = false;
};

// Starts loading the model at `path` and files an unbuilt entry for it, unless there is one.
void ensure_model(SpellFx& fx, engine::AssetServer* server, const std::string& path);

// Lets the particles of the emitters hosted by `entity` run out instead of vanishing with it.
void drain_instance_emitters(engine::World& w, engine::Entity entity);
// The same for several entities in one pass over the emitters.
void drain_instance_emitters(engine::World& w, const std::vector<engine::Entity>& entities);

// The spell exists and one of its effects applies the root aura; false without `Spells`.
bool spell_has_root_aura(const ui_action::Spells* spells, uint32_t spell);

// The local transform of a ground effect for a unit placed at `unit`: its translation, the lengths
// of its axes (the first negated for a mirrored basis) and its heading alone.
engine::Transform world_plant_transform(const engine::GlobalTransform& unit);

// What the removal rules need to take an instance away or send it into its death clip.
struct FxReap {
    engine::World& world;
    engine::Commands& cmds;
    const SpellFx& fx;
    float now = 0;
    // The ended instance entities, despawned through `cmds`; their emitters are drained in one
    // pass by whoever made the context.
    std::vector<engine::Entity> ended;
};
// Ends the instances of (spell, stage) that are persistent and not dying: the unspawned ones at
// once, the spawned ones whose model has a death clip by playing it, the others at once.
void reap_matching(std::vector<FxInstance>& list, uint32_t spell, uint8_t stage, FxReap& ctx);
// Ends every instance that is not dying and shows the same effect on the same point.
void replace_same_slot(std::vector<FxInstance>& list, uint32_t effect, uint16_t attach, FxReap& ctx);
// Applies one kit message to its unit's list, in the order the kit gave its slots.
void apply_request(std::vector<FxInstance>& list, const creature_anim::SpellKitFx& request, FxReap& ctx,
                   engine::AssetServer* server, SpellFx& fx);

// Update, in the entity-visual sequence: reads the kit messages and files their instances.
void resolve_spell_fx(engine::World& w, engine::Local<engine::MessageCursor> cursor);
// Spawns the waiting instances whose model and unit are ready, and ends the expired ones.
void attach_spell_fx(engine::World& w);
// Keeps ground effects with their owner: gone with it, following it while `follow` is set.
void tend_world_plants(engine::World& w);

// The last clip time seen per effect entity.
struct FxEventTimes {
    std::unordered_map<engine::Entity, float> seen;
    std::vector<engine::Entity> kept;
};
// Fires the animation events the effect models' clips pass as AnimSoundEvent.
void fire_fx_anim_events(engine::World& w, engine::Local<FxEventTimes> times);

}  // namespace quarnel_app::entities::spell_fx
