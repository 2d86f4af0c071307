// Which booth cameras render this frame, and the small feeds of outside facts the booths read: the
// half-rate setting, the window aspect and the model revision of units whose dressing changed.
//
// A booth renders while its picture can change or is looked at: a wake hold, textures still
// loading, pipelines still compiling after a build, a visible model pane, the pre-game scene, or
// the render warm-up pass. A visible pane at rest renders every second frame only (with its
// particles throttled) while "boothHalfRate" is on. A booth that renders nothing has its rig's
// animation parked.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/game/pipe_warm/watch.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::portrait {

// The longest a booth waits for its textures, and for its pipelines, in seconds.
inline constexpr double kTextureWaitSecs = 10.0;
inline constexpr double kSettleWaitSecs = 15.0;

// What the gating keeps between frames: its test-switch cache and its frame count (the parity of
// the half-rate frames).
struct GateMemo {
    std::optional<bool> test;
    uint32_t frame = 0;
};

// The world facts the gating reads besides the booths and cameras; each may be absent.
struct GateFacts {
    engine::Option<engine::Res<glue_booth::GluePreview>> glue;
    engine::Option<engine::Res<BoothPanes>> panes;
    engine::Option<engine::Res<engine::Assets<engine::Image>>> images;
    engine::Option<engine::Res<pipe_warm::WarmPass>> warm;
    engine::Option<engine::Res<loading_screen::EntryCover>> cover;
    engine::Option<engine::Res<pipe_warm::PipeWatch>> pipes;
    engine::Option<engine::Res<engine::RealTime>> clock;
    engine::Option<engine::Res<PaneRate>> rate;
    using bundle = engine::Bundle<engine::Option<engine::Res<glue_booth::GluePreview>>, engine::Option<engine::Res<BoothPanes>>,
                                  engine::Option<engine::Res<engine::Assets<engine::Image>>>,
                                  engine::Option<engine::Res<pipe_warm::WarmPass>>,
                                  engine::Option<engine::Res<loading_screen::EntryCover>>,
                                  engine::Option<engine::Res<pipe_warm::PipeWatch>>, engine::Option<engine::Res<engine::RealTime>>,
                                  engine::Option<engine::Res<PaneRate>>>;
};

using BoothCameras = engine::Query<engine::Entity, const BoothCam&, engine::Mut<engine::Camera>,
                                   engine::Opt<const quarnel_world::particles::ViewThrottled>>;
using ParkedRigs = engine::Query<engine::Entity, engine::With<quarnel_world::rig_anim::AnimParked>>;

// Last in the booth chain: per booth camera, whether it renders this frame.
void gate_booth_cameras(engine::Commands commands, engine::ResMut<Booths> booths, GateFacts facts, BoothCameras cameras,
                        ParkedRigs parked, engine::Local<GateMemo> memo);

// "boothHalfRate" (any letter case) into PaneRate.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<PaneRate> rate);

// The primary window's logical width ÷ height into GxAspect, when it moved by more than 0.0001.
void feed_gx_aspect(engine::ResMut<GxAspect> aspect,
                    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows);

// First in the booth chain: raises the ModelRevision of every model whose weapons moved between hand
// and sheath or that received an item glow, once per frame.
void bump_model_revision(
    engine::Commands commands, engine::Option<engine::MessageReader<creature_anim::SheathSwapMessage>> swaps,
    engine::Query<const quarnel_world::model_mat::ParentModel&, engine::Added<dressing::ItemGlowAttached>> glows,
    engine::Query<const ModelRevision&> revisions);

}  // namespace quarnel_app::portrait
