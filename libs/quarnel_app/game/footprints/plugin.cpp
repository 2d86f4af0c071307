/*
 * Wires the footprint feature into the app: textures load at start-up, footstep events become
 * prints during Update, and PostUpdate ages and draws them. The Footprints resource carries the
 * prints from one stage to the next.
 */
#include "quarnel_app/game/footprints/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/footprints/footprints.hpp"
#include "quarnel_app/game/footprints/prints.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::footprints {

void FootprintsPlugin::build(engine::App& app) {
    app.init_resource<Footprints>();
    // The message spawn_footprints reads; fire_go_anim_events in go_anim writes it too.
    app.add_message<creature_anim::AnimSoundEvent>();
    app.add_systems(engine::Startup,
                    engine::system<&load_ink>("quarnel_app::footprints::load_ink").after(quarnel_assets::AssetSet));
    // A map change leaves the prints alone: they go only by age or by the cap.
    app.add_systems(engine::Update, engine::system<&spawn_footprints>("quarnel_app::footprints::spawn_footprints")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
    app.init_resource<quarnel_world::lane::EffectQuads>();
    // Ordered after begin_effect_frame, so that the quads go into an effect frame that has already
    // been begun.
    app.add_systems(engine::PostUpdate, engine::system<&push_footprints>("quarnel_app::footprints::push_footprints")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::lane::begin_effect_frame>());
}

}  // namespace quarnel_app::footprints
