/*
 * Sets up the weapon trails' message, latch, white texture and per-frame drawing.
 */
#include "quarnel_app/game/weapon_trail/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/game/weapon_trail/messages.hpp"
#include "quarnel_app/game/weapon_trail/trails.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace quarnel_app::weapon_trail {

void WeaponTrailPlugin::build(engine::App& app) {
    app.add_message<TrailArm>();
    app.init_resource<TrailLatch>();
    app.add_systems(engine::Startup, engine::system<&init_trail_white>("quarnel_app::weapon_trail::init_trail_white"));
    // The drawing system only looks this buffer up and draws nothing when it is absent.
    app.init_resource<quarnel_world::lane::EffectQuads>();
    // The tips are placed with the weapon's global transform, so running before the rigs' worlds
    // are final would sample outdated positions.
    app.add_systems(engine::PostUpdate, engine::system<&draw_weapon_trails>("quarnel_app::weapon_trail::draw_weapon_trails")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::billboard::finalize_rig_worlds>()
                                            .after<&quarnel_world::lane::begin_effect_frame>());
}

}  // namespace quarnel_app::weapon_trail
