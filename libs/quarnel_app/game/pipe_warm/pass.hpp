// The warm-up pass: it waits for the cover's third frame, a single world camera and the light
// binding, spawns the menagerie, reveals a slice of rigs per frame, and releases the cover when
// nothing is left to reveal, a quarter second has passed since the last reveal and no pipeline is
// queued; or after ten seconds whatever is left. Its arms add warm draws to the effect lane and the
// interface quad lane while it runs, and it remembers which view classes it warmed so that a
// later camera of another class is reported.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::pipe_warm {

inline constexpr uint64_t kDefaultSlice = 24;
inline constexpr float kSettleSeconds = 0.25f;
inline constexpr float kTimeoutSeconds = 10.0f;
inline constexpr uint32_t kStartCoverFrame = 3;

// Rigs revealed per frame: QUARNEL_WARM_SLICE as an unsigned decimal (one leading "+" allowed;
// 0 means no limit), else 24. Read once; an override is logged once.
uint64_t reveal_slice();
// The parsing rule alone: none when the text is not a valid unsigned number.
std::optional<uint64_t> parse_slice(std::string_view text);

// The class of a 3-D camera: no projection component counts as "Custom".
ViewClass view_class_of(const engine::Camera& camera, const engine::Projection* projection);

// The warm-up's own model material cache (main world).
struct WarmMaterials {
    quarnel_world::model_mat::ModelMaterials cache;
};

// Despawns every rig with its descendants (a rig under another rig goes with its parent).
void despawn_rigs(engine::World& w);

// Update stage, before WorldStage::Present.
void run_warm_pass(engine::World& w);

// PostUpdate, after begin_effect_frame: 37 warm draws per view camera while the pass runs.
// An application without the lane has nothing there to warm.
void warm_effect_lane(engine::Res<WarmPass> pass, engine::Option<engine::ResMut<quarnel_world::lane::EffectQuads>> lane,
                      engine::Query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>> world_cameras,
                      engine::Query<engine::Entity, engine::With<WarmBoothCam>> booth_cameras);
// In UiQuadAppend: one invisible quad on the overlay lane while the pass runs.
void warm_ui_quad_lane(engine::Res<WarmPass> pass, engine::Option<engine::ResMut<ui_pass::UiQuads>> quads);

using CameraClassQuery = engine::Query<engine::Entity, const engine::Camera&, engine::Opt<const engine::Projection>,
                                       engine::Opt<const engine::Name>, engine::With<engine::Camera3d>>;
// Last stage: while the pass runs, the classes seen through its cameras become warm keys.
void record_warmed_views(engine::ResMut<WarmPass> pass, CameraClassQuery cameras);
// Last stage: once the pass is done, each class that is no warm key is reported once.
void census_view_classes(engine::Res<WarmPass> pass, engine::Local<std::vector<ViewClass>> reported,
                         CameraClassQuery cameras);
// Last stage: the render thread's compile-burst flag follows the running pass.
void publish_compile_burst(engine::Res<WarmPass> pass);

}  // namespace quarnel_app::pipe_warm
