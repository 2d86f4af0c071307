#include "quarnel_app/game/dressing/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/dressing/twist.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_world/colliders.hpp"

namespace quarnel_app::dressing {

void plugin(engine::App& app) {
    engine::World& w = app.world();
    w.init_resource<MergedFormsCache>();
    // The screens' looks and the booths' bakes, empty until a screen asks for a preview.
    w.init_resource<portrait::glue_booth::GluePreview>();
    w.init_resource<portrait::dressup::DressUpPreview>();
    w.init_resource<portrait::glue_booth::GluePreviewBake>();
    w.init_resource<portrait::glue_booth::GluePetBake>();
    w.init_resource<portrait::dressup::DressUpBake>();
    app.add_systems(engine::Update, engine::system<&despawn_orphans>("quarnel_app::dressing::despawn_orphans")
                                        .after(entities::EntityVisualsSet));
    // Transports carry their collision bodies along once their world transforms are known.
    app.add_systems(engine::PostUpdate, engine::system<&quarnel_world::terrain_stream::collider::follow_kinematic_bodies>("quarnel_world::follow_kinematic_bodies").after(engine::labels::TransformPropagate));
    twist_plugin(app);
}

}  // namespace quarnel_app::dressing
