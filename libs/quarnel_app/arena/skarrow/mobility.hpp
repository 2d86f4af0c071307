// The hero's mobility ability: from level 5 each arena class has one movement ability that the
// player fires by hand (the mobility action). It belongs to the class, needs no card and has a fixed
// cooldown; it blinks forward, charges a foe, runs faster, runs faster while the foes lose the hero,
// or sends the nearby foes fleeing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/ground.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"

namespace quarnel_app::skarrow {

struct Run;
struct Selection;
enum class Phase : uint8_t;
namespace enemies {
struct Enemy;
}

enum class MobilityKind : std::uint32_t { Blink = 0, Charge = 1, Sprint = 2, Fade = 3, Howl = 4 };

// One class's mobility ability.
struct MobilityDef {
    MobilityKind kind = MobilityKind::Blink;
    float value = 0.0f;  // Blink: distance; Charge: reach; Sprint, Fade: speed factor; Howl: radius
    std::string_view name;
    std::string_view text;   // the tooltip's one line
    std::uint32_t spell = 0;  // the served game's spell whose visual and icon it uses
    float cooldown = 0.0f;
    float duration = 0.0f;  // Charge: stun; Sprint, Fade: effect; Howl: fear; Blink: 0
};

namespace mobility {

// The level from which the mobility ability is available.
inline constexpr std::uint32_t kFromLevel = 5;

// One row of the table: the served game's class id and its ability.
struct MobilityRow {
    std::uint8_t class_id = 0;
    MobilityDef def;
};

// The mobility abilities, keyed by the served game's class id; ids 6 and 10 have none.
inline constexpr std::array<MobilityRow, 9> MOBILITY{{
    {1, {MobilityKind::Charge, 25.0f, "Charge", "Charge the nearest enemy within 25 yards, stunning it.", 100, 8.0f,
         1.5f}},
    {2, {MobilityKind::Sprint, 1.6f, "Blessing of Freedom", "Nothing can hold you: run 60% faster for 5 sec.", 1044,
         15.0f, 5.0f}},
    {3, {MobilityKind::Sprint, 1.7f, "Aspect of the Cheetah", "Run 70% faster for 5 sec.", 5118, 14.0f, 5.0f}},
    {4, {MobilityKind::Sprint, 1.8f, "Sprint", "Run 80% faster for 4 sec.", 2983, 15.0f, 4.0f}},
    {5, {MobilityKind::Fade, 1.4f, "Fade",
         "Fade from the horde's sight: enemies lose you and you run 40% faster for 4 sec.", 586, 18.0f, 4.0f}},
    {7, {MobilityKind::Sprint, 1.6f, "Ghost Wolf", "Take the form of a ghost wolf, running 60% faster for 6 sec.", 2645,
         15.0f, 6.0f}},
    {8, {MobilityKind::Blink, 18.0f, "Blink", "Teleport 18 yards forward.", 1953, 10.0f, 0.0f}},
    {9, {MobilityKind::Howl, 12.0f, "Howl of Terror",
         "Howl, sending every enemy within 12 yards fleeing in terror for 4 sec.", 5484, 20.0f, 4.0f}},
    {11, {MobilityKind::Sprint, 1.8f, "Dash", "Run 80% faster for 4 sec.", 1850, 15.0f, 4.0f}},
}};

// The class's mobility ability, or null for a class without one.
[[nodiscard]] const MobilityDef* for_class(std::uint8_t class_id);

// The aim point counts only farther than this from the hero.
inline constexpr float kAimDeadZone = 0.5f;
// A charge stops this far short of its target.
inline constexpr float kChargeShort = 1.5f;
// A charge with no foe in reach covers this share of the reach.
inline constexpr float kChargeMiss = 0.5f;

// The zone's circle the hero may not leave, in engine space.
struct Circle {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};
[[nodiscard]] Circle arena_circle(const data::MapDef& zone);
// A point farther from the centre than the radius goes onto the circle along the line from the
// centre, at the centre's height; any other point is unchanged.
[[nodiscard]] glm::vec3 clamp_to(const Circle& circle, glm::vec3 point);
// The hero's facing: its forward axis (−Z) turned by `rotation`, flat and of length 1; straight
// −Z when the turn leaves nothing horizontal.
[[nodiscard]] glm::vec3 facing(const glm::quat& rotation);

// Burns the cooldown, the speed time and the hold time by `dt`, none below 0.
void burn(Run& run, float dt);
// The ability that fires this frame: the action was given, the hero stands, the run plays at
// level 5 or more with a class that has one, it is not cooling down and exactly one hero exists.
[[nodiscard]] const MobilityDef* ready(const Run& run, bool pressed, Phase phase, std::size_t heroes);

// One foe as the ability sees it.
struct FoeAt {
    engine::Entity entity;
    glm::vec3 position{0.0f};
    bool dying = false;
    bool boss = false;
};

// What one use of the ability does beyond the run's fields.
struct Use {
    engine::Entity cast_target;             // the cast visual's target: the hero or the charged foe
    std::optional<glm::vec3> destination;   // Blink and Charge: where the hero goes, before the ground
    float yaw = 0.0f;                       // with a destination: the hero's new turn
    std::optional<engine::Entity> stunned;  // Charge: the foe it stuns
    std::vector<engine::Entity> feared;     // Howl: the foes it sends fleeing, in query order
};

// Fires `def` for the hero `hero` standing at `at` turned by `rotation`, aimed at `aim` when that
// counts, inside `arena`, among `foes` in query order. Sets the run's speed, hold and cooldown.
[[nodiscard]] Use use(const MobilityDef& def, engine::Entity hero, glm::vec3 at, const glm::quat& rotation,
                      std::optional<glm::vec3> aim, const Circle& arena, std::span<const FoeAt> foes, Run& run);

// The system, every frame of the virtual clock: burns the timers, then fires the ability when the
// mobility action asks for it. A blink or charge puts the hero at its destination on the ground;
// the stun of a charge and the fear of a howl land on the foes at once, so the foes' own turn of
// this frame already finds them held (a charged foe cannot strike the hero standing beside it).
void cast_mobility(engine::Res<engine::VirtualTime> time, engine::Res<input::Actions> actions,
                   engine::Res<engine::State<Phase>> phase, engine::ResMut<Run> run, Terrain terrain,
                   engine::Query<engine::Entity, engine::Mut<engine::Transform>, engine::With<Hero>> heroes,
                   engine::Query<engine::Entity, const engine::Transform&, engine::Mut<enemies::Enemy>,
                                 engine::Without<Hero>>
                       foes,
                   engine::Res<Selection> selection, engine::Res<AimPoint> aim, Fx fx);

// `cast_mobility` as the plug-in places it.
engine::SystemConfigs make_cast_mobility();
// What `cast_mobility` reads and writes beyond the run: the aim point, the visuals' sequence and
// messages, and the blows; each only where it is not there yet.
void install(engine::App& app);

}  // namespace mobility

}  // namespace quarnel_app::skarrow
