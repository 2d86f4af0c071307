/*
 * Registers the blob-shadow systems with the app: the texture load at start-up, the upkeep of
 * shadow entities and their triangles in Update, and the hand-over to the effect lane in
 * PostUpdate.
 */
#include "quarnel_app/game/blob_shadow/plugin.hpp"

#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/game/blob_shadow/shadow.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::blob_shadow {

void BlobShadowPlugin::build(engine::App& app) {
    app.add_systems(engine::Startup, engine::system<&setup_shadow_assets>("quarnel_app::blob_shadow::setup_shadow_assets")
                                         .after(quarnel_assets::AssetSet));
    // Chained so that update_shadows works on the set of shadows sync_shadows has just settled,
    // and a new shadow gets its triangles in the same frame.
    std::vector<engine::SystemConfigs> pair;
    pair.push_back(engine::system<&sync_shadows>("quarnel_app::blob_shadow::sync_shadows"));
    pair.push_back(engine::system<&update_shadows>("quarnel_app::blob_shadow::update_shadows"));
    app.add_systems(engine::Update,
                    engine::SystemConfigs(std::move(pair)).chain().after(quarnel_world::schedule::WorldStage::Input));
    // push_shadows returns without drawing when this resource is absent.
    app.init_resource<quarnel_world::lane::EffectQuads>();
    app.add_systems(engine::PostUpdate, engine::system<&push_shadows>("quarnel_app::blob_shadow::push_shadows")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::lane::begin_effect_frame>());
}

}  // namespace quarnel_app::blob_shadow
