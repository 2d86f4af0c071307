/*
 * Drives the static geometry plugin from the main world and looks at what one frame leaves behind.
 * A candidate is diverted into the StaticGx store, flush_all is set, and App::update carries it
 * either to a published grid draw or, when it is part-way through its fade band, to an ordinary
 * entity. The app tests need that order: plugin first, then camera and lanes, then the divert,
 * then the update. The first test needs no app, as it covers free helpers and the global timing
 * counters.
 */
#include <gtest/gtest.h>

#include "quarnel_world/tests/static_gx_switch.hpp"

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/visibility.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/static_gx/cull.hpp"
#include "quarnel_world/static_gx/plugin.hpp"
#include "quarnel_world/static_gx/publish.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/view.hpp"

namespace gx = quarnel_world::static_gx;

TEST(StaticGxSwitches, OnlyASingleZeroCounts) {
    // The whole string has to match, so a doubled zero or a zero behind a blank does not count.
    for (const char* v : {"", "1", "false", "00", " 0"}) EXPECT_FALSE(gx::is_zero(std::string(v))) << v;
    EXPECT_FALSE(gx::is_zero(std::nullopt));
    EXPECT_TRUE(gx::is_zero(std::string("0")));
    // A negative duration clamps to 0; a plain cast to unsigned would turn -5 into a number close
    // to 2^64.
    EXPECT_EQ(gx::saturating_nanos(std::chrono::nanoseconds(-5)), 0u);
    // The counters are global to the process, so the guards are judged against this earlier
    // reading and not against zero.
    const uint64_t before = gx::GX_PERF[3].load();
    { gx::GxPerfGuard off(3, false); }
    EXPECT_EQ(gx::GX_PERF[3].load(), before);
    { gx::GxPerfGuard on(3, true); }
    // Greater or equal, because an empty scope may measure as zero nanoseconds.
    EXPECT_GE(gx::GX_PERF[3].load(), before);
    EXPECT_TRUE(gx::take_perf_line().starts_with("GX_PERF ms/frame flush="));
    // Taking the line also resets the counters, so each line covers only the time since the
    // previous one.
    EXPECT_EQ(gx::GX_PERF[3].load(), 0u);
}

TEST(StaticGxPlugin, RunsTheChainAndMarksCameras) {
    QUARNEL_NEEDS_STATIC_GX();
    engine::App app;
    app.add_plugin(gx::StaticGxPlugin{});
    auto& w = app.world();
    const auto cam = w.spawn(quarnel_world::view::WorldCamera{}, engine::GlobalTransform{}, engine::Projection{});
    ASSERT_TRUE(w.has_resource<quarnel_world::wmo_portal::pick::StaticPickSource>());
    auto* store = w.res_mut<gx::StaticGx>();
    ASSERT_TRUE(store);
    // Default lanes replace whatever the store held, so that the divert below does not depend on
    // how the plugin set them.
    store->lanes = {};
    gx::GxCandidate c;
    auto m = std::make_shared<gx::RenderSubmesh>();
    m->positions = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m->indices = {0, 1, 2};
    c.geometry = m;
    c.world_object = std::make_shared<gx::WorldObject>();
    // The camera sits at the origin and looks down -Z, so this puts the triangle in front of it.
    c.transform.translation = {0, 0, -10};
    ASSERT_TRUE(store->divert(std::move(c)));
    store->flush_all = true;
    app.update();
    // The spawn above did not add StaticGxView; the plugin has to mark the world camera itself.
    EXPECT_TRUE(w.has<gx::StaticGxView>(cam));
    const auto* out = w.res<gx::GxWorld>();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->grid_draws.size(), 1u);
    EXPECT_EQ(w.res<gx::StaticGx>()->frame, 1u);
}

// A small fader half-way through its band hands its batch to an ordinary entity, which the world
// census must be able to tell apart from the other entity-drawn parts.
TEST(StaticGxPlugin, ExileEntitiesCarryTheirReasonAndAlpha) {
    QUARNEL_NEEDS_STATIC_GX();
    engine::App app;
    app.add_plugin(gx::StaticGxPlugin{});
    auto& w = app.world();
    glm::mat4 at(1.0f);
    // The part stands at the origin, so the camera is 45 away, inside the band from 40.3 (opaque)
    // to 50.3 (gone).
    at[3] = glm::vec4(45, 0, 0, 1);
    w.spawn(quarnel_world::view::WorldCamera{}, engine::GlobalTransform{at}, engine::Projection{});
    auto* store = w.res_mut<gx::StaticGx>();
    ASSERT_TRUE(store);
    store->lanes = {};
    gx::GxCandidate c;
    auto m = std::make_shared<gx::RenderSubmesh>();
    m->positions = {{0, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}};
    m->indices = {0, 1, 2};
    c.geometry = m;
    c.world_object = std::make_shared<gx::WorldObject>();
    c.fade_seed = gx::GxFadeSeed{{}, std::nullopt, {}, {}, 0.3f, {0, 0, 0}};
    ASSERT_TRUE(store->divert(std::move(c)));
    store->flush_all = true;
    app.update();
    // 0.53 * 63 = 33.4, kept as 33. Comparing the whole list also proves that the part became
    // exactly one entity.
    std::vector<std::pair<std::string, uint32_t>> exiles;
    for (auto [why, tag] : w.query<const quarnel_world::placements::EntityPathWhy&, const engine::MeshTag&>())
        exiles.emplace_back(why.why, tag.v);
    // alpha (50.3 - 45) / 10 = 0.53, quantised to 63rds
    EXPECT_EQ(exiles, (std::vector<std::pair<std::string, uint32_t>>{{"exile", 33}}));
}

// Between evaluations of its cell an exile is faded by the per-part visibility pass like any other
// prop: around the doodad's own centre, wherever the doodad stands, and in its batch's blend lane.
TEST(StaticGxPlugin, AnExileFadesAcrossTheBandAroundItsOwnCentre) {
    QUARNEL_NEEDS_STATIC_GX();
    namespace mm = quarnel_world::model_mat;
    engine::App app;
    app.add_plugin(engine::VisibilityPlugin{});
    app.add_plugin(gx::StaticGxPlugin{});
    auto& w = app.world();
    const auto camera_at = [](float x) {
        glm::mat4 at(1.0f);
        // The fourth column of a glm matrix is its translation.
        at[3] = glm::vec4(x, 0, 0, 1);
        return engine::GlobalTransform{at};
    };
    // The doodad stands at x = 1000, so 1045 is again 45 away from it. A fade measured from the
    // world origin would see a distance of 1045 and hide the part altogether.
    const auto cam = w.spawn(quarnel_world::view::WorldCamera{}, camera_at(1045), engine::Projection{});
    auto* store = w.res_mut<gx::StaticGx>();
    ASSERT_TRUE(store);
    store->lanes = {};
    gx::GxCandidate c;
    auto m = std::make_shared<gx::RenderSubmesh>();
    m->positions = {{0, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}};
    m->indices = {0, 1, 2};
    c.geometry = m;
    c.world_object = std::make_shared<gx::WorldObject>();
    c.transform.translation = {1000, 0, 0};
    c.blend = 1;
    c.fade_seed = gx::GxFadeSeed{{}, std::nullopt, {}, {}, 0.3f, {0, 0, 0}};
    ASSERT_TRUE(store->divert(std::move(c)));
    store->flush_all = true;
    app.update();

    std::vector<engine::Entity> exiles;
    for (auto [e] : w.query<engine::Entity, engine::With<quarnel_world::placements::EntityPathWhy>>()) exiles.push_back(e);
    // Asserted before the first element is read, which would be undefined on an empty list.
    ASSERT_EQ(exiles.size(), 1u);
    const engine::Entity exile = exiles[0];
    ASSERT_TRUE(w.get<mm::ModelPart>(exile));
    EXPECT_EQ(*w.get<mm::ModelPart>(exile), (mm::ModelPart{mm::PartClass::Doodad, mm::BlendClass::AlphaKey}));

    // Still in the band, so the cell keeps its exile; alpha (50.3 - 48) / 10 = 0.23, 14 of 63.
    w.insert(cam, camera_at(1048));
    mm::VisState vis;
    // The pass is called directly instead of through app.update, so the cell is not evaluated
    // again and the new alpha can come only from this pass.
    mm::apply_model_visibility(w, vis);
    ASSERT_TRUE(w.get<engine::Visibility>(exile));
    EXPECT_EQ(*w.get<engine::Visibility>(exile), engine::Visibility::Inherited);
    // Only the alpha bits of the tag are compared: 0.23 * 63 = 14.5, kept as 14.
    EXPECT_EQ(w.get<engine::MeshTag>(exile)->v & quarnel_world::mesh_tag::kAlphaMask, 14u);
}
