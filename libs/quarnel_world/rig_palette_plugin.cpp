// The palette plug-in: the rows of rigs whose joints are entities, the riders, the publication to
// the render world and the upload into the GPU buffers.
#include <set>

#include <fmt/format.h>

#include "engine/core/time.hpp"
#include "quarnel_world/rig_census.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"
#include "quarnel_world/rig_rider.hpp"

namespace quarnel_world::rig_palette {

void compute_rig_palettes(engine::World& w, std::set<engine::Entity>& owed) {
    // Owners whose joints moved, and those still owed rows because their bind poses were loading:
    // without the latter a rig that stops moving before its bind poses arrive would stay collapsed.
    std::set<engine::Entity> owners;
    std::swap(owners, owed);
    for (auto [j] : w.query<const RigJoint&, engine::Changed<engine::GlobalTransform>>()) owners.insert(j.owner);
    if (owners.empty()) return;
    auto* pal = w.res_mut_untracked<RigPalettes>();
    const auto* ibps = w.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
    if (!pal) return;
    bool touched = false;
    for (auto owner : owners) {
        const auto* skin = w.alive(owner) ? w.get<RigSkin>(owner) : nullptr;
        if (!skin) continue;
        const auto* ibp = ibps ? ibps->get(skin->inverse_bindposes) : nullptr;
        if (!ibp) {
            owed.insert(owner);
            continue;
        }
        const auto* og = w.get<engine::GlobalTransform>(owner);
        const glm::vec3 origin = og ? rebase_origin(og->translation()) : glm::vec3(0.0f);
        const size_t n = std::min({skin->joints.size(), ibp->matrices.size(), size_t(skin->bones)});
        pal->rows_written += uint32_t(n);
        pal->set_origin(skin->slot, origin);
        pal->rows_make_mut();
        touched = true;
        for (size_t i = 0; i < n; ++i) {
            const auto* g = w.get<engine::GlobalTransform>(skin->joints[i]);
            if (!g) continue;
            glm::mat4 b = ibp->matrices[i];
            b[0][3] = b[1][3] = b[2][3] = 0, b[3][3] = 1;
            pal->write_bone(skin->base + uint32_t(i), rebase_global(g->m, origin) * b);
        }
        if (n > 0) pal->dirty.push_back({skin->base, uint32_t(n), skin->slot < kSlots && pal->mirrored[skin->slot] != 0});
    }
    if (touched) w.res_mut<RigPalettes>();
}

namespace {

// The census line every rig_census_every() seconds of real time; the next due time is the system's own.
void census_rig_palettes_system(engine::World& w, engine::Local<float> next_census) {
    const auto* clock = w.res<engine::RealTime>();
    if (!clock) return;
    if (auto line = census_rig_palettes(w, clock->elapsed_secs(), *next_census, rig_census_every()))
        fmt::print(stderr, "{}\n", *line);
}

void compute_rig_palettes_system(engine::World& w, engine::Local<std::set<engine::Entity>> owed) {
    compute_rig_palettes(w, *owed);
}

void write_rig_riders_system(engine::World& w, engine::Local<std::vector<glm::mat4>> scratch) {
    rig_rider::write_rig_riders(w, *scratch);
}

// Publishes only when rows were written or the slots or origin moved since the last extract: the
// palettes are never marked by it, the extract only when something is published.
void publish_rig_palettes(engine::ResMut<RigPalettes> pal, engine::ResMut<RigPaletteExtract> ex) {
    auto& p = pal.bypass_change_detection();
    if (!(p.dirty.empty() && ex.get().slot_version == p.slot_version && ex.get().origin_version == p.origin_version))
        publish(p, ex.edit());
}

// The extract holds only shared references, so copying it every frame is cheap. It is inserted into
// the render world whether or not it is there yet, so the system keeps the whole world.
void extract_rig_palettes(engine::World& sub) {
    const auto* mw = sub.res<engine::MainWorld>();
    if (!mw || !mw->world) return;
    if (const auto* ex = mw->world->res<RigPaletteExtract>()) sub.insert_resource(*ex);
    if (const auto* m = mw->world->res<RigPaletteMirrors>()) sub.insert_resource(*m);
}

// The upload decides by versions and by the identity of the dirty list what to write.
void upload_rig_palettes(engine::Option<engine::Res<RigPaletteExtract>> ex,
                         engine::Option<engine::Res<SharedLightTarget>> target,
                         engine::Option<engine::Res<RigPaletteMirrors>> mirrors,
                         engine::Local<UploadedGenerations> uploaded) {
    if (!ex) return;
    upload(**ex, *uploaded, target ? (*target)->buffer.get() : nullptr, mirrors ? &**mirrors : nullptr);
}

}  // namespace

void plugin(engine::App& app) {
    using namespace engine;
    app.init_resource<RigPalettes>();
    app.init_resource<RigPaletteExtract>();
    app.init_resource<RigPaletteMirrors>();
    install_free_rig_skin(app.world());

    app.add_systems(Update, system<&census_rig_palettes_system>("census_rig_palettes"));
    app.add_systems(PostUpdate,
                    group(system<&compute_rig_palettes_system>("compute_rig_palettes"),
                          system<&write_rig_riders_system>("write_rig_riders"),
                          system<&publish_rig_palettes>())
                        .chain()
                        .after(billboard::BillboardPlace)
                        .before(labels::CheckVisibility));

    SubApp* render = app.render_app();
    if (!render) return;
    render->add_systems(ExtractSchedule, system<&extract_rig_palettes>());
    render->add_systems(Render, system<&upload_rig_palettes>().in_set(render::PrepareResources));
}

}  // namespace quarnel_world::rig_palette
