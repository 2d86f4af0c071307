/*
 * Registers the model-material systems and resources and fixes their order within a frame. In
 * Update, units are banded against the water, then parts are classified by water side, then
 * visibility is applied, then hidden parts are parked. In PostUpdate, parked materials in use go
 * live, and straddle twins are synced after the pre-fill twins. The plug-ins depend on each other
 * through shared set labels and resources: the straddle sync does nothing without the FarSideTwins
 * resource that the model render plug-in creates.
 */
#include "quarnel_world/model_mat/plugin.hpp"

#include <memory>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/extended_material.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/material_store.hpp"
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
using engine::Local;
using engine::MessageReader;
using engine::Option;
using engine::Res;
using engine::ResMut;

// The systems over the whole world keep their per-system state here, one instance each.
void classify_water_side_system(engine::World& w, Local<ClassifyState> st) { classify_water_side(w, *st); }
// The Local state lasts from frame to frame and belongs to this system alone, so the function it
// wraps can compare with its previous run.
void apply_model_visibility_system(engine::World& w, Local<VisState> st) { apply_model_visibility(w, *st); }
void band_instances_system(engine::World& w, Local<BandState> st) { band_instances(w, *st); }

// Keeps the model-material cache to the art of the places in scope; reads and trims without a
// change mark.
void scope_model_materials(Option<ResMut<ModelMaterials>> cache, Option<Res<terrain::ArtScopeState>> state,
                           Option<ResMut<terrain::ArtCensus>> census) {
    if (cache && state && census)
        terrain::apply_art_scope(**state, (*census).bypass_change_detection(), (*cache).bypass_change_detection(), 1);
}

// A map change drops the cached model materials of the map left.
void evict_model_materials_on_map_change(MessageReader<terrain::MapChange> changes,
                                         Option<ResMut<ModelMaterials>> cache) {
    // Reading comes before the cache test, so the messages are read even when there is no cache.
    // Two map changes waiting together lead to one eviction call with a count of 2.
    const size_t unread = changes.read().size();
    if (unread > 0 && cache) evict_model_materials((*cache).edit(), unread);
}
}  // namespace

void model_render_plugin(engine::App& app) {
    using namespace engine;
    add_material_store<quarnel_assets::materials::GameModelExt>(app);
    app.init_resource<FarSideTwins>();
    // Runs between its inputs and its consumer: the submersion verdict and the fades must be
    // settled first, and the visibility pass that follows must see this frame's classification.
    app.add_systems(Update, system<&classify_water_side_system>("classify_water_side")
                                .in_set(WaterSideSet)
                                .after(liquid::SubmersionVerdict)
                                .after(FadeChainSet)
                                .before(ModelVisSet));
    app.add_systems(Update, system<&apply_model_visibility_system>("apply_model_visibility")
                                .in_set(ModelVisSet)
                                .after(wmo_portal::WmoPvsSet));
    add_vis_trace(app);
    app.init_resource<ModelMaterials>();
    app.add_message<terrain::MapChange>();
    app.add_systems(Update, system<&scope_model_materials>());
    app.add_systems(Update, system<&evict_model_materials_on_map_change>("evict_model_materials"));
    auto& store = app.world().init_resource<MaterialStore>();
    // A LaneMaterialsRef that is already in the world is kept, so code that wants its own must
    // insert it before this plug-in runs.
    if (!app.world().has_resource<doodad_anim::LaneMaterialsRef>())
        app.world().insert_resource(doodad_anim::LaneMaterialsRef{std::make_shared<ParkedLaneMaterials>(store)});
    // Values inserted ahead of the asset-event step can be reported in the same frame. Running
    // ahead of visibility propagation means the view visibility read here is still the previous
    // frame's.
    app.add_systems(PostUpdate, system<&parked::realize_bound>()
                                    .before(labels::AssetEvents)
                                    .before(labels::VisibilityPropagate));
    // The switch is read once, while the app is being built. When it is present the system is
    // never added, so parking costs nothing per frame and cannot be turned on later.
    if (!parking_off())
        app.add_systems(Update, system<&park_hidden_parts>().after(ModelVisSet));
}

void model_fade_plugin(engine::App& app) { fade_plugin(app); }

void zfill_plugin(engine::App& app) {
    using namespace engine;
    // Membership in ZfillSet is what lets the straddle sync order itself after this system.
    app.add_systems(PostUpdate, system<&sync_zfill_twins>().in_set(ZfillSet));
}

void straddle_plugin(engine::App& app) {
    using namespace engine;
    add_water_clips(app);
    // Banding must come before the water-side pass, which decides from this frame's bands which
    // parts straddle. It also needs the water-clip table added above, and returns at once without
    // it.
    app.add_systems(Update, system<&band_instances_system>("band_instances")
                                .after(liquid::SubmersionVerdict)
                                .before(WaterSideSet));
    app.add_systems(PostUpdate, system<&sync_straddle_twins>().after(ZfillSet));
}

}  // namespace quarnel_world::model_mat
