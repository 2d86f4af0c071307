/*
 * Keeps a depth pre-fill child in step with each fading part. A first pass over the sources
 * decides from the mesh tag whether to spawn or despawn the child, and a second pass copies tag
 * and mesh from source to child. The two entities point at each other through ZfillTwin and
 * ZfillTwinOf, and the link on the source is what tells the next frame that a child is already
 * armed.
 */
#include "quarnel_world/model_mat/zfill.hpp"

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace quarnel_world::model_mat {

using Mat3d = engine::MeshMaterial3d<ModelMaterial>;

bool fading(uint32_t tag) {
    const uint32_t a = tag & mesh_tag::kAlphaMask;
    // An alpha of 62 fades, while 0 and 63, the ends of the range, do not. An untagged value does
    // not count as fading, whatever its alpha bits say.
    return !mesh_tag::untagged(tag) && a != 0 && a != 63;
}

std::string zfill_trace_line(const char* verb, engine::Entity source, uint32_t tag) {
    return fmt::format("{} part={}v{} tag={:#010x}", verb, source.index, source.gen, tag);
}

namespace {
void trace(const char* verb, engine::Entity e, uint32_t tag) {
    if (quarnel_assets::trace::enabled_for("zfl")) quarnel_assets::trace::line("zfl", zfill_trace_line(verb, e, tag));
}
}  // namespace

void sync_zfill_twins(engine::World& w) {
    struct Source {
        engine::Entity e;
        MaterialHandle prefill;
        uint32_t tag;
        engine::Mesh3d mesh;
        std::optional<engine::Entity> twin;
    };
    // Copied out first, so that the spawns, inserts and removals below do not change the world
    // while the query is still walking it.
    std::vector<Source> sources;
    for (auto [e, mats, tag, mesh, twin] : w.query<engine::Entity, const FadeMaterials&, const engine::MeshTag&, const engine::Mesh3d&,
                                                   engine::Opt<const ZfillTwin>, engine::Without<ZfillTwinOf>>()) {
        if (!mats.prefill) continue;
        sources.push_back({e, *mats.prefill, tag.v, mesh, twin ? std::optional(twin->twin) : std::nullopt});
    }
    for (const Source& s : sources) {
        const bool f = fading(s.tag);
        if (f && !s.twin) {
            const auto* gt = w.get<engine::GlobalTransform>(s.e);
            engine::Entity t = w.spawn(s.mesh, Mat3d{s.prefill}, engine::MeshTag{s.tag}, engine::Transform{},
                                       gt ? *gt : engine::GlobalTransform{}, engine::Visibility::Inherited, ZfillTwinOf{s.e});
            if (const auto* layers = w.get<engine::RenderLayers>(s.e)) w.insert(t, *layers);
            w.insert(t, engine::ChildOf{s.e});
            w.insert(s.e, ZfillTwin{t});
            trace("arm", s.e, s.tag);
        } else if (!f && s.twin) {
            // The child may already have been despawned by other means, hence the check. The link
            // on the source goes either way, which lets a later fade arm a new child.
            if (w.alive(*s.twin)) engine::despawn_recursive(w, *s.twin);
            w.remove<ZfillTwin>(s.e);
            trace("release", s.e, s.tag);
        }
    }
    for (auto [of, tag, mesh] : w.query<const ZfillTwinOf&, engine::Mut<engine::MeshTag>, engine::Mut<engine::Mesh3d>,
                                        engine::Without<FadeMaterials>>()) {
        const auto* st = w.get<engine::MeshTag>(of.source);
        const auto* sm = w.get<engine::Mesh3d>(of.source);
        if (!st || !sm || !w.has<FadeMaterials>(of.source) || w.has<ZfillTwinOf>(of.source)) continue;
        // edit() is reached only when the values differ, so a steady twin is not written every
        // frame.
        if (tag->v != st->v) tag.edit().v = st->v;
        if (mesh->h != sm->h) mesh.edit().h = sm->h;
    }
}

}  // namespace quarnel_world::model_mat
