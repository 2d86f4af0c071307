/*
 * Runs the warm-up as a small state machine over one shared resource, WarmPass, stepped once per
 * call of run_warm_pass. The fields started_at, released and done tell the steps apart: waiting to
 * start, revealing, given up, or finished. The other systems never advance that state. They read
 * it to decide whether to add warm draws, collect view classes or raise the compile flag, and they
 * fall silent once released is set. View classes gathered during the run stay in warm_keys
 * afterwards, where the census compares later cameras with them.
 */
#include "quarnel_app/game/pipe_warm/pass.hpp"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/pipe_warm/menagerie.hpp"
#include "quarnel_app/game/pipe_warm/watch.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/thread_qos.hpp"

namespace quarnel_app::pipe_warm {

namespace mm = quarnel_world::model_mat;
namespace lane = quarnel_world::lane;

std::string describe(const ViewClass& v) {
    return fmt::format("{}/samples={}/{}", v.projection, v.samples, v.hdr ? "hdr" : "no-hdr");
}

// from_chars takes no plus sign, so one is stripped by hand; "+24" gives 24 while "++24" gives
// none. For an unsigned target it rejects a minus sign as well. The end check refuses trailing
// text such as "24x", and a number too large for 64 bits comes back as an error, hence none.
std::optional<uint64_t> parse_slice(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace pass_steps {

uint64_t read_slice() {
    std::optional<std::string> text = quarnel_app::switches::warm_slice.var();
    std::optional<uint64_t> parsed = text ? parse_slice(*text) : std::nullopt;
    // An unset or unparsable variable gives the default, and 0 becomes the largest uint64_t. The
    // slice is therefore never 0, which lets the caller read "nothing revealed" as "no unwarmed
    // rig left".
    uint64_t slice = !parsed ? kDefaultSlice : *parsed == 0 ? std::numeric_limits<uint64_t>::max() : *parsed;
    if (slice != kDefaultSlice) engine::log::info("pipeline warm: slice overridden to {} rigs/frame (QUARNEL_WARM_SLICE)", slice);
    return slice;
}
const engine::env::Once<uint64_t> kSlice{&read_slice};

float real_now(const engine::World& w) {
    const auto* clock = w.res<engine::RealTime>();
    return clock ? clock->elapsed_secs() : 0.0f;
}

// A missing EntryCover reads as zero frames, which run_warm_pass treats the same as a cover that
// has gone.
uint32_t cover_frames(const engine::World& w) {
    const auto* cover = w.res<loading_screen::EntryCover>();
    return cover ? cover->frames : 0;
}

// The one world camera, or none when there is none or more than one.
std::optional<engine::Entity> single_world_camera(engine::World& w) {
    auto cameras = w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>();
    auto one = cameras.single();
    if (!one) return std::nullopt;
    return std::get<0>(*one);
}

// Returns on the first match, so further booth cameras are ignored. A camera without a
// RenderLayers component is given the default layers.
std::optional<WarmView> first_booth_camera(engine::World& w) {
    for (auto [e, layers] : w.query<engine::Entity, engine::Opt<const engine::RenderLayers>, engine::With<portrait::BoothCam>>())
        return WarmView{e, layers ? *layers : engine::RenderLayers{}};
    return std::nullopt;
}

// The pass starts on the cover's third frame at the earliest, with one world camera and the shared
// light buffer. Until then it keeps the cover up, however long that takes: a world that never
// offers them stays covered, and closing the window still ends the program.
bool can_start(engine::World& w, uint32_t cover) {
    // start_pass dereferences the light binding, and its caller the camera, without checking
    // again, so neither condition may be dropped here alone.
    return cover >= kStartCoverFrame && single_world_camera(w) && w.res<mm::LightBinding>();
}

// Also stops warm_effect_lane, which needs the image's id and returns early without it.
void drop_placeholder(WarmPass& pass) { pass.placeholder.reset(); }

// Steps c to i of the start: the views, the placeholder image and the menagerie.
void start_pass(engine::World& w, float now, engine::Entity world_camera) {
    {
        // The reference is confined to this block and fetched again further down, because the
        // makers called in between may insert resources. Setting last_reveal_at to the start time
        // makes the settle delay count from here if no rig is ever shown.
        auto& pass = *w.res_mut<WarmPass>();
        pass.started_at = now;
        pass.last_reveal_at = now;
        pass.drained = 0;
        pass.paced_frames = 0;
    }
    MenagerieViews views{world_camera, first_booth_camera(w), std::nullopt, std::nullopt};
    if (const auto* makers = w.res<WarmViewMakers>()) {
        WarmViewMakers m = *makers;  // a maker may insert resources
        if (m.booth) {
            views.warm_booth = m.booth(w);
            // WarmRig lets despawn_rigs remove this camera with the rest. WarmBoothCam keeps
            // reveal_next_slice from hiding it or counting it as a rig, and makes warm_effect_lane
            // draw through it. The tile camera below gets the first tag only, so it receives no
            // effect draws.
            w.insert(views.warm_booth->camera, WarmRig{});
            w.insert(views.warm_booth->camera, WarmBoothCam{});
        }
        if (m.tile) {
            views.warm_tile = m.tile(w);
            w.insert(views.warm_tile->camera, WarmRig{});
        }
    }
    auto& images = w.init_resource<engine::Assets<engine::Image>>();
    engine::Handle<engine::Image> placeholder = images.add(engine::Image::solid(1, 1, {255, 255, 255, 255}));
    {
        auto& pass = *w.res_mut<WarmPass>();
        pass.placeholder = std::move(placeholder);
        // Assignment replaces the list of any earlier run. record_warmed_views accepts classes
        // from these cameras alone, so a view that rigs are shown through has to be added here or
        // its class will later be reported as unwarmed.
        pass.cameras = {world_camera};
        if (views.warm_booth) pass.cameras.push_back(views.warm_booth->camera);
        if (views.warm_tile) pass.cameras.push_back(views.warm_tile->camera);
        if (views.first_booth) pass.cameras.push_back(views.first_booth->camera);
        pass.warm_keys.clear();
    }
    mm::LightBinding light = *w.res<mm::LightBinding>();
    auto& cache = w.init_resource<WarmMaterials>().cache;
    uint64_t variants = spawn_menagerie(w, views, cache, light);
    engine::log::info("pipeline warm: menagerie up ({} variants, {}/frame)", variants, kDefaultSlice);
}

// One short white line in front of the origin, so the debug-line pipeline is compiled behind the
// cover too; only while debug lines are on, since otherwise none is ever drawn.
void warm_debug_lines(engine::World& w) {
    auto* gizmos = w.res_mut_untracked<engine::Gizmos>();
    if (!gizmos || !gizmos->enabled) return;
    const glm::vec3 line[] = {{0.0f, 0.0f, -0.5f}, {0.001f, 0.0f, -0.5f}};
    gizmos->line_strip(line, glm::vec4(1.0f));
}

// Hides last frame's rigs and shows the next slice of unwarmed ones; returns how many it showed.
uint64_t reveal_next_slice(engine::World& w) {
    std::vector<engine::Entity> previous = std::move(w.res_mut<WarmPass>()->revealed);
    // A moved-from vector is left in an unspecified state, so it is emptied explicitly.
    w.res_mut<WarmPass>()->revealed.clear();
    for (engine::Entity e : previous) {
        // A listed entity may have lost its rig tag since the last frame; it is then left alone.
        if (!w.has<WarmRig>(e) || w.has<WarmBoothCam>(e)) continue;
        if (auto* vis = w.get_mut<engine::Visibility>(e)) *vis = engine::Visibility::Hidden;
    }
    const uint64_t slice = reveal_slice();
    std::vector<engine::Entity> shown;
    // Each rig is shown for one frame: revealed by this call, hidden by the next, and kept out of
    // later queries by Warmed. With 60 rigs and a slice of 24, successive calls return 24, 24, 12
    // and then 0.
    for (auto [e, vis] : w.query<engine::Entity, engine::Mut<engine::Visibility>, engine::With<WarmRig>,
                                 engine::Without<WarmBoothCam>, engine::Without<Warmed>>()) {
        if (shown.size() >= slice) break;
        vis.set(engine::Visibility::Visible);
        shown.push_back(e);
    }
    // Tagged after the loop rather than inside it, so that no component is added to an entity
    // while the query is still walking over it.
    for (engine::Entity e : shown) w.insert(e, Warmed{});
    w.res_mut<WarmPass>()->revealed = shown;
    return shown.size();
}

// Completion, else the time-out; each releases the cover and takes the rigs away.
void settle_or_time_out(engine::World& w, float now, uint64_t revealed_now) {
    const auto* watch = w.res<PipeWatch>();
    // Without a PipeWatch nothing counts as compiling, and completion rests on the reveal count
    // and the delay alone.
    const bool compiling = watch && watch->compiling();
    const uint64_t pending = watch ? watch->pending() : 0;
    auto& pass = *w.res_mut<WarmPass>();
    const float started = pass.started_at.value_or(now);
    // All three conditions must hold in the same frame. If the last rigs appeared at 2.00 s, the
    // earliest completion is at 2.25 s, and a pipeline still compiling then pushes it back. This
    // branch is tested before the time-out, so a pass that settles just at the limit still counts
    // as complete.
    if (revealed_now == 0 && now - pass.last_reveal_at >= kSettleSeconds && !compiling) {
        pass.released = true;
        pass.done = true;
        drop_placeholder(pass);
        engine::log::info("pipeline warm: {} rigs drained in {:.2f}s over {} paced frames", pass.drained, now - started,
                          pass.paced_frames);
        despawn_rigs(w);
    } else if (now - started >= kTimeoutSeconds) {
        // done stays false here. The pass idles for the rest of this cover, the census reports
        // nothing, and the next cover can start a fresh attempt.
        pass.released = true;
        drop_placeholder(pass);
        engine::log::warn("pipeline warm: TIMED OUT with {} pipelines pending — cover released", pending);
        despawn_rigs(w);
    }
}

}  // namespace pass_steps

uint64_t reveal_slice() { return pass_steps::kSlice.get(); }

// Recording and census both go through this function, so an unset multisample count becomes 4 on
// both sides and the classes compare equal. A projection that is neither perspective nor
// orthographic keeps the default name, just as a missing one does.
ViewClass view_class_of(const engine::Camera& camera, const engine::Projection* projection) {
    ViewClass v;
    if (projection) {
        if (std::holds_alternative<engine::Perspective>(projection->p))
            v.projection = "Perspective";
        else if (std::holds_alternative<engine::Ortho>(projection->p))
            v.projection = "Orthographic";
    }
    // The engine keeps the multisample count on the camera itself; 0 stands for "not set".
    v.samples = camera.msaa == 0 ? 4 : camera.msaa;
    v.hdr = camera.hdr;
    return v;
}

void despawn_rigs(engine::World& w) {
    std::vector<engine::Entity> roots;
    // Only rigs without a rig as parent are collected. If rig A holds rig B, just A is listed and
    // the recursive despawn takes B along, so B is not despawned a second time. Collecting first
    // also keeps the query from running while entities disappear.
    for (auto [e, parent] : w.query<engine::Entity, engine::Opt<const engine::ChildOf>, engine::With<WarmRig>>())
        if (!parent || !w.has<WarmRig>(parent->parent)) roots.push_back(e);
    for (engine::Entity e : roots) engine::despawn_recursive(w, e);
}

void run_warm_pass(engine::World& w) {
    using namespace pass_steps;
    w.init_resource<WarmPass>();
    const uint32_t cover = cover_frames(w);
    // Runs on every frame without a cover, and also aborts a pass whose cover goes away midway.
    // Clearing started_at is what allows a later cover to begin again, unless done is already set.
    if (cover == 0) {
        auto& pass = *w.res_mut<WarmPass>();
        pass.released = true;
        pass.started_at.reset();
        drop_placeholder(pass);
        pass.revealed.clear();
        despawn_rigs(w);
        return;
    }
    // A deterministic run never starts the pass, and a finished one is not repeated under later
    // covers. The flag is written only when it has to change.
    if (quarnel_world::dev_state::deterministic_run() || w.res<WarmPass>()->done) {
        if (!w.res<WarmPass>()->released) w.res_mut<WarmPass>()->released = true;
        return;
    }
    const float now = real_now(w);
    if (!w.res<WarmPass>()->started_at) {
        // Takes back the release left by the uncovered frames, so the cover is held while the
        // start conditions are still missing.
        if (w.res<WarmPass>()->released) w.res_mut<WarmPass>()->released = false;
        if (!can_start(w, cover)) return;
        start_pass(w, now, *single_world_camera(w));
        // The starting frame only spawns; the first slice is revealed on the next call.
        return;
    }
    // Reached with started_at still set after a time-out: nothing more is done until the cover
    // goes.
    if (w.res<WarmPass>()->released) return;
    warm_debug_lines(w);
    const uint64_t count = reveal_next_slice(w);
    // An empty frame leaves last_reveal_at untouched, which is what lets the settle delay run out.
    // paced_frames likewise counts only frames that showed something.
    if (count > 0) {
        auto& pass = *w.res_mut<WarmPass>();
        pass.drained += count;
        pass.last_reveal_at = now;
        pass.paced_frames += 1;
    }
    settle_or_time_out(w, now, count);
}

namespace pass_steps {

// A timed-out pass keeps started_at until the cover goes, so both fields are needed to tell that
// it is over.
bool running(const WarmPass& pass) { return pass.started_at && !pass.released; }

// One camera-relative quad of four vertices, committed as one draw.
void warm_quad(lane::EffectQuads& quads, lane::EffectDrawSpec draw) {
    // Taken before the pushes, so it is the index of this quad's first vertex, which commit_quads
    // is given along with the draw.
    const uint32_t start = quads.vertex_count();
    const glm::vec4 white{1.0f};
    quads.vertices.push_back({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, white});
    quads.vertices.push_back({{0.01f, 0.0f, 0.0f}, {1.0f, 0.0f}, white});
    quads.vertices.push_back({{0.01f, 0.01f, 0.0f}, {1.0f, 1.0f}, white});
    quads.vertices.push_back({{0.0f, 0.01f, 0.0f}, {0.0f, 1.0f}, white});
    quads.commit_quads(start, std::move(draw));
}

// Every key field of the effect pipeline (blend, depth bias, lit, no depth) through one view.
void warm_effect_view(lane::EffectQuads& quads, engine::Entity view, engine::AssetId<engine::Image> texture) {
    struct Bias {
        int32_t constant;
        float slope;
    };
    static constexpr Bias kBiases[] = {{0, 0.0f}, {lane::kDecalDepthBias, 0.0f}, {lane::kFoamDepthBias, 0.0f}};
    auto draw = [&](uint8_t blend, Bias bias, bool lit, bool no_depth) {
        lane::EffectDrawSpec s;
        s.view = view;
        s.texture = texture;
        s.depth_bias = bias.constant;
        s.depth_bias_slope = bias.slope;
        s.lighting = lit ? 1 : 0;
        s.no_depth = no_depth;
        s.blend = lane::EffectBlend(blend);
        s.sort_bias = 0;
        s.fog = lane::EffectFog::Off;
        return s;
    };
    // Six blend values, three biases and two lighting states give 36 draws; the single draw
    // without depth after the loop makes 37. A new blend value or bias has to be added here to be
    // warmed.
    for (uint8_t blend = 0; blend <= 5; ++blend)
        for (const Bias& bias : kBiases)
            for (bool lit : {false, true}) warm_quad(quads, draw(blend, bias, lit, false));
    warm_quad(quads, draw(1, kBiases[0], false, true));
}

}  // namespace pass_steps

void warm_effect_lane(engine::Res<WarmPass> pass, engine::Option<engine::ResMut<lane::EffectQuads>> lane,
                      engine::Query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>> world_cameras,
                      engine::Query<engine::Entity, engine::With<WarmBoothCam>> booth_cameras) {
    if (!lane || !pass_steps::running(*pass) || !pass->placeholder) return;
    const auto texture = pass->placeholder->id();
    for (auto [e] : world_cameras) pass_steps::warm_effect_view(**lane, e, texture);
    for (auto [e] : booth_cameras) pass_steps::warm_effect_view(**lane, e, texture);
}

void warm_ui_quad_lane(engine::Res<WarmPass> pass, engine::Option<engine::ResMut<ui_pass::UiQuads>> quads) {
    if (!quads || !pass_steps::running(*pass)) return;
    ui_pass::UiQuad quad;
    quad.rect = {0, 0, 1, 1};
    quad.color = {0, 0, 0, 0};
    (*quads)->overlay.push_back(std::move(quad));
}

void record_warmed_views(engine::ResMut<WarmPass> pass, CameraClassQuery cameras) {
    if (!pass_steps::running(pass.get())) return;
    for (auto [e, camera, projection, name] : cameras) {
        (void)name;
        // Cameras outside this list are skipped, so their classes remain for the census to find.
        const auto& watched = pass.get().cameras;
        if (std::find(watched.begin(), watched.end(), e) == watched.end()) continue;
        ViewClass v = view_class_of(camera, projection);
        const auto& keys = pass.get().warm_keys;
        // Two cameras of the same class leave a single key.
        if (std::find(keys.begin(), keys.end(), v) == keys.end()) pass->warm_keys.push_back(v);
    }
}

// A time-out never sets done, so warnings follow only a completed pass. The reported list persists
// between calls, which keeps a camera that draws every frame from being logged every frame.
void census_view_classes(engine::Res<WarmPass> pass, engine::Local<std::vector<ViewClass>> reported,
                         CameraClassQuery cameras) {
    if (!pass->done) return;
    for (auto [e, camera, projection, name] : cameras) {
        (void)e;
        ViewClass v = view_class_of(camera, projection);
        const auto& keys = pass->warm_keys;
        if (std::find(keys.begin(), keys.end(), v) != keys.end()) continue;
        if (std::find(reported->begin(), reported->end(), v) != reported->end()) continue;
        reported->push_back(v);
        std::vector<std::string> warm;
        for (const ViewClass& k : keys) warm.push_back(describe(k));
        engine::log::warn(
            "pipeline warm: camera {} draws through {} — a view key the menagerie never rendered a rig through, so its "
            "whole model-pipeline space compiles LIVE on first sight. Give it a warm arm. Warm keys this session: {}.",
            name ? name->v : std::string("<unnamed>"), describe(v), fmt::join(warm, ", "));
    }
}

void publish_compile_burst(engine::Res<WarmPass> pass) {
    // Stored on every call, so the flag drops by itself once the pass is released. Relaxed order
    // is enough because no other data is published through it.
    quarnel_world::thread_qos::COMPILE_BURST.store(pass_steps::running(*pass), std::memory_order_relaxed);
}

}  // namespace quarnel_app::pipe_warm
