// The portrait bake test: with QUARNEL_PORTRAIT_TEST naming a model of the game data, that model is
// put once into every unit-portrait booth and into the paper doll, lit by the booth lights and
// framed as those booths frame a unit, so booth rendering can be judged on any model.
// QUARNEL_PORTRAIT_TEST_SKIN optionally names a texture for the submeshes without one of their own.
// A model that does not load keeps the test waiting; the asset server tells the failure.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/rig_palette.hpp"


namespace quarnel_app::portrait::test_bake {

// The booths the test fills: the fourteen unit portraits, then the paper doll.
inline constexpr std::array<std::string_view, 14> kPortraitNames{
    "player", "target", "targettarget", "pet",       "npc",       "party1",    "party2",
    "party3", "party4", "partypet1",    "partypet2", "partypet3", "partypet4", "LOOT"};
inline constexpr std::string_view kPaperDoll = "paperdoll";


// What the test keeps for the run.
struct TestBake {
    std::optional<bool> test;  // the portrait test switch, once read
    std::optional<engine::Handle<quarnel_assets::m2::M2Model>> model;
    bool done = false;
};

// The assets and model caches the bake reads and builds with; without any of them it waits.
struct TestBakeAssets {
    engine::Option<engine::ResMut<engine::AssetServer>> server;
    engine::Option<engine::Res<engine::Assets<quarnel_assets::m2::M2Model>>> models;
    engine::Option<engine::ResMut<quarnel_world::model_mat::ModelMaterials>> model_materials;
    engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>> materials;
    engine::Option<engine::Res<quarnel_world::model_mat::LightBinding>> binding;
    engine::Option<engine::ResMut<quarnel_world::placements::ModelForms>> forms;
    engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>> meshes;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>> palettes;
    engine::Option<engine::Res<creature_anim::AnimData>> anim_data;
    using bundle = engine::Bundle<engine::Option<engine::ResMut<engine::AssetServer>>,
                                  engine::Option<engine::Res<engine::Assets<quarnel_assets::m2::M2Model>>>,
                                  engine::Option<engine::ResMut<quarnel_world::model_mat::ModelMaterials>>,
                                  engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>>,
                                  engine::Option<engine::Res<quarnel_world::model_mat::LightBinding>>,
                                  engine::Option<engine::ResMut<quarnel_world::placements::ModelForms>>,
                                  engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>>,
                                  engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>>,
                                  engine::Option<engine::Res<creature_anim::AnimData>>>;
};

// Each frame in the booth chain, right after the model revisions: waits for the model and both
// booth lights, then bakes once.
void sync_test_portraits(engine::Commands commands, engine::Res<Booths> booths, engine::Res<light::BoothLight> light,
                         TestBakeAssets assets,
                         BoothCameraPlaces cameras, engine::Local<TestBake> state);

// The booth render-target dump (QUARNEL_BOOTH_DUMP "booth:path:seconds"): its step, 0 waiting for
// the delay, 1 and 2 waking the booth, 3 shooting.
struct BoothDumpStep {
    static constexpr uint32_t kFinished = UINT32_MAX;
    uint32_t step = 0;
};
// Every frame: once the delay has passed, keeps the booth awake for three frames and shoots its
// target on the fourth; a booth of that name that does not exist is told once.
void dump_booth_target(engine::Commands commands, engine::ResMut<Booths> booths,
                       engine::Option<engine::Res<engine::RealTime>> clock, engine::Local<BoothDumpStep> step);

}  // namespace quarnel_app::portrait::test_bake
