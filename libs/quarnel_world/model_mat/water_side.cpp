/*
 * Sorts translucent model parts by whether they lie on the eye's side of the water surface, and
 * gives those beyond it a far-side copy of their material. classify_water_side runs a full pass
 * when the eye crosses the surface, the water surfaces change or a sweep is due, and otherwise
 * visits only parts touched by a change. classify_part decides for one entity, sets or removes its
 * markers and swaps materials. The twins live in FarSideTwins, whose two maps must stay mirror
 * images and whose edit count tells whether others need to see a change.
 */
#include "quarnel_world/model_mat/water_side.hpp"

#include <cassert>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/liquid/water_view.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/model_mat/straddle.hpp"
#include "quarnel_world/model_mat/water_clip.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_world::model_mat {

namespace marker = quarnel_assets::materials::marker;
using Mat3d = engine::MeshMaterial3d<ModelMaterial>;

std::optional<MaterialHandle> FarSideTwins::far_of(const MaterialHandle& h) const {
    auto it = far.find(h.id());
    if (it == far.end()) return std::nullopt;
    return it->second;
}

std::optional<MaterialId> FarSideTwins::near_of(MaterialId twin) const {
    auto it = near.find(twin);
    if (it == near.end()) return std::nullopt;
    return it->second.id();
}

ModelMaterial far_twin_of(const ModelMaterial& source) {
    ModelMaterial t = source;
    // Two subtractions in 32-bit float, in this order, as the sort keys of the far pass expect.
    t.base.depth_bias = (t.base.depth_bias - 40000.0f) - 0.99f;
    // The markers are whole-number bits stored in a float. The clamp keeps the conversion to an
    // integer defined; a fraction is dropped, so 5.7 becomes 5 before the far bit is added.
    const float m = std::clamp(t.ext.clutter_fade.z, 0.0f, 65535.0f);  // NaN clamps to 0 below
    const uint32_t bits = m > 0.0f ? uint32_t(m) : 0u;
    t.ext.clutter_fade.z = float(bits | marker::far_copy);
    return t;
}

namespace {
// A source counts as present while parked as well: it is real, only not prepared yet.
std::optional<ModelMaterial> source_value(const MaterialStore& store, MaterialId id) { return parked::value_of(store, id); }
}  // namespace

// Returns the one twin of a source, making it on first use. Both maps and the edit count are
// updated together: far leads from source to twin, near back again.
MaterialHandle far_twin(FarSideTwins& twins, MaterialStore& store, const MaterialHandle& source) {
    if (auto it = twins.far.find(source.id()); it != twins.far.end()) return it->second;
    auto value = source_value(store, source.id());
    assert(value && "far_twin is only called for a present source");
    MaterialHandle twin = store.reserve_handle();
    store.insert(twin.id(), value ? far_twin_of(*value) : ModelMaterial{});
    twins.far.emplace(source.id(), twin);
    twins.near.emplace(twin.id(), source);
    ++twins.edits;
    return twin;
}

MaterialHandle far_resolved(const MaterialHandle& h, bool far, const FarSideTwins& twins) {
    if (!far) return h;
    if (auto t = twins.far_of(h)) return *t;
    return h;
}

// Overwrites the twin under its existing id, so parts that already use it pick up the new values
// without a change of handle. A source with no value at the moment leaves the twin as it was.
void refresh_twin(FarSideTwins& twins, MaterialStore& store, MaterialId source) {
    auto it = twins.far.find(source);
    if (it == twins.far.end()) return;
    const auto value = source_value(store, source);
    if (!value) return;
    // `far` holds the twin strongly, so its id cannot have gone stale.
    if (!store.insert(it->second.id(), far_twin_of(*value))) engine::fatal("far twin slot is strongly held");
}

namespace {

void trace_side(const char* label, engine::Entity e, glm::vec3 p) {
    if (!quarnel_assets::trace::enabled_for("fx")) return;
    quarnel_assets::trace::line("fx", fmt::format("{} mesh e={}v{} at=[{:.1f},{:.1f},{:.1f}]", label, e.index, e.gen, p.x, p.y, p.z));
}

// What one run shares between its classify_part calls. Without a clips table no part counts as
// straddling.
struct Ctx {
    engine::World& w;
    const liquid::WaterInterleave& water;
    const WaterClips* clips;
    FarSideTwins& twins;
    MaterialStore& store;
    bool under;
};

void set_material(engine::World& w, engine::Entity e, const MaterialHandle& h) {
    if (auto* m = w.get_mut<Mat3d>(e)) m->h = h;
}

// Settles one part in order: eligibility, then straddling, then side. Everything is read afresh
// from the world, so an entity listed twice finds nothing left to do on the second visit. seen is
// passed by the full pass only.
void classify_part(Ctx& c, std::set<MaterialId>* seen, engine::Entity e) {
    auto& w = c.w;
    if (!w.alive(e) || w.has<StraddleTwinOf>(e)) return;
    const auto* mat = w.get<Mat3d>(e);
    const auto* gt = w.get<engine::GlobalTransform>(e);
    if (!mat || !gt) return;
    // Parts that are not on layer 0 are skipped; a part without the component passes.
    if (const auto* layers = w.get<engine::RenderLayers>(e); layers && !(layers->mask & 1)) return;
    const MaterialHandle current = mat->h;
    MaterialHandle source = current;
    bool far = w.has<FarSideOfWater>(e);
    // A part already drawn with a twin is traced back to its source, so that a twin is not given a
    // twin of its own. It counts as far even if the marker is missing.
    if (auto it = c.twins.near.find(current.id()); it != c.twins.near.end()) {
        source = it->second;
        far = true;
    }
    const bool doodad = w.has<DoodadFade>(e);
    const bool has_far = w.has<FarSideOfWater>(e), has_straddle = w.has<StraddlesWater>(e);
    const auto value = source_value(c.store, source.id());
    const bool eligible = value && value->base.alpha == engine::AlphaMode::Blend && value->ext.model_flags.x <= 0.5f &&
                          !(value->ext.markers() & marker::skybox);
    if (!eligible) {
        // An ineligible part loses both markers and returns before its source is noted as seen, so
        // it does not keep a twin alive.
        if (has_far) w.remove<FarSideOfWater>(e);
        if (has_straddle) w.remove<StraddlesWater>(e);
        return;
    }
    if (seen) seen->insert(source.id());
    const glm::vec3 pos = gt->translation();
    const auto* tag = w.get<engine::MeshTag>(e);
    // Without a tag the slot is set to the table size, which the range test below rejects.
    const uint32_t slot = tag ? mesh_tag::rig_slot(tag->v) : kClipSlots;
    // A second component of 0 means no clip; the negated comparison lets NaN count as a clip.
    const bool straddles = tag && c.clips && slot < kClipSlots && !(c.clips->row(slot).y == 0.0f);
    if (straddles && !has_straddle) {
        trace_side("straddle", e, pos);
        w.insert(e, StraddlesWater{});
    } else if (!straddles && has_straddle) {
        trace_side("unstraddle", e, pos);
        w.remove<StraddlesWater>(e);
    }
    if (straddles) {
        // A straddling part goes back to its source material and loses the far marker, yet the
        // twin is made anyway, so that the source has an entry in the map.
        far_twin(c.twins, c.store, source);
        if (far) {
            trace_side("near-side", e, pos);
            if (has_far) w.remove<FarSideOfWater>(e);
            // For props the material is left to apply_model_visibility, which chooses it from the
            // fade and the far marker.
            if (!doodad && current != source) set_material(w, e, source);
        }
        return;
    }
    const auto h = liquid::water_height(c.water, e, pos);
    const bool above = !h || *h >= 0.0f;
    // Far means that eye and part are on opposite sides. Eye under water and height 2 gives far,
    // as does eye above and height -1; eye under and height -1 gives near. No water at the part
    // counts as above.
    const bool should_far = above ? c.under : !c.under;
    if (should_far == far) return;
    if (should_far) {
        trace_side("far-side", e, pos);
        MaterialHandle twin = far_twin(c.twins, c.store, source);
        w.insert(e, FarSideOfWater{});
        if (!doodad) set_material(w, e, twin);
    } else {
        trace_side("near-side", e, pos);
        if (has_far) w.remove<FarSideOfWater>(e);
        if (!doodad && current != source) set_material(w, e, source);
    }
}

}  // namespace

void classify_water_side(engine::World& w, ClassifyState& st) {
    // Fetched untracked because quiet_frame tests this resource for changes: a tracked access here
    // would force a full visibility pass every frame.
    auto* twins = w.res_mut_untracked<FarSideTwins>();
    auto* store = w.res_mut_untracked<MaterialStore>();
    if (!twins || !store) return;
    const liquid::WaterInterleave water(w);
    const bool under = water.eye_under();
    const auto* clock = w.res<engine::FrameTime>();
    const float now = clock ? clock->elapsed_secs() : 0.0f;

    const uint64_t edits_before = twins->edits;
    // Refreshing a twin cannot set off another refresh: its id is a key of near, not of far, so an
    // event for the twin itself is passed over.
    if (const auto* events = w.res<engine::Messages<engine::AssetEvent<ModelMaterial>>>())
        while (const auto* ev = events->next(st.events))
            if (ev->kind == engine::AssetEvent<ModelMaterial>::Modified && twins->far.contains(ev->id))
                refresh_twin(*twins, *store, ev->id);

    if (const auto* removed = w.removals(engine::type_index<Mat3d>()); removed && removed->unread(st.removed) > 0) {
        while (removed->next(st.removed)) {
        }
        // The first removal sets the time and later ones do not move it: removals at 10.0 and 11.5
        // lead to one sweep at 12.0.
        if (!st.sweep_at) st.sweep_at = now + 2.0f;
    }

    const engine::Tick index_tick = water.surfaces_tick();
    // An empty st.under marks the first run. The old values are compared here before the lines
    // below overwrite them.
    const bool full = !st.under || *st.under != under || st.index_tick != index_tick || (st.sweep_at && now >= *st.sweep_at);
    st.under = under;
    st.index_tick = index_tick;

    Ctx c{w, water, w.res<WaterClips>(), *twins, *store, under};
    if (full) {
        st.sweep_at.reset();
        std::set<MaterialId> seen;
        // Collected before classifying, since classify_part adds and removes components, which
        // must not happen while the query is being walked.
        std::vector<engine::Entity> parts;
        for (auto [e] : w.query<engine::Entity, engine::With<Mat3d, engine::GlobalTransform>, engine::Without<StraddleTwinOf>>())
            parts.push_back(e);
        for (engine::Entity e : parts) classify_part(c, &seen, e);
        for (auto it = twins->far.begin(); it != twins->far.end();) {
            if (seen.contains(it->first)) {
                ++it;
                continue;
            }
            // A source that no eligible part used in this pass gives up its twin. The near entry
            // goes first, as its key is read from the far entry.
            twins->near.erase(it->second.id());
            it = twins->far.erase(it);
            ++twins->edits;
        }
    } else {
        std::vector<engine::Entity> parts;
        for (auto [e] : w.query<engine::Entity, engine::With<Mat3d>, engine::Changed<engine::GlobalTransform>>()) parts.push_back(e);
        for (auto [e] : w.query<engine::Entity, engine::With<Mat3d>, engine::Changed<engine::RenderLayers>>()) parts.push_back(e);
        for (auto [e] : w.query<engine::Entity, engine::Changed<Mat3d>>()) parts.push_back(e);
        std::vector<engine::Entity> roots;
        // A change on a root says nothing about its children's own components, so the whole
        // subtree is classified again.
        for (auto [e] : w.query<engine::Entity, engine::Changed<ModelWaterBand>>()) roots.push_back(e);
        // A unit that entered or left a room may now be on the other side of a pool's surface.
        for (auto [e] : w.query<engine::Entity, engine::Changed<wmo_portal::interior::UnitWmoRoom>>()) roots.push_back(e);
        for (engine::Entity r : roots) {
            parts.push_back(r);
            for (engine::Entity d : engine::descendants(w, r)) parts.push_back(d);
        }
        // No seen set: a partial pass cannot tell which sources are out of use, so it drops no
        // twins.
        for (engine::Entity e : parts) classify_part(c, nullptr, e);
    }
    // The tracked access marks the resource changed, and only when a twin was added or dropped.
    if (twins->edits != edits_before) w.res_mut<FarSideTwins>();
}

}  // namespace quarnel_world::model_mat
