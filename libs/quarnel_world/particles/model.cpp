/*
 * Draws particles as small meshes by keeping pool entities in step with the live particles of
 * their emitter. update_model_particles first grows the pools that are too small, then walks the
 * emitters again and copies the pose of particle j onto group j, or hides the group when there is
 * no such particle. slot_pose converts a particle to world space, and slot_material gives a new
 * pool entity its own material. Groups are reused rather than removed; the hook set by
 * despawn_pools_with_emitters takes them away with their emitter.
 */
#include "quarnel_world/particles/model.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/forms.hpp"

namespace quarnel_world::particles::model {

namespace {

using engine::Entity;
using engine::World;
using model_mat::ModelMaterial;

// The submesh's own material, never shared: built from the batch facts the cache would key on,
// but added as a fresh asset for this one pool entity.
engine::Handle<ModelMaterial> slot_material(World& w, const quarnel_assets::model::ModelSubmesh& sub, float scale_factor) {
    const model_mat::MatFacts facts = model_mat::M2BatchMaterials::facts_of(sub, 0);
    const uint32_t generation = w.res<model_mat::LightBinding>() ? w.res<model_mat::LightBinding>()->generation : 0;
    const auto key = model_mat::MatKey::of(facts, sub.texture ? std::optional(sub.texture->id()) : std::nullopt, generation);
    // The pointer is used unchecked: update_model_particles returns early when this store is
    // missing, and another caller must make the same check.
    auto* store = w.res_mut_untracked<engine::Assets<ModelMaterial>>();
    ModelMaterial material = model_mat::build_material(key, sub.texture);
    // Set before the asset exists: a fresh asset is uploaded whole, so no extra modification.
    set_last_rung(material, scale_factor);
    return store->add(std::move(material));
}

}  // namespace

float reach_rung(float scale_factor) {
    // Only NaN differs from itself; without this case it would pass through std::max and std::min
    // and come out as NaN.
    if (!(scale_factor == scale_factor)) return 32.0f;
    // 2.3 gives 2 + 1 = 3, -1 gives 1 and 40 is held to 32.
    return std::min(std::floor(std::max(scale_factor, 0.0f)) + 1.0f, 32.0f);
}

bool set_last_rung(ModelMaterial& material, float scale_factor) {
    if (material.ext.fade_mode != kReachRungFade) return false;
    const float rung = quarnel_m2::models::m2_batches::owner_last_rung_bucket(reach_rung(scale_factor));
    if (material.ext.last_rung == rung) return false;
    material.ext.last_rung = rung;
    return true;
}

engine::Handle<engine::Mesh> default_mesh() { return engine::Handle<engine::Mesh>::fixed(0x9A27'3E5Du); }

SlotPose slot_pose(const ParticleEmitter& e, const Particle& p) {
    SlotPose s;
    // A lifespan of zero or less counts as the end of life, which avoids the division.
    const float life = p.lifespan > 0.0f ? std::clamp(p.age / p.lifespan, 0.0f, 1.0f) : 1.0f;
    const auto sample = e.def.over_life.sample(life);
    s.colour = {sample.color[0], sample.color[1], sample.color[2]};
    const float k = (e.def.flags & flags::SizeFollowsScale) ? std::max(e.transform.scale.x, 0.0001f) : 1.0f;
    s.scale = sample.scale * k;
    // World-space particles are stored in the ride's frame while there is one, otherwise directly
    // in the world. Local-space ones are in model axes, so they pass through conv and then the
    // emitter's transform.
    if (!(e.def.flags & flags::LocalSpace)) {
        const bool ride = e.ride_frame.source.has_value();
        s.position = ride ? e.ride_frame.to_world(p.position) : p.position;
        s.rotation = (ride ? e.ride_frame.rotation() : glm::quat(1, 0, 0, 0)) * p.rotation;
    } else {
        const glm::vec3 v = conv(p.position, e.transform.scale);
        s.position = e.transform.rotation * v + e.transform.translation;
        s.rotation = e.transform.rotation * p.rotation;
    }
    // Opacity travels in the mesh tag, which is why the material colour is written with alpha 1.
    s.tag = mesh_tag::alpha_bits(sample.color[3] * e.alpha);
    return s;
}

void despawn_pools_with_emitters(World& w) {
    auto& hooks = w.hooks<ParticleEmitter>();
    // The earlier hook is captured by value and runs first. A further call would wrap the current
    // hook in another layer, so install this once per world.
    auto previous = hooks.on_remove;
    hooks.on_remove = [previous](World& w, Entity e) {
        if (previous) previous(w, e);
        const auto* em = w.get<ParticleEmitter>(e);
        if (!em || em->child_draws.empty()) return;
        // Copied out: the pool entities' own hooks may touch the world while they go.
        std::vector<Entity> pool;
        for (const auto& slot : em->child_draws) pool.insert(pool.end(), slot.begin(), slot.end());
        for (Entity d : pool) w.despawn(d);
    };
}

void update_model_particles(World& w) {
    auto* models = w.res<engine::Assets<quarnel_assets::m2::M2Model>>();
    auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>();
    auto* materials = w.res_mut_untracked<engine::Assets<ModelMaterial>>();
    if (!models || !meshes || !materials) return;
    auto& forms = w.init_resource<placements::ModelForms>();

    // Grow the pools first: spawning moves component storage, so it cannot happen while iterating.
    struct Grow {
        Entity emitter;
        size_t slots;
    };
    std::vector<Grow> grow;
    // Pools grow up to kMaxSlots and do not shrink here: with 200 live particles and 100 groups, n
    // is 128 and 28 groups are added.
    for (auto [e, em] : w.query<Entity, const ParticleEmitter&>()) {
        if (!em.geometry_model || em.hidden) continue;
        const size_t n = std::min(em.particles.size(), kMaxSlots);
        if (em.child_draws.size() < n) grow.push_back({e, n});
    }
    for (const Grow& g : grow) {
        const auto* em = w.get<ParticleEmitter>(g.emitter);
        const auto* m = models->get(em->geometry_model->id());
        if (!m) continue;  // tried again next frame
        // The same meshes as the model's placed parts, with their baked colours and billboard pivots.
        const placements::ModelKey key{0, em->geometry_model->id().untyped()};
        forms.ensure_now(key, placements::kStaticForm, m->submeshes, *meshes);
        const auto* list = forms.static_meshes(key);
        // Copied before the spawns below, as they may move the component em points to. The loop's
        // start index is likewise read before the first spawn.
        const float scale = em->scale_factor;
        std::vector<std::vector<Entity>> added;
        for (size_t slot = em->child_draws.size(); slot < g.slots; ++slot) {
            std::vector<Entity> group;
            for (size_t i = 0; i < m->submeshes.size(); ++i) {
                // The default mesh stands in when the form list is absent, too short or holds an
                // invalid handle, so a group still has one entity for each submesh.
                const auto mesh = list && i < list->size() && (*list)[i].mesh.id().valid() ? (*list)[i].mesh : default_mesh();
                const auto mat = slot_material(w, m->submeshes[i], scale);
                // Starts hidden at the identity; the pass below gives it a particle's pose.
                group.push_back(w.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Hidden,
                                        engine::InheritedVisibility{}, engine::ViewVisibility{}, engine::NoFrustumCulling{},
                                        engine::Mesh3d{mesh}, engine::MeshMaterial3d<ModelMaterial>{mat},
                                        engine::MeshTag{63}, ChildDraw{}));
            }
            added.push_back(std::move(group));
        }
        // Looked up afresh because the spawns may have invalidated em.
        auto* edit = w.get_mut<ParticleEmitter>(g.emitter);
        for (auto& group : added) edit->child_draws.push_back(std::move(group));
    }

    for (auto [e, em] : w.query<Entity, const ParticleEmitter&>()) {
        if (!em.geometry_model || em.hidden || !models->get(em.geometry_model->id())) continue;
        // Groups follow positions in the particle vector, not particular particles: when the first
        // of three dies, integrate_all shifts the others down, so groups 0 and 1 take over their
        // poses and group 2 is hidden.
        for (size_t j = 0; j < em.child_draws.size(); ++j) {
            const auto& slot = em.child_draws[j];
            if (j >= em.particles.size()) {
                for (Entity d : slot)
                    if (const auto* v = w.get<engine::Visibility>(d); v && *v != engine::Visibility::Hidden)
                        *w.get_mut<engine::Visibility>(d) = engine::Visibility::Hidden;
                continue;
            }
            const SlotPose pose = slot_pose(em, em.particles[j]);
            const engine::Transform t{pose.position, pose.rotation, glm::vec3(pose.scale)};
            const glm::vec4 colour(pose.colour, 1.0f);
            for (Entity d : slot) {
                if (!w.alive(d)) continue;
                // Values are compared through get first, so that get_mut is reached just when
                // something differs.
                if (const auto* cur = w.get<engine::Transform>(d); cur && !(*cur == t)) {
                    *w.get_mut<engine::Transform>(d) = t;
                    // The entity is spawned without a parent, so its global transform equals the
                    // local one and can be written directly.
                    if (auto* g = w.get_mut<engine::GlobalTransform>(d)) *g = engine::GlobalTransform::from(t);
                }
                if (const auto* v = w.get<engine::Visibility>(d); v && *v == engine::Visibility::Hidden)
                    *w.get_mut<engine::Visibility>(d) = engine::Visibility::Inherited;
                if (const auto* tag = w.get<engine::MeshTag>(d); tag && tag->v != pose.tag)
                    w.get_mut<engine::MeshTag>(d)->v = pose.tag;
                const auto* handle = w.get<engine::MeshMaterial3d<ModelMaterial>>(d);
                if (!handle) continue;
                const ModelMaterial* mat = materials->get(handle->h.id());
                if (mat && mat->base.base_color != colour) materials->get_mut(handle->h.id())->base.base_color = colour;
            }
        }
    }
}

}  // namespace quarnel_world::particles::model
