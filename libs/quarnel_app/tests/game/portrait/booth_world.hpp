// The world's stores the booth chain builds with. In the game the world's plug-ins make them; a test
// app that runs the portrait plug-in alone adds them here.
#pragma once

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait::booth_testing {

inline void add_booth_world_stores(engine::World& w) {
    engine::init_asset<quarnel_world::model_mat::ModelMaterial>(w);
    w.init_resource<quarnel_world::rig_palette::RigPalettes>();
    w.init_resource<quarnel_world::model_mat::InstanceTints>();
}

// The asset server and the stores a model is loaded into, for worlds that load fixture models.
inline void add_model_asset_stores(engine::World& w) {
    w.insert_resource(engine::AssetServer{});
    engine::init_asset<quarnel_assets::m2::M2Model>(w);
    engine::init_asset<engine::AnimationClip>(w);
    engine::init_asset<engine::AnimationGraph>(w);
    engine::init_asset<engine::SkinnedMeshInverseBindposes>(w);
    engine::init_asset<engine::Image>(w);
    engine::init_asset<engine::Mesh>(w);
    engine::init_asset<quarnel_world::model_mat::ModelMaterial>(w);
}

// An emitter record the effect lane accepts (a texture, a lifespan and a rate) on `bone`, its pivot at
// (1, 2, 3). `host` 255: no billboarded host joint; otherwise the host's billboard type, with the
// host joint `host_bone` pivoted at (4, 5, 6).
inline quarnel_assets::m2::ModelEmitter lane_emitter(uint16_t bone, uint8_t host = 255, uint16_t host_bone = 0) {
    quarnel_assets::m2::ModelEmitter e;
    e.definition.timing = quarnel_m2::emit_timing::EmitTiming::constant(10.0f);
    quarnel_m2::emit_timing::EmitSample sample;
    sample.lifespan = 1.0f;
    e.definition.params = quarnel_m2::emit_timing::EmitParams::constant(sample);
    e.definition.bone = bone;
    e.texture = engine::Handle<engine::Image>::fixed(7);
    e.bone_pivot = {1, 2, 3};
    e.anchor_kind = host;
    e.anchor_bone = host_bone;
    if (host != 255) e.host_pivot = quarnel_m2::Vec3{4, 5, 6};
    return e;
}

// An app on the headless driver with the portrait plug-in and the world stores, one frame run.
inline void start_portrait_gpu_app(engine::App& app) {
    app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(16, 8)));
    app.add_plugin(PortraitPlugin{});
    app.world().add_message<engine::AssetEvent<quarnel_world::model_mat::ModelMaterial>>();
    add_booth_world_stores(app.world());
    app.update();
}

}  // namespace quarnel_app::portrait::booth_testing
