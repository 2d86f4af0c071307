// The foes of a run: `spawn_enemies` turns summon requests into lesser foes, sends the zone's
// bosses in every 135 s, throws a ring of foes around the hero between them, and tops the field up
// from a pool that climbs the zone's roster so that the number of living foes follows the rung's
// pressure curve. `spawn_enemy` (foe.hpp) makes one foe, scaled by run time and rung.
// `move_enemies` steers every foe toward (or away from) the hero, spaces them apart, recycles
// stragglers, runs their special behaviours and strikes the hero on contact.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/death.hpp"
#include "quarnel_app/arena/skarrow/foe.hpp"
#include "quarnel_app/arena/skarrow/ground.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/arena/skarrow/hazard.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/hit_types.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::enemies {

// The wave state (resource): seconds until the next top-up tick.
struct Spawner {
    float timer = 0.0f;
};

// Request for one lesser foe at `position` (message).
struct Summon {
    glm::vec3 position{0.0f};
};

// The wave clock's constants, in seconds and yards.
inline constexpr float kTick = 0.12f;          // between top-up ticks
inline constexpr float kBossEvery = 135.0f;    // boss k arrives at k × 135 s; rings as often
inline constexpr float kRingOffset = 67.5f;    // ring k arrives at 67.5 s + k × 135 s
inline constexpr float kBossDistance = 30.0f;
inline constexpr float kRingRadius = 26.0f;
inline constexpr float kTopUpNear = 34.0f;     // a topped-up foe stands 34 to 42 from the hero
inline constexpr float kTopUpSpread = 8.0f;
inline constexpr std::uint32_t kTopUpShare = 6;  // a tick spawns ceil(missing / 6) foes…
inline constexpr std::uint32_t kTopUpMost = 4;   // …at most 4

// How many bosses may have arrived by run time `clock` on a zone of `bosses` bosses.
[[nodiscard]] std::uint32_t bosses_due(float clock, std::size_t bosses, bool endless);
// The number of the latest ring by run time `clock` (0 before the first).
[[nodiscard]] std::uint32_t ring_wave(float clock);
// The number of foes in a ring at run time `clock`.
[[nodiscard]] std::uint32_t ring_size(float clock, const Tuning& tuning);
// The foes one top-up tick spawns with `living` foes against a target of `target`.
[[nodiscard]] std::uint32_t top_up_count(std::uint64_t target, std::uint64_t living);

// One top-up foe's draws: which of the pool's three entries, and its offset from the hero.
struct TopUp {
    std::size_t slot = 0;
    glm::vec2 offset{0.0f};  // x and z
};
[[nodiscard]] TopUp draw_top_up(Rng& rng);
// A point `distance` from `centre` at an angle drawn from the generator (x and z; y kept).
[[nodiscard]] glm::vec3 draw_around(Rng& rng, glm::vec3 centre, float distance);

// Every frame of play: summons, bosses, rings and the top-up tick.
void spawn_enemies(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::Res<Selection> selection,
                   engine::Query<const engine::Transform&, engine::With<Hero>> heroes,
                   engine::Query<const Enemy&> foes, ground::Terrain terrain, engine::MessageReader<Summon> summons,
                   engine::ResMut<Run> run, engine::ResMut<Rng> rng, engine::ResMut<Spawner> spawner);

// Movement and blows, in yards and seconds.
inline constexpr float kFarAway = 75.0f;    // a foe farther than this…
inline constexpr float kRecycled = 38.0f;   // …is moved this far past the hero
inline constexpr float kCell = 3.0f;        // spacing cell
inline constexpr float kReach = 1.05f;      // contact distance beyond the body radius
inline constexpr float kBlastReach = 1.9f;  // an exploder goes off this far beyond its radius
inline constexpr float kBlowEvery = 1.3f;
inline constexpr float kBossBlowEvery = 1.0f;
inline constexpr std::uint32_t kRed = 0xFFFF3030;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;
inline constexpr std::uint8_t kMostSummons = 6;
inline constexpr float kHealReach = 8.0f;
inline constexpr float kHealShare = 0.15f;
inline constexpr float kStormReach = 8.0f;
inline constexpr float kStormDamage = 45.0f;
// The spells foes show.
inline constexpr std::uint32_t kBoltSpell = 133;
inline constexpr std::uint32_t kBlastSpell = 1949;
inline constexpr std::uint32_t kHealSpell = 139;
inline constexpr std::uint32_t kSummonSpell = 688;
inline constexpr std::uint32_t kWindUpSpell = 100;
inline constexpr std::uint32_t kDashSpell = 8042;
inline constexpr std::uint32_t kDashEndSpell = 116;
inline constexpr std::uint32_t kStormSpell = 16914;

// The spacing push of every foe of `snapshot` (x and z), from the foes in the nine cells around it.
struct Body {
    glm::vec3 position{0.0f};
    float radius = 0.0f;
};
[[nodiscard]] std::vector<glm::vec2> spacing(const std::vector<Body>& snapshot);

// Inserts the wave state and registers the messages and resources the foe systems use (each only
// when it is not there yet).
void install(engine::App& app);

// Every frame of play: steering, spacing, recycling, the behaviours and the blows on the hero.
void move_enemies(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                  engine::ResMut<Rng> rng,
                  engine::Query<engine::Entity, const engine::Transform&, engine::With<Hero>> heroes,
                  engine::Query<engine::Entity, const net::Guid&, engine::Mut<engine::Transform>, engine::Mut<Enemy>,
                                engine::Mut<creature_anim::MovementState>, engine::Mut<net::ObjectStore>,
                                engine::Without<Hero>>
                      foes,
                  ground::Terrain terrain, engine::ResMut<Hazards> hazards, Fx fx, engine::MessageWriter<Hit> hits,
                  engine::MessageWriter<Summon> summons, engine::MessageWriter<Loot> loot);

}  // namespace quarnel_app::skarrow::enemies

namespace quarnel_app::skarrow {
using enemies::Enemy;
using enemies::Spawner;
using enemies::Summon;
}  // namespace quarnel_app::skarrow
