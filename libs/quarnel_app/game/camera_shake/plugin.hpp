// The camera shake: spell kits, big creatures' footsteps and death thuds and game objects' "$SHK"
// events start shakes from the camera-shake tables; every frame the live ones move the world camera.
//   shake   the shake law: live shakes, pruning, falloff, the camera offset
//   plugin  the systems: load_shakes (Startup, after the asset set); fire_shakes and fire_kit_shakes
//           (WorldStage::Present, not while CaptureMode exists); apply_camera_shake, registered
//           by the player's plug-in in the input stage after the camera control, so a shake
//           started in one frame moves the camera from the next frame on
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/camera_shake/shake.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_world::view {
struct WorldCamera;
}
namespace quarnel_app::entities {
struct Creatures;
}
namespace quarnel_app::player::view {
struct ViewSubject;
}
namespace quarnel_app::net::motion::spline {
struct Spline;
}

namespace quarnel_app::camera_shake {

// Movement flags that stop the shake or a footstep's.
inline constexpr uint32_t kSwimmingFlag = 0x00200000;
inline constexpr uint32_t kHoverFlag = 0x40000000;

void load_shakes(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

void fire_kit_shakes(engine::MessageReader<creature_anim::SpellKitShake> kits, engine::Option<engine::Res<Shakes>> shakes,
                     engine::ResMut<CameraShakes> live, engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::Query<const engine::GlobalTransform&> transforms);

void fire_shakes(engine::MessageReader<creature_anim::AnimSoundEvent> events, engine::Option<engine::Res<entities::Creatures>> creatures,
                 engine::Option<engine::Res<Shakes>> shakes, engine::ResMut<CameraShakes> live, engine::Option<engine::Res<engine::FrameTime>> time,
                 engine::Query<const engine::GlobalTransform&, engine::With<quarnel_world::view::WorldCamera>> cameras,
                 engine::Query<const net::NetEntity&, const engine::GlobalTransform&> emitters,
                 engine::Query<const engine::ChildOf&> parents, engine::Query<const net::NetEntity&> nets,
                 engine::Query<engine::Opt<const creature_anim::MovementState>, engine::Opt<const net::ObjectStore>> bodies);

void apply_camera_shake(engine::Option<engine::Res<player::view::ViewSubject>> view, engine::Query<engine::Entity, engine::With<net::Embodied>> embodied,
                        engine::Query<const engine::GlobalTransform&, engine::Opt<const creature_anim::MovementState>,
                                      engine::Opt<const net::motion::spline::Spline>>
                            subjects,
                        engine::Option<engine::ResMut<CameraShakes>> shakes, engine::Option<engine::Res<engine::FrameTime>> time,
                        engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>> cameras);

// Adds apply_camera_shake to Update after the given camera control set (the player's plug-in).
void add_apply_camera_shake(engine::App& app, const engine::SetLabel& after);

struct CameraShakePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::camera_shake::CameraShakePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::camera_shake
