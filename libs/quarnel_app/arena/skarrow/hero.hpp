// The arena's hero once it stands in the world: movement, facing and jumps from the frame's
// actions, the leash that keeps it inside the zone, the ground point under the cursor, the one
// world camera, and the vitals (the run's clock, timers, regeneration, marks, death and victory).
// `hurt_hero` is the one rule by which anything damages the hero.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/arena/skarrow/ground.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::skarrow::auto_ {
struct Auto;
}

namespace quarnel_app::skarrow::hero {

// Component of the hero entity; both fields 0 while it stands on the ground.
struct Hero {
    float jump_speed = 0.0f;   // upward speed of the jump in progress, yards per second
    float jump_height = 0.0f;  // height of the feet above the ground during a jump, yards
    bool operator==(const Hero&) const = default;
};

// The camera rig (resource); the free-camera choice and the zoom survive runs.
struct CamRig {
    static constexpr float kPitch = 1.0646509f;

    float distance = 30.0f;   // play camera's distance from its focus, 1.5 to 70 yards
    float menu_angle = 0.6f;  // the menu's orbiting camera, radians
    float yaw = 0.0f;         // free camera's turn about the vertical, radians
    float pitch = kPitch;     // free camera's elevation, radians
    bool free = false;        // movement follows the camera's yaw and the hero stops facing the cursor
};

// The ground point under the mouse cursor (resource); none whenever it cannot be found.
struct AimPoint {
    std::optional<glm::vec3> point;
    bool operator==(const AimPoint&) const = default;
};

// One blow of `amount` on the hero: nothing while immune, within the grace time after the last
// blow or fallen; else armour first (at least 1 gets through), then the shield, then health, and a
// new grace time. Returns what reached health.
float hurt_hero(Run& run, float amount);

// Spawns the hero of a class in a look at `position` (world axes), facing yaw 0: a level-60 unit
// of faction template 35 under the run's next unit serial, holding the class's items, with `Hero`
// and a fresh `Marks` on the helpful aura slots.
engine::Entity spawn_hero(engine::Commands& commands, Run& run, const data::ClassDef& class_, const Look& look,
                          glm::vec3 position);

// The served game's movement-flag bits the hero's `MovementState` carries.
inline constexpr std::uint32_t kForward = 0x1;
inline constexpr std::uint32_t kBackward = 0x2;
inline constexpr std::uint32_t kStrafeLeft = 0x4;
inline constexpr std::uint32_t kStrafeRight = 0x8;
inline constexpr std::uint32_t kFalling = 0x2000;

// A jump's launch speed and the gravity it falls by: airborne about 0.82 s, peaking near 1.64 yd.
inline constexpr float kJumpSpeed = 7.955547f;
inline constexpr float kGravity = 19.291105f;
inline constexpr float kVictoryClock = 900.0f;
inline constexpr float kFallenDelay = 3.0f;

// A zone's centre in world axes at the height of the served game's origin.
glm::vec3 zone_centre(const data::MapDef& zone);
// Keeps a position inside the zone: back to the centre beyond twice its radius, onto its edge
// beyond the radius; the height is kept except on the way back to the centre.
glm::vec3 leash(glm::vec3 position, const data::MapDef& zone);
// One frame of the jump: a press on the ground launches it; in the air it rises and falls until
// the feet reach the ground again.
void jump_step(Hero& hero, bool press, float dt);
// The movement flags for walking along the unit direction `m`, with the aiming direction `aim`
// when the hero faces the cursor.
std::uint32_t move_flags(glm::vec3 m, std::optional<glm::vec3> aim);
// Steps the zoom by the wheel's entries in order.
void zoom(CamRig& rig, std::span<const float> wheel);

// Where the camera stands and what it looks at.
struct CamPose {
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
};
// One frame of the camera rig around the focus, on the real frame time; `ground` gives the terrain
// height under a point, if any.
CamPose place(CamRig& rig, Phase phase, const input::Actions& actions, glm::vec3 focus, float real_dt,
              const std::function<std::optional<float>(glm::vec3)>& ground);

// What one frame of the vitals asks of the world.
struct VitalsStep {
    bool game_over = false;
    bool died = false;  // the hero fell this frame: its health field goes to 0 and its marks clear
    bool won = false;   // the run ended as a victory this frame
    std::optional<std::vector<std::uint32_t>> marks;  // the spells to show, when the hero lives on
};
// Advances the clock, the timers and healing by `dt` and tests death and the fifteen minutes.
VitalsStep vitals(Run& run, float dt);

// The ground point under a ray: the plane at the hero's height, refined up to three times by the
// terrain's height.
std::optional<glm::vec3> aim_ray(glm::vec3 origin, glm::vec3 direction, float hero_y,
                                 const std::function<std::optional<float>(glm::vec3)>& ground);

using HeroQuery = engine::Query<engine::Mut<engine::Transform>, engine::Mut<creature_anim::MovementState>, engine::Mut<Hero>>;

// Systems, in the orders of the arena's chains.
void drop_stray_buttons(engine::MessageReader<engine::platform::WindowFocused> focus,
                        engine::MessageReader<engine::platform::CursorLeft> left,
                        engine::Option<engine::ResMut<engine::platform::InputState>> input);
void aim_cursor(engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                engine::Query<const engine::Transform&, const engine::Camera&, const engine::Projection&,
                              engine::With<quarnel_world::view::WorldCamera>> cameras,
                engine::Query<const engine::Transform&, engine::With<Hero>, engine::Without<quarnel_world::view::WorldCamera>> heroes,
                Terrain terrain, engine::ResMut<AimPoint> aim);
// With auto-play on, its steering replaces the player's movement input, in world axes.
void drive_hero(engine::Res<engine::VirtualTime> time, engine::Res<input::Actions> actions,
                engine::Res<engine::State<Phase>> phase, engine::Res<Run> run, engine::Res<Selection> selection,
                engine::Res<CamRig> rig, engine::Res<AimPoint> aim, Terrain terrain,
                engine::Option<engine::ResMut<player::Player>> player, HeroQuery heroes,
                engine::Option<engine::Res<auto_::Auto>> autoplay);
void place_camera(engine::Res<engine::RealTime> time, engine::Res<engine::State<Phase>> phase,
                  engine::ResMut<CamRig> rig, engine::Res<input::Actions> actions,
                  engine::Option<engine::Res<player::Player>> player, Terrain terrain,
                  engine::Query<const engine::Transform&, engine::With<Hero>> heroes,
                  engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>, engine::Without<Hero>> cameras);
void hero_vitals(engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                 engine::ResMut<engine::NextState<Phase>> next,
                 engine::Query<engine::Entity, const net::Guid&, engine::Mut<net::ObjectStore>, engine::Mut<Marks>, engine::With<Hero>> heroes,
                 engine::MessageWriter<net::FieldChanged> changed, Fx fx);
// The display ids last shown in the hero's hands (main, off).
struct HeldDisplays {
    std::uint32_t main_hand = 0;
    std::uint32_t off_hand = 0;
    bool operator==(const HeldDisplays&) const = default;
};
void apply_equips(engine::Res<Run> run,
                  engine::Query<engine::Entity, const net::Guid&, engine::Mut<net::ObjectStore>, engine::With<Hero>> heroes,
                  engine::MessageWriter<net::FieldChanged> changed, engine::Local<HeldDisplays> memory);
void follow_map(engine::Res<Selection> selection, engine::Option<engine::ResMut<quarnel_world::terrain::CurrentMap>> map);
void daylight(engine::Option<engine::ResMut<quarnel_world::dev_state::DebugState>> debug);

// The systems as the arena's chains place them.
engine::SystemConfigs make_drop_stray_buttons();
engine::SystemConfigs make_aim_cursor();
engine::SystemConfigs make_drive_hero();
engine::SystemConfigs make_place_camera();
engine::SystemConfigs make_hazards_tick();
engine::SystemConfigs make_hero_vitals();
engine::SystemConfigs make_apply_equips();
engine::SystemConfigs make_follow_map();
engine::SystemConfigs make_daylight();

// The hero's resources and the messages its systems read and write, each only when absent.
void install(engine::App& app);

}  // namespace quarnel_app::skarrow::hero

namespace quarnel_app::skarrow {
using hero::AimPoint;
using hero::CamRig;
using hero::Hero;
}  // namespace quarnel_app::skarrow
