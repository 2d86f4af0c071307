// What a foe's death leaves: the corpse that lies a moment and fades out, the experience gem, the
// odd healing orb and weapon find where it fell, and the hero collecting them. Collected experience
// raises the hero's level; each level asks the level-up phase to deal cards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include <glm/glm.hpp>

#include "engine/anim/player.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/death.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"

namespace quarnel_app::skarrow {

namespace enemies {
struct Enemy;
}
namespace hero {
struct Hero;
}

namespace loot {

// What a gem gives when collected.
struct Experience {
    std::uint32_t amount = 0;
    bool operator==(const Experience&) const = default;
};
struct Healing {
    float amount = 0.0f;
    bool operator==(const Healing&) const = default;
};
struct Find {
    const data::WeaponDef* weapon = nullptr;
    bool operator==(const Find&) const = default;
};
using GemItem = std::variant<Experience, Healing, Find>;

// A dropped gem (component); it flies to the hero once pulled.
struct Gem {
    GemItem item;
    float speed = 6.0f;  // yards per second
    bool pulled = false;
};

inline constexpr float kCorpseTime = 2.5f;
inline constexpr float kFindChance = 0.02f;
inline constexpr float kOrbHealth = 30.0f;
inline constexpr float kBossOrbHealth = 1000.0f;
inline constexpr float kDropOffset = 0.8f;  // orbs along +x, finds along −x
inline constexpr std::size_t kMostGems = 350;
inline constexpr float kGemRaise = 0.5f;
inline constexpr float kChestHeight = 1.0f;
inline constexpr float kPullSpeed = 6.0f;
inline constexpr float kPullAcceleration = 30.0f;
inline constexpr float kCollectReach = 0.9f;
inline constexpr float kXpPerPoint = 2.0f;
inline constexpr std::uint32_t kMobilityLevel = 5;
inline constexpr float kFindBannerTime = 3.0f;
inline constexpr float kMobilityBannerTime = 4.0f;

// How a gem looks: a game object's display id and scale.
struct GemLook {
    std::uint32_t display = 0;
    float scale = 1.0f;
    bool operator==(const GemLook&) const = default;
};
GemLook look(const GemItem& item);

// The tier of a find from its second draw (0–4).
std::uint8_t find_tier(float r2);
// The find chosen by the second and third draws: a row of `WEAPONS` of that tier.
const data::WeaponDef& pick_find(float r2, float r3);

// Adds a collected gem's worth to the run.
void collect(Run& run, const GemItem& item, const HeroStats& stats);
// Spends experience on levels while it suffices; returns how many levels were gained.
std::uint32_t level_ups(Run& run);

// Queues a gem entity: a game object under the run's serial, raised 0.5 above `position`.
engine::Entity spawn_gem(engine::Commands& commands, std::uint64_t serial, glm::vec3 position, GemItem item);

// Counts the corpses' time and hands them to the fade-out when it is up.
void reap_dead(engine::Commands commands, engine::Res<engine::VirtualTime> time,
               engine::Query<engine::Entity, engine::Mut<Dying>> dying);

// Turns this frame's deaths into gems, orbs and finds.
void drop_loot(engine::Commands commands, engine::MessageReader<Loot> deaths, engine::ResMut<Rng> rng,
               engine::ResMut<Run> run, engine::Query<engine::Mut<Gem>> gems);

// Pulls gems near the one hero to it, collects those that reach it and gains levels.
void collect_gems(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                  engine::Query<const engine::Transform&, engine::With<hero::Hero>> heroes,
                  engine::Query<engine::Entity, engine::Mut<Gem>, engine::Mut<engine::Transform>,
                                engine::Without<hero::Hero>>
                      gems,
                  engine::ResMut<engine::NextState<Phase>> next);

// Freezes newly made gems in the pose they were made in.
void still_gems(
    engine::Query<engine::Mut<engine::AnimationPlayer>, engine::With<Gem>, engine::Added<engine::AnimationPlayer>>
        players,
    engine::Query<engine::Mut<quarnel_world::rig_anim::GlobalSeqDrive>, engine::With<Gem>,
                  engine::Added<quarnel_world::rig_anim::GlobalSeqDrive>>
        drives);

// Counts down every foe's marks and writes them into its fields.
void tick_marks(engine::Res<engine::VirtualTime> time,
                engine::Query<engine::Entity, const net::Guid&, engine::Mut<Marks>, engine::Mut<net::ObjectStore>,
                              engine::With<enemies::Enemy>>
                    foes,
                engine::MessageWriter<net::FieldChanged> changed);

// The loot systems as the plug-in's chains place them.
engine::SystemConfigs make_tick_marks();
engine::SystemConfigs make_drop_loot();
engine::SystemConfigs make_collect_gems();
engine::SystemConfigs make_reap_dead();
engine::SystemConfigs make_still_gems();

}  // namespace loot

using loot::Gem;

}  // namespace quarnel_app::skarrow
