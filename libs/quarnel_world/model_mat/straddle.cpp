/*
 * Finds the units that touch a water surface, records their waterline in the clip table, and
 * maintains a second, far-side copy of each part that straddles. band_instances runs first: it
 * writes a row and a band flag for each unit it visits, then copies unit rows down to attached
 * models, so units must be done before attachments. Between it and sync_straddle_twins another
 * pass sets StraddlesWater on parts; the sync then spawns, releases and updates twins to match.
 * Rows are addressed by the skin's slot, and a row with a zero second value means no clipping.
 */
#include "quarnel_world/model_mat/straddle.hpp"

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/liquid/water_view.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/water_clip.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_world::model_mat {

using Mat3d = engine::MeshMaterial3d<ModelMaterial>;
using rig_palette::RigSkin;

namespace {

// A missing component counts as false, so models that never touch water do not get one. Once
// present it is switched rather than removed, and it is opened for writing only when the value
// differs, which keeps change detection quiet.
void write_band(engine::World& w, engine::Entity e, bool banded) {
    if (auto* b = w.get<ModelWaterBand>(e)) {
        if (b->v != banded) w.get_mut<ModelWaterBand>(e)->v = banded;
    } else if (banded) {
        w.insert(e, ModelWaterBand{true});
    }
}

// Tests the unit's bounding sphere against the water at its centre and writes the result to the
// unit's slot. The distance is the centre's height above the surface, so a centre at 12 with a
// distance of 2 gives a waterline of 10. A unit without bounds or without water gets a zero row.
void band_one(engine::World& w, WaterClips& clips, const liquid::WaterInterleave& water, float side, engine::Entity e) {
    const auto* gt = w.get<engine::GlobalTransform>(e);
    const auto* unit = w.get<WorldUnit>(e);
    const auto* skin = w.get<RigSkin>(e);
    if (!gt || !unit || !skin) return;
    glm::vec2 row(0.0f);
    bool banded = false;
    if (unit->bounds) {
        const glm::vec3 centre = glm::vec3(gt->m * glm::vec4(unit->bounds->center, 1.0f));
        if (const auto d = liquid::water_height(water, e, centre)) {
            const auto* band = w.get<ModelWaterBand>(e);
            // The radius is the half-diagonal scaled by the length of the matrix's first column,
            // which assumes uniform scale. A unit already banded gets 1 extra, so bobbing at the
            // edge does not flip it each frame: with scale 2 and half-diagonal 1.5 it enters at 3
            // and leaves beyond 4.
            const float radius = glm::length(glm::vec3(gt->m[0])) * glm::length(unit->bounds->half) +
                                 (band && band->v ? 1.0f : 0.0f);
            if (-radius <= *d && *d <= radius) {
                row = {centre.y - *d, side};
                banded = true;
            }
        }
    }
    // Written even when not banded, since otherwise the slot would keep the waterline of an
    // earlier frame.
    clips.set(skin->slot, row);
    write_band(w, e, banded);
}

// Gives an attached model the row of the nearest WorldUnit above it, so both are cut at the same
// waterline. It has no water test of its own and relies on the unit's row being up to date.
void chain_one(engine::World& w, WaterClips& clips, engine::Entity e) {
    const auto* skin = w.get<RigSkin>(e);
    const auto* parent = w.get<ParentModel>(e);
    if (!skin || !parent) return;
    glm::vec2 row(0.0f);
    engine::Entity at = parent->e;
    // Looks at no more than eight ancestors, which also ends the walk if the parent links form a
    // loop. Without a unit among them the row stays zero.
    for (int i = 0; i < 8 && w.alive(at); ++i) {
        if (w.has<WorldUnit>(at)) {
            if (const auto* s = w.get<RigSkin>(at)) row = clips.row(s->slot);
            break;
        }
        const auto* p = w.get<ParentModel>(at);
        if (!p) break;
        at = p->e;
    }
    clips.set(skin->slot, row);
    // The side is always 1 or -1 in a banded row, so zero there can only mean unbanded.
    write_band(w, e, !(row.y == 0.0f));
}

void trace(const char* label, engine::Entity part) {
    if (!quarnel_assets::trace::enabled_for("fx")) return;
    quarnel_assets::trace::line("fx", fmt::format("straddle-twin {} part={}v{}", label, part.index, part.gen));
}

}  // namespace

void band_instances(engine::World& w, BandState& st) {
    auto* clips = w.res_mut_untracked<WaterClips>();
    if (!clips) return;
    const liquid::WaterInterleave water(w);
    const bool under = water.eye_under();
    const float side = under ? -1.0f : 1.0f;
    const engine::Tick index_tick = water.surfaces_tick();
    // Both stored values start empty, so the first run is a full one. Crossing the surface flips
    // the side in every banded row, and a changed water index can move the surface under units
    // that stood still.
    const bool full = !st.under || *st.under != under || st.index_tick != index_tick;
    st.under = under;
    st.index_tick = index_tick;

    const uint64_t before = clips->version;
    std::vector<engine::Entity> units;
    if (full) {
        for (auto [e] : w.query<engine::Entity, engine::With<WorldUnit, RigSkin, engine::GlobalTransform>>()) units.push_back(e);
    } else {
        // A unit can turn up in several of these queries and be banded twice. The answer holds,
        // because a band just set widens the range and a band just cleared narrows it.
        for (auto [e] : w.query<engine::Entity, engine::With<WorldUnit, RigSkin>, engine::Changed<engine::GlobalTransform>>())
            units.push_back(e);
        for (auto [e] : w.query<engine::Entity, engine::With<RigSkin>, engine::Changed<WorldUnit>>()) units.push_back(e);
        for (auto [e] : w.query<engine::Entity, engine::With<WorldUnit>, engine::Changed<RigSkin>>()) units.push_back(e);
        for (auto [e] : w.query<engine::Entity, engine::With<WorldUnit, RigSkin>,
                                engine::Changed<wmo_portal::interior::UnitWmoRoom>>())
            units.push_back(e);
    }
    for (engine::Entity e : units) band_one(w, *clips, water, side, e);

    std::vector<engine::Entity> attached;
    // A version change means some unit row may differ, so all attached models copy again.
    // Otherwise only those with a changed skin or parent link need it.
    if (clips->version != before) {
        for (auto [e] : w.query<engine::Entity, engine::With<RigSkin, ParentModel>, engine::Without<WorldUnit>>()) attached.push_back(e);
    } else {
        for (auto [e] : w.query<engine::Entity, engine::With<ParentModel>, engine::Without<WorldUnit>, engine::Changed<RigSkin>>())
            attached.push_back(e);
        for (auto [e] : w.query<engine::Entity, engine::With<RigSkin>, engine::Without<WorldUnit>, engine::Changed<ParentModel>>())
            attached.push_back(e);
    }
    for (engine::Entity e : attached) chain_one(w, *clips, e);
    // The table was fetched untracked, so tracked access is requested only when its version moved,
    // and frames without a change do not mark it.
    if (clips->version != before) w.res_mut<WaterClips>();
}

// Works in two passes: the first arms and releases twins from a list gathered beforehand, as
// spawning and despawning must not happen inside the query. The second brings the surviving and
// new twins in line with their parts.
void sync_straddle_twins(engine::World& w) {
    const auto* twins = w.res<FarSideTwins>();
    if (!twins) return;
    struct Part {
        engine::Entity e;
        bool straddles;
        std::optional<engine::Entity> twin;
    };
    std::vector<Part> parts;
    for (auto [e, s, t] : w.query<engine::Entity, engine::Opt<const StraddlesWater>, engine::Opt<const StraddleTwin>,
                                  engine::Or<engine::With<StraddlesWater>, engine::With<StraddleTwin>>,
                                  engine::Without<StraddleTwinOf>>())
        parts.push_back({e, s != nullptr, t ? std::optional(t->twin) : std::nullopt});
    for (const Part& p : parts) {
        if (p.twin && !p.straddles) {
            if (w.alive(*p.twin)) engine::despawn_recursive(w, *p.twin);
            w.remove<StraddleTwin>(p.e);
            trace("release", p.e);
        } else if (!p.twin && p.straddles) {
            const auto* mat = w.get<Mat3d>(p.e);
            const auto* mesh = w.get<engine::Mesh3d>(p.e);
            const auto* tag = w.get<engine::MeshTag>(p.e);
            // A part whose mesh is parked has no Mesh3d and is passed over here until the mesh
            // returns.
            if (!mat || !mesh || !tag) continue;
            auto far = twins->far_of(mat->h);
            if (!far) continue;  // the next frame tries again
            const auto* gt = w.get<engine::GlobalTransform>(p.e);
            // The twin is a child with an identity local transform, so it follows the part
            // exactly. Starting from the part's world transform keeps it from sitting at the
            // origin before transforms are next propagated.
            engine::Entity t = w.spawn(*mesh, Mat3d{*far}, *tag, engine::Transform{}, gt ? *gt : engine::GlobalTransform{},
                                       engine::Visibility::Inherited, StraddleTwinOf{p.e});
            // Bounds, culling exemption and render layers are copied so that the twin is culled
            // and shown in the same views as its part.
            if (const auto* box = w.get<engine::Aabb>(p.e)) w.insert(t, *box);
            if (w.has<engine::NoFrustumCulling>(p.e)) w.insert(t, engine::NoFrustumCulling{});
            if (const auto* layers = w.get<engine::RenderLayers>(p.e)) w.insert(t, *layers);
            w.insert(t, engine::ChildOf{p.e});
            w.insert(p.e, StraddleTwin{t});
            trace("arm", p.e);
        }
    }
    std::vector<std::pair<engine::Entity, engine::Entity>> pairs;
    for (auto [e, of] : w.query<engine::Entity, const StraddleTwinOf&>()) pairs.emplace_back(e, of.part);
    for (auto [t, part] : pairs) {
        // Skips twins whose part is gone, is itself a twin, or has neither straddle component
        // left.
        if (!w.alive(part) || w.has<StraddleTwinOf>(part) || !(w.has<StraddlesWater>(part) || w.has<StraddleTwin>(part))) continue;
        const auto* ptag = w.get<engine::MeshTag>(part);
        const auto* pmesh = w.get<engine::Mesh3d>(part);
        const auto* pmat = w.get<Mat3d>(part);
        if (!ptag || !pmesh || !pmat) continue;
        // Each value is compared before it is opened for writing, so a twin already in step is not
        // marked as changed.
        if (const auto* tt = w.get<engine::MeshTag>(t); tt && tt->v != ptag->v) w.get_mut<engine::MeshTag>(t)->v = ptag->v;
        if (const auto* tm = w.get<engine::Mesh3d>(t); tm && tm->h != pmesh->h) w.get_mut<engine::Mesh3d>(t)->h = pmesh->h;
        // When the part's current material has no far twin yet, the twin keeps its previous one.
        if (auto far = twins->far_of(pmat->h))
            if (const auto* tmat = w.get<Mat3d>(t); tmat && tmat->h != *far) w.get_mut<Mat3d>(t)->h = *far;
    }
}

}  // namespace quarnel_world::model_mat
