// Particles drawn as models: the pool draws the model's shared mesh forms, so a particle model
// keeps the batch colours baked into its vertices, as the same model placed in the world does.
#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/model.hpp"
#include "quarnel_world/placements/forms.hpp"

namespace {

namespace qp = quarnel_world::placements;
using quarnel_world::particles::ParticleEmitter;

TEST(ModelParticles, PoolEntitiesDrawTheModelsSharedFormsWithTheirBakedColours) {
    engine::World w;
    auto& models = w.init_resource<engine::Assets<quarnel_assets::m2::M2Model>>();
    w.init_resource<engine::Assets<engine::Mesh>>();
    w.init_resource<engine::Assets<quarnel_world::model_mat::ModelMaterial>>();
    w.init_resource<qp::ModelForms>();  // the streamed world's, as the programs install it
    auto tinted = std::make_shared<quarnel_m2::models::types::RenderSubmesh>();
    tinted->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tinted->normals.assign(3, {0, 0, 1});
    tinted->uvs.assign(3, {0, 0});
    tinted->indices = {0, 1, 2};
    tinted->colors.assign(3, {1.0f, 0.25f, 0.0f, 1.0f});  // the batch's static colour
    quarnel_assets::m2::M2Model m;
    m.submeshes.resize(1);
    m.submeshes[0].submesh = tinted;
    const auto model = models.add(std::move(m));

    for (int i = 0; i < 2; ++i) {
        ParticleEmitter e;
        e.geometry_model = model;
        e.particles.resize(1);
        e.particles[0].lifespan = 1.0f;
        w.spawn(std::move(e));
    }
    quarnel_world::particles::model::update_model_particles(w);

    const auto* statics = w.res<qp::ModelForms>()->static_meshes(qp::ModelKey{0, model.id().untyped()});
    size_t pools = 0;
    for (auto [em] : w.query<const ParticleEmitter&>()) {
        ASSERT_EQ(em.child_draws.size(), 1u);
        ASSERT_EQ(em.child_draws[0].size(), 1u);
        const auto* mesh3d = w.get<engine::Mesh3d>(em.child_draws[0][0]);
        ASSERT_TRUE(mesh3d);
        const auto* mesh = w.res<engine::Assets<engine::Mesh>>()->get(mesh3d->h.id());
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(mesh->has(engine::mesh_attr::COLOR.id)) << "the batch colour baked into the vertices";
        ASSERT_TRUE(statics && statics->size() == 1);
        EXPECT_EQ(mesh3d->h.id(), (*statics)[0].mesh.id()) << "one mesh per part, shared with every placement";
        ++pools;
    }
    EXPECT_EQ(pools, 2u);
}

}  // namespace
