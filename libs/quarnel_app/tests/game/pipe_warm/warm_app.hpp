// An application with only the warm-up's plug-in and the neighbours it reads, driven frame by
// frame with a hand-stepped real clock and a hand-counted loading cover.
#pragma once

#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/game/pipe_warm/pass.hpp"
#include "quarnel_app/game/pipe_warm/watch.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::pipe_warm::testing {

// Harness for the pass tests. A test sets cameras, light and cache counts, steps time with
// frame(), then reads the pass back through pass() and the counters. The world reference w binds
// to app, so app must be declared before it.
struct WarmApp {
    engine::App app;
    engine::World& w = app.world();

    // The defaults meet the start conditions apart from the cover frames. Passing 0 or 2 cameras,
    // or no light, withholds one condition on purpose.
    explicit WarmApp(int world_cameras = 1, bool light = true) {
        w.insert_resource(engine::RealTime{});
        w.insert_resource(loading_screen::EntryCover{});
        w.insert_resource(quarnel_world::lane::EffectQuads{});
        w.insert_resource(ui_pass::UiQuads{});
        if (light) w.insert_resource(quarnel_world::model_mat::LightBinding{1});
        for (int i = 0; i < world_cameras; ++i) world_camera();
        app.add_plugin(std::make_unique<engine::FnPlugin>("quarnel_app::pipe_warm::plugin", &plugin));
    }

    // Four samples, hdr and a default projection give the class Perspective/samples=4/hdr that the
    // view class tests expect as warmed.
    engine::Entity world_camera() {
        engine::Camera c;
        c.hdr = true;
        c.msaa = 4;
        return w.spawn(c, engine::Camera3d{}, engine::Projection{}, quarnel_world::view::WorldCamera{});
    }

    // One frame with the cover up (its count grows) or down (the count is 0).
    void frame(bool cover = true, double seconds = 0.1) {
        auto& count = *w.res_mut<loading_screen::EntryCover>();
        // Dropping to 0 makes the next covered frame number one again, just as a new world entry
        // would.
        count.frames = cover ? count.frames + 1 : 0;
        // The clock moves before the update, so the first frame already runs at 0.1 s and frame n
        // at n times the step.
        w.res_mut<engine::RealTime>()->advance_by(engine::duration_from_secs(seconds));
        // Nothing else in this application empties the draw lists. Without the clearing, the 37
        // warm draws of one frame would be 74 after the next.
        auto& lanes = *w.res_mut<quarnel_world::lane::EffectQuads>();
        lanes.vertices.clear();
        lanes.draws.clear();
        w.res_mut<ui_pass::UiQuads>()->overlay.clear();
        app.update();
    }
    void frames(int n, bool cover = true, double seconds = 0.1) {
        for (int i = 0; i < n; ++i) frame(cover, seconds);
    }

    const WarmPass& pass() { return *w.res<WarmPass>(); }
    PipeShared& shared() { return *w.res<PipeWatch>()->shared; }
    // The pipeline cache as the watch would publish it.
    void cache(uint64_t total, uint64_t settled) {
        // The values stay until the next call, as this application has no render world to publish
        // its own. total - settled is the number pending: cache(7, 4) leaves three.
        shared().total = total;
        shared().settled = settled;
    }

    size_t rigs() {
        size_t n = 0;
        for (auto [e] : w.query<engine::Entity, engine::With<WarmRig>>()) n += (void(e), 1);
        return n;
    }
    // Counts only an explicit Visible; a rig set to Inherited is not included.
    size_t rigs_shown() {
        size_t n = 0;
        for (auto [vis] : w.query<const engine::Visibility&, engine::With<WarmRig>>()) n += vis == engine::Visibility::Visible;
        return n;
    }
    // Rigs that have no Visibility component are left out, so this can be smaller than rigs(). It
    // is the number the pass tests compare with drained.
    size_t rigs_with_visibility() {
        size_t n = 0;
        for (auto [vis] : w.query<const engine::Visibility&, engine::With<WarmRig>>()) n += (void(vis), 1);
        return n;
    }
};

}  // namespace quarnel_app::pipe_warm::testing
