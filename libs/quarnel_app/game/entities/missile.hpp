// Spell missiles: the shots held until their caster lets go, the projectiles that close in on their
// targets' aim points, and what an arriving missile tells the animation driver, the sounds and the
// combat text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/core/fwd.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/scene/fwd.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"

namespace engine {
class AssetServer;
class AnimationPlayer;
struct AnimationTransitions;
template <class C>
struct Opt;
}  // namespace engine
namespace quarnel_world::rig_anim {
struct RigPose;
}
namespace quarnel_assets::model::anims {
struct ModelAnimations;
}
namespace quarnel_app::entities::equipment {
struct BoneAttach;
}
namespace quarnel_app::creature_anim {
struct AnimDriver;
struct AnimData;
struct PlaySeq;
}  // namespace quarnel_app::creature_anim

namespace quarnel_app::entities {
struct SpellFx;
struct ItemDisplays;
}  // namespace quarnel_app::entities

namespace quarnel_app::entities::missile {

using Tag = std::array<uint8_t, 4>;

inline constexpr Tag kTagCsl{'$', 'C', 'S', 'L'}, kTagCsr{'$', 'C', 'S', 'R'}, kTagCst{'$', 'C', 'S', 'T'},
    kTagBwr{'$', 'B', 'W', 'R'};
// Held shots wait this long for a cast animation to show before they leave anyway (strictly more).
inline constexpr float kReleaseTimeout = 0.25f;
// The clip a missile model prefers to play.
inline constexpr uint16_t kMissileClip = 144;
// The speed a flight time is divided by at the least (2^-23).
inline constexpr float kMinSpeed = 1.1920929e-7f;

[[nodiscard]] bool is_release_tag(const Tag& tag);

// One shot not launched yet: the request as it came, and how long it has waited.
struct QueuedGo {
    creature_anim::MissileSpawn request;
    std::optional<std::string> model_key;  // in the effect-model cache; none without a model
    float waited = 0;
    bool one_shot_seen = false;
};

// The held shots of each caster, in arrival order.
struct PendingMissiles {
    std::unordered_map<engine::Entity, std::vector<QueuedGo>> by_caster;

    [[nodiscard]] bool releasing(engine::Entity caster) const {
        const auto it = by_caster.find(caster);
        return it != by_caster.end() && !it->second.empty();
    }
};

// Where a missile goes: a unit (with the miss the server reported and the point on it to aim at)
// or a ground point.
struct UnitAim {
    engine::Entity target;
    std::optional<uint8_t> miss;
    std::optional<uint16_t> attach;
    bool operator==(const UnitAim&) const = default;
};
using Aim = std::variant<UnitAim, glm::vec3>;

// A flying missile; its entity has no parent, so its local transform is its place in the world.
struct Missile {
    std::optional<std::string> model_key;
    std::optional<uint32_t> weapon_visual;  // handed to the impact
    Aim aim;
    engine::Entity caster;
    uint32_t spell = 0;
    float remaining = 0;  // seconds of flight left
    bool model_attached = false;
};

// A missile's flight sound: started at launch, stopped when it lands or loses its target.
struct MissileSound {
    struct Play {
        engine::Entity missile;
        uint32_t sound = 0;  // SoundEntries id
        glm::vec3 from{0.0f};
    };
    struct Stop {
        engine::Entity missile;
    };
    std::variant<Play, Stop> v;
};

// A missile that reached a target that avoided it.
struct MissileMiss {
    engine::Entity caster, target;
    uint32_t spell = 0;
    uint8_t miss = 0;  // the spell-miss code
};

// ---- points on units -------------------------------------------------------------------------

using Rigs = engine::Query<const engine::GlobalTransform&, engine::Opt<const equipment::BoneAttach>,
                           engine::Opt<const quarnel_world::rig_anim::RigPose>>;
using Globals = engine::Query<const engine::GlobalTransform&>;

// A model event tag or an attachment id to look a point up by.
using PointKey = std::variant<Tag, uint16_t>;

// Where points on units stand this frame: a model event or attachment point posed with the unit's
// rig, else the unit's world translation; none for an entity without a world transform.
struct Placer {
    const Rigs& rigs;
    const Globals& globals;

    [[nodiscard]] std::optional<glm::vec3> point(engine::Entity e, std::span<const PointKey> keys) const;
    // The posed point of the first key the entity's model has; none when it has none of them or
    // no placed rig.
    [[nodiscard]] std::optional<glm::vec3> posed(engine::Entity e, std::span<const PointKey> keys) const;
    // Where a missile leaves from: the tag given, then "$CSL", "$CSR", "$CST".
    [[nodiscard]] std::optional<glm::vec3> launch_world_pos(engine::Entity caster, std::optional<Tag> tag) const;
    // Where the aim stands now: a ground point, or the target's own attachment, then 15, then 19.
    [[nodiscard]] std::optional<glm::vec3> aim_point(const Aim& aim) const;
    // The first of the two attachment points the entity's model has.
    [[nodiscard]] std::optional<glm::vec3> attach_world_pos(engine::Entity e, uint16_t a, uint16_t b) const;
};

// The rotation that points a missile (its −Z) along the unit direction `d`, +Y up; straight up or
// down, the shortest arc from −Z.
[[nodiscard]] glm::quat missile_facing(glm::vec3 d);

// The aims of one shot: a unit aim per target (miss 4 counts as 9), or the ground point.
[[nodiscard]] std::vector<Aim> shot_aims(const creature_anim::MissileSpawn& shot);

// ---- arrival -------------------------------------------------------------------------------

// Where an arriving missile's impact goes.
struct ArrivalOut {
    engine::MessageWriter<creature_anim::CastEvent>& casts;
    engine::MessageWriter<creature_anim::DefenseAnim>& defenses;
    engine::MessageWriter<MissileMiss>& misses;
    engine::ResMut<creature_anim::PlaySeq>& seq;  // marked only when a number is taken
};

// The impact of one arriving missile at `at`: a ground impact, a miss (with the defence it shows),
// or the impact on the target, each stamped with the next ordering number except the miss.
void arrival_handoff(const Missile& m, glm::vec3 at, ArrivalOut& out);

// ---- systems -------------------------------------------------------------------------------

using Casters = engine::Query<const creature_anim::AnimDriver&, const engine::AnimationPlayer&,
                              const engine::AnimationTransitions&, const quarnel_assets::model::anims::ModelAnimations&>;
using Flying = engine::Query<engine::Entity, engine::Mut<Missile>, engine::Mut<engine::Transform>>;

void spawn_missiles(engine::Commands cmds, engine::Option<engine::Res<engine::FrameTime>> time,
                    engine::MessageReader<creature_anim::MissileSpawn> requests,
                    engine::MessageReader<creature_anim::AnimSoundEvent> events, engine::ResMut<PendingMissiles> pending,
                    engine::Option<engine::ResMut<SpellFx>> fx, engine::Option<engine::Res<ItemDisplays>> items,
                    engine::Option<engine::ResMut<engine::AssetServer>> server, Rigs rigs, Globals globals,
                    Casters casters, engine::Option<engine::Res<creature_anim::AnimData>> anim_data,
                    engine::MessageWriter<MissileSound> sounds, engine::MessageWriter<creature_anim::CastEvent> casts,
                    engine::MessageWriter<creature_anim::DefenseAnim> defenses,
                    engine::MessageWriter<MissileMiss> misses, engine::ResMut<creature_anim::PlaySeq> seq);

void move_missiles(engine::Commands cmds, engine::Option<engine::Res<engine::FrameTime>> time, Flying flying, Rigs rigs,
                   Globals globals, engine::MessageWriter<MissileSound> sounds,
                   engine::MessageWriter<creature_anim::CastEvent> casts,
                   engine::MessageWriter<creature_anim::DefenseAnim> defenses,
                   engine::MessageWriter<MissileMiss> misses, engine::ResMut<creature_anim::PlaySeq> seq);

// Attaches the effect model of every missile whose model is built, once.
void attach_missile_models(engine::World& w);

}  // namespace quarnel_app::entities::missile
