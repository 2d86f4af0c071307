#include "quarnel_world/model_mat/plugin.hpp"

#include <memory>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/render/extended_material.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/park.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/model_mat/straddle.hpp"
#include "quarnel_world/model_mat/vis_trace.hpp"
#include "quarnel_world/model_mat/visibility.hpp"
#include "quarnel_world/model_mat/water_clip.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/model_mat/zfill.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::model_mat {

namespace {
// The engine store of model materials, its upkeep and its render items: made here when no one
// before made it.
void ensure_material_type(engine::App& app) {
    using P = engine::ExtendedMaterialPlugin<quarnel_assets::materials::GameModelExt>;
    if (!app.is_plugin_added<P>()) app.add_plugin(std::make_unique<P>());
}
}  // namespace

void model_render_plugin(engine::App& app) {
    using namespace engine;
    ensure_material_type(app);
    app.init_resource<FarSideTwins>();
    auto classify = std::make_shared<ClassifyState>();
    app.add_systems(Update, system("classify_water_side", [classify](World& w) { classify_water_side(w, *classify); })
                                .in_set(WaterSideSet)
                                .after(liquid::SubmersionVerdict)
                                .after(FadeChainSet)
                                .before(ModelVisSet));
    auto vis = std::make_shared<VisState>();
    app.add_systems(Update, system("apply_model_visibility", [vis](World& w) { apply_model_visibility(w, *vis); })
                                .in_set(ModelVisSet)
                                .after(wmo_portal::WmoPvsSet));
    add_vis_trace(app);
    app.init_resource<ModelMaterials>();
    app.add_message<terrain::MapChange>();
    app.add_systems(Update, system("scope_model_materials", [](World& w) {
                        auto* cache = w.res_mut_untracked<ModelMaterials>();
                        const auto* state = w.res<terrain::ArtScopeState>();
                        auto* census = w.res_mut_untracked<terrain::ArtCensus>();
                        if (cache && state && census) terrain::apply_art_scope(*state, *census, *cache, 1);
                    }));
    app.add_systems(Update, system("evict_model_materials",
                                   [](MessageReader<terrain::MapChange> changes, Option<ResMut<ModelMaterials>> cache) {
                                       const size_t unread = changes.read().size();
                                       if (unread > 0 && cache) evict_model_materials((*cache).edit(), unread);
                                   }));
    auto& store = app.world().init_resource<MaterialStore>();
    if (!app.world().has_resource<doodad_anim::LaneMaterialsRef>())
        app.world().insert_resource(doodad_anim::LaneMaterialsRef{std::make_shared<ParkedLaneMaterials>(store)});
    app.add_systems(PostUpdate, system<&parked::realize_bound>()
                                    .before(labels::AssetEvents)
                                    .before(labels::VisibilityPropagate));
    if (!parking_off())
        app.add_systems(Update, system<&park_hidden_parts>().after(ModelVisSet));
}

void model_fade_plugin(engine::App& app) { fade_plugin(app); }

void zfill_plugin(engine::App& app) {
    using namespace engine;
    app.add_systems(PostUpdate, system<&sync_zfill_twins>().in_set(ZfillSet));
}

void straddle_plugin(engine::App& app) {
    using namespace engine;
    add_water_clips(app);
    auto band = std::make_shared<BandState>();
    app.add_systems(Update, system("band_instances", [band](World& w) { band_instances(w, *band); })
                                .after(liquid::SubmersionVerdict)
                                .before(WaterSideSet));
    app.add_systems(PostUpdate, system<&sync_straddle_twins>().after(ZfillSet));
}

}  // namespace quarnel_world::model_mat
