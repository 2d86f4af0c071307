// The particle and ribbon systems in a headless app: the fixture torch's emitter burning into the
// effect lane at a fixed seed and frame time, hiding past the far clip, the orphan life cycle, a
// ribbon trail's draws and drain, and particles drawn as models with their own materials.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/water_view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/model.hpp"
#include "quarnel_world/particles/sim.hpp"
#include "quarnel_world/ribbons/sim.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::particles;
namespace inst = quarnel_fixtures::installation;
using quarnel_assets::m2::M2Model;

// Returns a copy of the first file with that exact name, searching the archives in order. An
// unknown name gives an empty vector rather than an error, so the failure shows up later, when the
// bytes are parsed.
std::vector<uint8_t> fixture_file(std::string_view name) {
    for (const auto& a : inst::archives())
        for (const auto& f : a.files)
            if (f.name == name) return f.data;
    return {};
}

// A headless world with the two plug-ins, a world camera at the origin looking down -Z and frames
// of 50 ms.
struct Scene {
    engine::App app;
    engine::Entity camera;

    // Puts in the time source and the asset storages before the particle and ribbon plug-ins, so
    // that these find them whenever they look. Only time, particles and ribbons run as plug-ins;
    // the tests supply everything else, such as transforms, cameras and water, by hand.
    Scene() {
        app.add_plugin(engine::TimePlugin{});
        engine::World& w = app.world();
        // Each update advances the clock by exactly 50 ms whatever the real time, which makes
        // clocks, ages and particle counts predictable: ten frames are half a second.
        w.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(50)));
        w.insert_resource(engine::AssetServer());
        engine::init_asset<M2Model>(w);
        engine::init_asset<engine::Image>(w);
        engine::init_asset<engine::Mesh>(w);
        engine::init_asset<engine::AnimationClip>(w);
        engine::init_asset<engine::AnimationGraph>(w);
        engine::init_asset<engine::SkinnedMeshInverseBindposes>(w);
        engine::init_asset<model_mat::ModelMaterial>(w);
        app.add_plugin(ParticlePlugin{});
        app.add_plugin(ribbons::RibbonPlugin{});
        const engine::Transform eye{};
        // The global transform is given directly, derived from the same local one, because this
        // scene adds no plug-in dedicated to transforms. Tests that move something write its
        // global transform themselves for the same reason.
        camera = w.spawn(view::WorldCamera{}, eye, engine::GlobalTransform::from(eye), engine::Projection{},
                         engine::Camera{}, engine::Camera3d{});
    }
    engine::World& world() { return app.world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.update();
    }
    // The image goes straight into the storage, so the handle resolves at once without a file
    // being loaded.
    ImageHandle white() {
        return world().res_mut<engine::Assets<engine::Image>>()->add(
            engine::Image::solid(1, 1, {255, 255, 255, 255}, engine::gpu::Format::RGBA8));
    }
    // The path selects the fixture's bytes, while the context gets one fixed name whichever model
    // is read. A model that does not parse gives an empty result, so callers check it before use.
    std::optional<M2Model> load(std::string_view path) {
        auto bytes = fixture_file(path);
        engine::LoadContext ctx(world().res_mut<engine::AssetServer>()->state(), "mpq://fixture/model.m2");
        auto m = quarnel_assets::m2::load_m2_model(bytes, ctx);
        if (!m) return std::nullopt;
        return std::move(*m);
    }
    engine::Entity spawn(const quarnel_assets::m2::ModelEmitter& model, glm::vec3 at, JointBinding binding = {}) {
        engine::Commands cmd = world().commands();
        auto e = spawn_emitter(cmd, model, engine::Transform::from_translation(at), binding, {});
        // Spawning only queues commands. Flushing here makes the emitter exist before the function
        // returns, so tests can add components or read it without running a frame.
        world().flush();
        // A refused spawn comes back as the placeholder id instead of stopping the test.
        return e.value_or(engine::Entity::PLACEHOLDER);
    }
    // Refers to the live resource, whose contents change with the frames. Copy the vertices out to
    // compare them across frames or scenes.
    const lane::EffectQuads& lane() { return *world().res<lane::EffectQuads>(); }
};

// The torch, burning 6 yd in front of the camera for ten frames.
std::vector<lane::EffectVertex> burn_torch(engine::Entity* emitter_out = nullptr, Scene* keep = nullptr) {
    // Built even when the caller passes a scene of its own, in which case it stays unused.
    Scene local;
    Scene& s = keep ? *keep : local;
    auto torch = s.load(inst::kTorchModel);
    // An empty result means the fixture did not load or does not hold exactly one emitter.
    if (!torch || torch->emitters.size() != 1) return {};
    auto record = torch->emitters[0];
    // The record's texture is swapped for an image that is known to be present, so drawing does
    // not depend on a texture file.
    record.texture = s.white();
    const engine::Entity e = s.spawn(record, {0, 0, -6});
    if (emitter_out) *emitter_out = e;
    s.frames(10);
    // Returned by value, because the local scene and its lane end with this function.
    return s.lane().vertices;
}

// Covers the whole path from a parsed model through spawning and simulation to the lane, then
// repeats it in a second world. The scene is kept by the caller so that the emitter and its draw
// can be compared with the vertices.
TEST(ParticleWorld, FixtureTorchBurnsIntoTheLaneTheSameAtTheSameSeedAndTime) {
    Scene s;
    engine::Entity torch = engine::Entity::PLACEHOLDER;
    const auto first = burn_torch(&torch, &s);
    const auto& q = s.lane();
    ASSERT_EQ(q.draws.size(), 1u);
    const auto& d = q.draws[0];
    const auto* em = s.world().get<ParticleEmitter>(torch);
    ASSERT_NE(em, nullptr);
    // 20 a second for ten frames of 50 ms, none older than the 0.8 s life: one quad each.
    EXPECT_GE(em->particles.size(), 9u);
    EXPECT_LE(em->particles.size(), 10u);
    // Four vertices per particle, and the single draw must span all of them: with 10 particles it
    // runs from 0 to 40.
    EXPECT_EQ(q.vertices.size(), em->particles.size() * 4);
    EXPECT_EQ(d.start, 0u);
    EXPECT_EQ(d.end, q.vertex_count());
    // The vertices are quads of four corners, not a plain triangle list.
    EXPECT_FALSE(d.tris);
    EXPECT_EQ(d.view, s.camera);
    EXPECT_EQ(d.owner, torch);
    EXPECT_EQ(d.texture, em->texture.id());
    // The record's blend byte 2 reads as alpha blending: fogged with the scene.
    EXPECT_EQ(d.blend, lane::EffectBlend::Alpha);
    EXPECT_EQ(d.fog, lane::EffectFog::Scene);
    EXPECT_EQ(d.sort_bias, 2.0f);              // scale 1: order 1 + 1, dry eye and dry torch
    EXPECT_EQ(d.anchor, glm::vec3(0, 0, -6));  // local space: the transform's translation
    for (const auto& v : q.vertices) {
        // A loose bound: it catches particles placed at the wrong origin without fixing their
        // exact paths.
        EXPECT_LT(glm::distance(v.position, glm::vec3(0, 0, -6)), 4.0f);
        EXPECT_GT(v.color.a, 0.0f);
    }
    // Another world at the same placement and frame times draws the very same quads.
    const auto second = burn_torch();
    // Fatal, because the loop indexes both vectors by the first one's size. The loop then compares
    // without tolerance, so any dependence on real time or on an unseeded random source would
    // show.
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].position, second[i].position) << i;
        EXPECT_EQ(first[i].uv, second[i].uv) << i;
        EXPECT_EQ(first[i].color, second[i].color) << i;
    }
}

// The dump's screen is the camera's viewport, else (a world camera drawing to the window) the
// primary window's physical size: the torch straight ahead lands near the middle of either.
TEST(ParticleWorld, DepthDumpWritesItsWindowOfFramesForTheDrawnTorch) {
    struct Case {
        const char* name;
        std::optional<glm::uvec2> viewport;
        glm::uvec2 screen;
    } cases[] = {
        {"the camera's viewport", glm::uvec2(320, 180), {320, 180}},
        {"the window's physical size", std::nullopt, {640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the scene is built, so the dump sees the value at whatever point it is read.
        // The second number is the count of dumped frames: the checks below expect f=0 and f=1 and
        // no f=2.
        engine::env::ScopedEnv env({{"QUARNEL_PARTICLE_DEPTHDUMP", "0.2,2"}});
        // The recent log outlives a scene, so without this the second case would count the first
        // one's lines too.
        engine::log::clear_recent();
        Scene s;
        engine::platform::Window window;
        // Present in both cases. With a viewport of 320 by 180 the window's size must be ignored;
        // without one it is the screen.
        window.physical = {640, 480};
        s.world().spawn(window, engine::platform::PrimaryWindow{});
        engine::Camera cam;
        if (c.viewport) cam.viewport = engine::Viewport{{0, 0}, *c.viewport};
        s.world().insert(s.camera, cam);
        burn_torch(nullptr, &s);
        size_t streams = 0, f0 = 0, f1 = 0, f2 = 0, placed = 0;
        for (const auto& l : engine::log::recent()) {
            if (l.find("quarnel_world::particles::depthdump") == std::string::npos) continue;
            streams += l.find(" stream quads=") != std::string::npos;
            f0 += l.find("PARTICLE_DEPTHDUMP f=0 ") != std::string::npos;
            f1 += l.find("PARTICLE_DEPTHDUMP f=1 ") != std::string::npos;
            f2 += l.find("PARTICLE_DEPTHDUMP f=2 ") != std::string::npos;
            // Not all lines of the dump carry a pixel position, so those without one are passed
            // over.
            if (const size_t at = l.find(" px=("); at != std::string::npos) {
                float x = 0, y = 0;
                ASSERT_EQ(std::sscanf(l.c_str() + at, " px=(%f,%f)", &x, &y), 2) << l;
                // The window is an eighth of the width to either side of the middle: 120 to 200
                // for the viewport, 240 to 400 for the window. The ranges do not meet, so taking
                // the wrong screen size fails the test.
                EXPECT_NEAR(x, c.screen.x / 2.0f, c.screen.x / 8.0f) << l;
                EXPECT_GT(y, 0.0f) << l;
                EXPECT_LT(y, float(c.screen.y)) << l;
                ++placed;
            }
        }
        EXPECT_EQ(streams, 2u);  // two armed frames, one emitter
        // More than two lines per frame means that each of the three kinds is there at least once,
        // given one stream line and one emitter.
        EXPECT_GT(f0, 2u);       // stream, emitter and particle lines
        EXPECT_GT(f1, 2u);
        EXPECT_EQ(f2, 0u);
        // Guards against a dump without any position, with which the checks in the loop would pass
        // unseen.
        EXPECT_GT(placed, 0u);
    }
}

TEST(ParticleWorld, EmitterDumpNamesTheAnchorsWorldObjectAtItsInterval) {
    // A name to look for, then the interval in seconds.
    engine::env::ScopedEnv env({{"QUARNEL_EMIT_DUMP", "torch,0.2"}});
    Scene s;
    auto torch = s.load(inst::kTorchModel);
    ASSERT_TRUE(torch);
    auto record = torch->emitters.at(0);
    record.texture = s.white();
    const engine::Transform at = engine::Transform::from_xyz(0, 0, -6);
    JointBinding named, other;
    // Both anchors share one place and both emitters share one record, so the world object's name
    // is the only thing that can tell them apart.
    named.anchor_entity = s.world().spawn(at, engine::GlobalTransform::from(at),
                                          wmo_portal::pick::WorldObject{"World\\Generic\\Torch.m2", "", 1, 0});
    other.anchor_entity = s.world().spawn(at, engine::GlobalTransform::from(at),
                                          wmo_portal::pick::WorldObject{"World\\Generic\\Crate.m2", "", 2, 0});
    s.spawn(record, {0, 0, -6}, named);
    s.spawn(record, {0, 0, -6}, other);
    // This dump is read from standard output, unlike the depth dump, which is read from the log.
    // The capture starts after spawning and covers just the frames.
    testing::internal::CaptureStdout();
    s.frames(10);  // half a second: due at 0.2 s and 0.4 s
    const std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    // The searched text is in lower case while the object was registered with capitals, so the
    // dump has to lower the path before printing it.
    for (size_t at_ = out.find("emit world\\generic\\torch.m2 bone 0"); at_ != std::string::npos;
         at_ = out.find("emit world\\generic\\torch.m2 bone 0", at_ + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << out;
    EXPECT_EQ(out.find("crate"), std::string::npos);
}

// At 20 a second and 50 ms a frame this gives about one particle per frame, and the default life
// of 1 s outlasts the short runs. Colour and scale are the same through the whole life, so a
// change in what is drawn comes from the thing under test.
quarnel_assets::m2::ModelEmitter plain_emitter(ImageHandle texture, float rate = 20, float lifespan = 1) {
    auto m = quarnel_world::test_fixtures::steady_emitter(0, rate, lifespan, texture);
    m.definition.over_life.colors = {quarnel_m2::Vec4{1, 1, 1, 1}, quarnel_m2::Vec4{1, 1, 1, 1}, quarnel_m2::Vec4{1, 1, 1, 1}};
    m.definition.over_life.scales = {1, 1, 1};
    m.definition.twinkle_percent = 1;
    return m;
}

// A hidden emitter is frozen, not merely undrawn: its clock, its particles and their ages stand
// still, and the time spent hidden is not made up for later.
TEST(ParticleWorld, FarClipHidesAndFreezesAndTheFrameStepIsClamped) {
    Scene s;
    const auto tex = s.white();
    const engine::Entity near = s.spawn(plain_emitter(tex), {0, 0, -10});
    const engine::Entity far = s.spawn(plain_emitter(tex), {0, 0, -400});
    s.frames(4);
    const auto* f = s.world().get<ParticleEmitter>(far);
    EXPECT_TRUE(f->hidden);
    EXPECT_TRUE(f->particles.empty());
    // Hidden since its first frame, the far emitter has not been stepped once, which leaves the
    // clock at exactly 0.
    EXPECT_EQ(f->clock, 0.0f);
    ASSERT_EQ(s.lane().draws.size(), 1u);
    EXPECT_EQ(s.lane().draws[0].owner, near);

    // The camera turns away: the near one is now behind and still drawn (only the far clip hides),
    // the far one 400 yd behind is still beyond the clip; particles of a hidden emitter keep their age.
    const float clock = s.world().get<ParticleEmitter>(near)->clock;
    const float age = s.world().get<ParticleEmitter>(near)->particles.front().age;
    // Suspension is what hides the near emitter here; neither its position nor the camera changes.
    s.world().get_mut<ParticleEmitter>(near)->suspended = true;
    s.frames(2);
    const auto* n = s.world().get<ParticleEmitter>(near);
    EXPECT_TRUE(n->hidden);
    EXPECT_EQ(n->clock, clock);
    EXPECT_EQ(n->particles.front().age, age);
    EXPECT_TRUE(s.lane().draws.empty());

    // Half a second between frames integrates a tenth.
    s.world().get_mut<ParticleEmitter>(near)->suspended = false;
    s.world().insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(500)));
    s.frames(1);
    // The frame lasts 0.5 s but counts as 0.1 s, and the two hidden frames before it add nothing.
    // Without the clamp a slow frame would release a burst of particles at once.
    EXPECT_FLOAT_EQ(s.world().get<ParticleEmitter>(near)->clock, clock + 0.1f);
}

// The fade has two effects: past its band it hides the emitter, and inside the band it lowers
// `alpha` while the emitter goes on running.
TEST(ParticleWorld, FadeGatesHideOrDimTheEmitter) {
    struct Case {
        const char* name;
        glm::vec3 centre;
        float radius;
        bool rooms;  // a room list whose portal instance is gone
        bool shown;
        float alpha;
    };
    // The size of the bounds matters as much as the distance: at 60 yd a radius of 0.5 is hidden
    // while 7.5 shows at full alpha. The last row sits 10 yd ahead, well inside the fade, so only
    // the missing instance can hide it.
    const Case cases[] = {
        {"inside the fade start", {0, 0, -30}, 0.5f, false, true, 1.0f},
        {"half way through the band", {0, 0, -45.5f}, 0.5f, false, true, 0.5f},
        {"past the band", {0, 0, -60}, 0.5f, false, false, 0},
        {"behind the camera", {0, 0, 30}, 0.5f, false, false, 0},
        {"large bounds never fade", {0, 0, -60}, 7.5f, false, true, 1.0f},
        {"rooms of a gone instance", {0, 0, -10}, 0.5f, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        const engine::Entity e = s.spawn(plain_emitter(s.white()), c.centre);
        EmitterFade fade;
        fade.radius = c.radius;
        fade.centre = c.centre;
        if (c.rooms) {
            const engine::Entity instance = s.world().spawn();
            // The room list now names an instance that no longer exists, and the emitter has to
            // stay hidden rather than fall back to being shown everywhere.
            s.world().despawn(instance);
            fade.rooms = EmitterRooms{instance, nullptr};
        }
        s.world().insert(e, fade);
        s.frames(3);
        const auto* em = s.world().get<ParticleEmitter>(e);
        EXPECT_EQ(em->hidden, !c.shown);
        EXPECT_EQ(s.lane().draws.size(), c.shown ? 1u : 0u);
        // A hidden emitter's alpha is not checked; the 0 in those rows is just a filler.
        if (c.shown) {
            EXPECT_FLOAT_EQ(em->alpha, c.alpha);
        }
    }
}

TEST(ParticleWorld, LostJointDespawnsOrFreezesTheEmitterUntilItsLastParticleDies) {
    Scene s;
    const auto tex = s.white();
    const engine::Entity joint_a = s.world().spawn(engine::GlobalTransform::from(engine::Transform::from_xyz(0, 0, -10)));
    const engine::Entity joint_b = s.world().spawn(engine::GlobalTransform::from(engine::Transform::from_xyz(2, 0, -10)));
    JointBinding drop;
    drop.joint = joint_a;
    JointBinding keep;
    keep.joint = joint_b;
    keep.keep_when_orphaned = true;
    // The position passed is the origin, but a bound emitter takes its joint's place, as the check
    // on (2, 0, -10) shows for the kept one. The life of 0.3 s keeps the wait for the last
    // particle short.
    const engine::Entity dropped = s.spawn(plain_emitter(tex, 20, 0.3f), {}, drop);
    const engine::Entity kept = s.spawn(plain_emitter(tex, 20, 0.3f), {}, keep);
    s.frames(4);
    ASSERT_FALSE(s.world().get<ParticleEmitter>(kept)->particles.empty());
    EXPECT_EQ(s.world().get<ParticleEmitter>(kept)->transform.translation, glm::vec3(2, 0, -10));

    engine::log::clear_recent();
    // The orphan message is written at debug level, so the level is raised for the count and set
    // back at the end.
    engine::log::set_level(engine::log::Level::Debug);
    s.world().despawn(joint_a);
    s.world().despawn(joint_b);
    s.frames(1);
    // One frame is enough for the emitter without the keep flag: the loss is noticed and the
    // queued despawn carried out in the same update.
    EXPECT_FALSE(s.world().alive(dropped));
    ASSERT_TRUE(s.world().alive(kept));
    EXPECT_TRUE(s.world().get<ParticleEmitter>(kept)->orphaned);
    size_t lines = 0;
    for (const auto& l : engine::log::recent()) lines += l.find("fx orphan: emitter") != std::string::npos;
    // One line, for the kept emitter alone. The count is taken again at the end to show that the
    // message belongs to the change into an orphan and is not repeated each frame.
    EXPECT_EQ(lines, 1u);
    // No new particles; the old ones live out their 0.3 s, then the emitter goes.
    const size_t live = s.world().get<ParticleEmitter>(kept)->particles.size();
    s.frames(1);
    EXPECT_LE(s.world().get<ParticleEmitter>(kept)->particles.size(), live);
    // Together with the two frames before, this makes 0.5 s since the joint went, longer than the
    // 0.3 s any particle can live.
    s.frames(8);
    EXPECT_FALSE(s.world().alive(kept));
    lines = 0;
    for (const auto& l : engine::log::recent()) lines += l.find("fx orphan: emitter") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    engine::log::set_level(engine::log::Level::Info);
}

// A square pond 20 yd wide at served height 5 (engine y 5) around the origin.
engine::Entity pond(engine::World& w) {
    // These corners are in served axes, where the third number is the height, unlike the engine's,
    // where it is y. The 2 by 2 grid of corners makes one cell, and the single `true` marks that
    // cell as wet.
    std::vector<glm::vec3> v{{-10, -10, 5}, {10, -10, 5}, {-10, 10, 5}, {10, 10, 5}};
    auto info = liquid::WaterChunkInfo::make(std::nullopt, liquid::LiquidKind::Still, 2, 2, std::move(v), {true});
    const engine::Entity e = w.spawn(info);
    // Spawning the surface is not enough: it also has to be entered in the index with its bounds,
    // as the water queries look surfaces up there.
    w.init_resource<liquid::WaterIndex>().insert(e, info.min_x, info.max_x, info.min_y, info.max_y);
    return e;
}

// Starts with the height query, whose sign tells the side of the surface, then checks that the
// lane's sort bias follows from comparing the eye's side with the emitter's.
TEST(ParticleWorld, WaterSideChoosesTheSortBias) {
    Scene s;
    engine::World& w = s.world();
    EXPECT_FALSE(liquid::water_height(liquid::WaterInterleave(w), std::nullopt, {0, 7, -4}));  // no surface registered
    pond(w);
    // The result is the point's height relative to the surface: 7 - 5 = 2 above it, and 4 - 5 = -1
    // below it on the next line.
    EXPECT_FLOAT_EQ(*liquid::water_height(liquid::WaterInterleave(w), std::nullopt, {0, 7, -4}), 2.0f);
    EXPECT_FLOAT_EQ(*liquid::water_height(liquid::WaterInterleave(w), std::nullopt, {0, 4, -4}), -1.0f);
    EXPECT_FALSE(liquid::water_height(liquid::WaterInterleave(w), std::nullopt, {0, 7, -40}));  // beyond the pond
    // An entity in a building's room ignores the terrain water below it.
    const engine::Entity indoors = w.spawn(wmo_portal::interior::UnitWmoRoom{wmo_portal::WmoRoom{w.spawn(), 0}});
    EXPECT_FALSE(liquid::water_height(liquid::WaterInterleave(w), indoors, {0, 7, -4}));
    // The eye is dry and the point is above the water, so both are on the same side.
    EXPECT_FALSE(liquid::far_side_of_water(liquid::WaterInterleave(w), std::nullopt, {0, 7, -4}));

    // Seen from under the water, a cloud above it sorts behind the surface.
    w.insert_resource(liquid::Underwater{liquid::Submersion::Water});
    const auto tex = s.white();
    s.spawn(plain_emitter(tex), {0, 7, -4});
    s.frames(3);
    ASSERT_EQ(s.lane().draws.size(), 1u);
    // The ordinary bias of 2 is kept and 40000 is taken off, which puts the draw far behind any
    // undisplaced one while emitters shifted alike keep their order among themselves.
    EXPECT_EQ(s.lane().draws[0].sort_bias, -40000.0f + 2.0f);
}

// A child model may arrive long after its parent is spawned. Until then the parent runs on its own
// and carries PendingChildren, which makes the wiring be tried again on later frames.
TEST(ParticleWorld, ChildEmittersWireOnceTheirModelLoads) {
    Scene s;
    engine::World& w = s.world();
    const auto tex = s.white();
    M2Model child;
    // The wired count is checked against kMaxChildren rather than 6, so the surplus emitters of a
    // model are left out.
    for (int i = 0; i < 6; ++i) child.emitters.push_back(plain_emitter(tex));
    auto record = plain_emitter(tex);
    record.definition.lit = false;  // only the children take the light
    auto& models = *w.res_mut<engine::Assets<M2Model>>();
    // A reserved handle is valid as a name but has no asset behind it yet, which stands for a
    // model that is still loading.
    const auto handle = models.reserve_handle();
    record.model_at_32 = handle;
    JointBinding binding;
    binding.lit_by = w.spawn();
    const engine::Entity e = s.spawn(record, {0, 0, -5}, binding);
    EXPECT_TRUE(w.has<PendingChildren>(e));
    // The parent is unlit, so it has no use for a light owner yet. The component has to be added
    // later, when the wiring finds children that are lit.
    EXPECT_FALSE(w.has<lighting::interior::EmitterLitBy>(e));
    s.frames(2);  // not loaded: retried
    EXPECT_TRUE(w.has<PendingChildren>(e));
    // Inserted under the reserved id, so the handle the emitter already holds starts to resolve.
    w.res_mut<engine::Assets<M2Model>>()->insert(handle.id(), std::move(child));
    s.frames(3);
    EXPECT_FALSE(w.has<PendingChildren>(e));
    const auto* em = w.get<ParticleEmitter>(e);
    EXPECT_EQ(em->children.size(), kMaxChildren);
    // The model's handle is let go once its emitters have been copied over, so the emitter no
    // longer keeps the model loaded.
    EXPECT_FALSE(em->child_model);
    ASSERT_TRUE(w.has<lighting::interior::EmitterLitBy>(e));
    EXPECT_EQ(w.get<lighting::interior::EmitterLitBy>(e)->root, *binding.lit_by);
    // Children emit from the parent's particles and draw after it.
    EXPECT_FALSE(em->children[0].particles.empty());
    // One draw for the parent and at least one for a child.
    EXPECT_GE(s.lane().draws.size(), 2u);
}

// An emitter that draws its particles as models still draws its child emitters' particles as
// quads, sorted by the water side as any emitter's draws are.
TEST(ParticleWorld, ModelParticleEmittersDrawTheirChildEmitters) {
    // Both eye positions run because the model path must apply the same water rule as the quad
    // path; with a dry eye alone a missing rule would go unnoticed.
    for (const bool eye_under : {false, true}) {
        SCOPED_TRACE(eye_under ? "eye under water" : "eye dry");
        Scene s;
        engine::World& w = s.world();
        pond(w);
        if (eye_under) w.insert_resource(liquid::Underwater{liquid::Submersion::Water});
        const auto tex = s.white();
        auto crate = s.load(inst::kCrateModel);
        ASSERT_TRUE(crate);
        M2Model child;
        child.emitters.push_back(plain_emitter(tex));
        auto& models = *w.res_mut<engine::Assets<M2Model>>();
        auto record = plain_emitter(ImageHandle{}, 20, 0.4f);
        // An empty handle still counts as a texture given, so it is removed altogether.
        record.texture.reset();
        // The two model fields play different parts: the first is drawn in place of each particle,
        // the second supplies the child emitters.
        record.model_at_24 = models.add(std::move(*crate));
        record.model_at_32 = models.add(std::move(child));
        const engine::Entity e = s.spawn(record, {0, 7, -4});  // above the pond
        s.frames(4);
        const auto* em = w.get<ParticleEmitter>(e);
        ASSERT_EQ(em->children.size(), 1u);
        ASSERT_FALSE(em->children[0].particles.empty());
        ASSERT_FALSE(em->child_draws.empty());
        ASSERT_EQ(s.lane().draws.size(), 1u) << "the child's quads only: the particles themselves are models";
        const auto& d = s.lane().draws[0];
        EXPECT_EQ(d.owner, e);
        EXPECT_EQ(d.texture, tex.id());
        // Four vertices for each of the child's particles and none for the parent's, so the draw
        // holds nothing but the child's quads.
        EXPECT_EQ(d.end - d.start, em->children[0].particles.size() * 4);
        EXPECT_EQ(d.sort_bias, (eye_under ? -40000.0f : 0.0f) + 2.0f);
    }
}

TEST(ParticleWorld, GroundSpawnDropsNewParticlesOntoTheCollider) {
    Scene s;
    engine::World& w = s.world();
    // A flat 40 × 40 yd floor at engine height 1.
    collision::MeshData floor{{{-20, 1, -20}, {20, 1, -20}, {-20, 1, 20}, {20, 1, 20}}, {{{0, 1, 2}}, {{1, 3, 2}}}};
    // The two triangles cover the square between them, sharing the edge from corner 1 to corner 2.
    auto collider = collision::build_mesh_collider(std::move(floor));
    ASSERT_TRUE(collider);
    auto& cw = w.init_resource<collision::CollisionWorld>();
    cw.add_mesh(w.spawn(), *collider);
    auto record = plain_emitter(s.white());
    record.definition.flags = flags::GroundSpawn;
    // The height of birth depends on the scale: 1 for the floor plus 0.25 gives the 1.25 expected
    // below. A scale of 1 would put the particle at 2.
    record.definition.over_life.scales = {0.25f, 0.25f, 0.25f};
    // Without speed the height read after three frames is still the height of birth.
    record.definition.params = quarnel_m2::emit_timing::EmitParams::constant({});  // no speed: they stay put
    const engine::Entity e = s.spawn(record, {0, 6, -5});
    s.frames(3);
    const auto* em = w.get<ParticleEmitter>(e);
    ASSERT_FALSE(em->particles.empty());
    // Born on the floor plus their birth scale; the last one is still at its birth height.
    EXPECT_NEAR(em->particles.back().position.y, 1.25f, 1e-3f);
    // Out of reach (more than 20 yd up) they keep the emitter's height.
    const engine::Entity high = s.spawn(record, {0, 30, -5});
    s.frames(3);
    EXPECT_NEAR(w.get<ParticleEmitter>(high)->particles.back().position.y, 30.0f, 1e-3f);
}

// Single keys make heights, colour and alpha constant. At 30 edges a second and a life of 0.25 s a
// moving trail holds about 7 edges, so it is soon full and soon drained.
quarnel_assets::m2::ModelRibbon ribbon_record(ImageHandle texture) {
    quarnel_assets::m2::ModelRibbon r;
    r.definition.edges_per_second = 30;
    r.definition.height_above.keys = {{0, 0.5f}};
    r.definition.height_below.keys = {{0, 0.5f}};
    r.definition.color.keys = {{0, {1, 0.5f, 0.25f}}};
    r.definition.alpha.keys = {{0, 1}};
    r.definition.edge_lifetime = 0.25f;
    r.texture = texture;
    return r;
}

TEST(ParticleWorld, RibbonDrawsItsTrailAndDrainsAfterItsParentGoes) {
    Scene s;
    const auto tex = s.white();
    engine::Transform at = engine::Transform::from_xyz(0, 0, -8);
    const engine::Entity parent = s.world().spawn(at, engine::GlobalTransform::from(at));
    engine::Entity ribbon;
    {
        engine::Commands cmd = s.world().commands();
        // The first dereference takes the spawned id out of the optional result; the entity itself
        // comes into being with the flush after this block.
        ribbon = *ribbons::spawn_ribbon(cmd, ribbon_record(tex), parent, false, 1.0f, std::nullopt, std::nullopt, std::nullopt);
    }
    s.world().flush();
    for (int i = 0; i < 6; ++i) {
        // A step of 0.2 yd each 50 ms, or 4 yd/s, so that the edges lie apart and the trail has a
        // length.
        at.translation.x += 0.2f;
        *s.world().get_mut<engine::GlobalTransform>(parent) = engine::GlobalTransform::from(at);
        s.frames(1);
    }
    const auto* t = s.world().get<ribbons::RibbonTrail>(ribbon);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(t->edges.size(), 2u);
    ASSERT_EQ(s.lane().draws.size(), 1u);
    const auto& d = s.lane().draws[0];
    EXPECT_EQ(d.owner, ribbon);
    EXPECT_EQ(d.blend, lane::EffectBlend::Add);
    // With n edges and the emitter point there are n + 1 places and n quads between them: 2 edges
    // give 3 places, 2 quads and 8 vertices.
    EXPECT_EQ(d.end - d.start, 4 * t->edges.size());  // the emitter point plus every edge
    EXPECT_EQ(s.lane().vertices[d.start].color, glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(s.world().res<ribbons::RibbonVerdict>()->drawn, 1u);

    s.world().despawn(parent);
    // Starts at the largest value so that the first comparison passes; from then on the trail may
    // only shrink, which shows that a ribbon without its parent adds no edges.
    size_t quads = ~size_t(0);
    // Twelve frames are 0.6 s, more than twice the edges' life of 0.25 s, so a ribbon that is
    // still alive afterwards is not draining.
    for (int i = 0; i < 12 && s.world().alive(ribbon); ++i) {
        s.frames(1);
        const size_t now = s.lane().draws.empty() ? 0 : (s.lane().draws[0].end - s.lane().draws[0].start) / 4;
        EXPECT_LE(now, quads);
        quads = now;
    }
    EXPECT_FALSE(s.world().alive(ribbon));
}

TEST(ParticleWorld, RibbonAboveTheWaterSeenFromBelowSortsBehindIt) {
    for (const bool eye_under : {false, true}) {
        SCOPED_TRACE(eye_under);
        Scene s;
        engine::World& w = s.world();
        pond(w);
        if (eye_under) w.insert_resource(liquid::Underwater{liquid::Submersion::Water});
        engine::Transform at = engine::Transform::from_xyz(0, 7, -4);
        const engine::Entity parent = w.spawn(at, engine::GlobalTransform::from(at));
        {
            engine::Commands cmd = w.commands();
            ribbons::spawn_ribbon(cmd, ribbon_record(s.white()), parent, false, 1.0f, std::nullopt, std::nullopt, std::nullopt);
        }
        w.flush();
        s.frames(3);
        ASSERT_EQ(s.lane().draws.size(), 1u);
        // Ribbons start from a bias of 1, where the plain emitters here have 2, but the shift
        // behind the water is the same 40000.
        EXPECT_EQ(s.lane().draws[0].sort_bias, eye_under ? 1.0f - 40000.0f : 1.0f);
    }
}

// Each live particle takes a slot, and a slot holds one draw entity per submesh. The test goes
// through filling the slots, shrinking the particle count and the limit on the pool.
TEST(ParticleWorld, ModelParticlesTakeSlotsWithTheirOwnMaterials) {
    Scene s;
    auto crate = s.load(inst::kCrateModel);
    ASSERT_TRUE(crate);
    // Read before the model is moved into the storage, since `crate` must not be used after that.
    const size_t submeshes = crate->submeshes.size();
    ASSERT_GE(submeshes, 1u);
    auto handle = s.world().res_mut<engine::Assets<M2Model>>()->add(std::move(*crate));
    auto record = plain_emitter(ImageHandle{}, 20, 0.4f);
    record.texture.reset();
    record.model_at_24 = handle;
    // The colour stays red while alpha falls from 1 to 0. This separates what the material carries
    // from what it does not: further down the base colour is expected with alpha 1 whatever the
    // particle's age.
    record.definition.over_life.colors = {quarnel_m2::Vec4{1, 0, 0, 1}, quarnel_m2::Vec4{1, 0, 0, 0.5f},
                                          quarnel_m2::Vec4{1, 0, 0, 0}};
    const engine::Entity e = s.spawn(record, {0, 0, -5});
    s.frames(6);
    const auto* em = s.world().get<ParticleEmitter>(e);
    ASSERT_FALSE(em->particles.empty());
    // Six frames are 0.3 s, less than the life of 0.4 s, so no particle has died and slots and
    // particles match one to one.
    EXPECT_EQ(em->child_draws.size(), em->particles.size());
    EXPECT_TRUE(s.lane().draws.empty());  // drawn as models, not quads
    auto* mats = s.world().res<engine::Assets<model_mat::ModelMaterial>>();
    std::set<uint64_t> seen;
    for (size_t j = 0; j < em->child_draws.size(); ++j) {
        ASSERT_EQ(em->child_draws[j].size(), submeshes);
        for (engine::Entity d : em->child_draws[j]) {
            EXPECT_TRUE(s.world().has<ChildDraw>(d));
            EXPECT_NE(*s.world().get<engine::Visibility>(d), engine::Visibility::Hidden);
            // The expected pose is computed by the same function from the particle's state now, so
            // this checks that the slot was written after the particle had moved in this frame.
            const auto pose = model::slot_pose(*em, em->particles[j]);
            EXPECT_EQ(s.world().get<engine::Transform>(d)->translation, pose.position);
            EXPECT_EQ(s.world().get<engine::MeshTag>(d)->v, pose.tag);
            EXPECT_GE(pose.tag, 1u);
            const auto id = s.world().get<engine::MeshMaterial3d<model_mat::ModelMaterial>>(d)->h.id();
            // The id is packed with the generation in the upper 32 bits and the index in the
            // lower, so a reused index still counts as a different material. Slots need their own,
            // as each takes its particle's colour.
            EXPECT_TRUE(seen.insert((uint64_t(id.gen) << 32) | id.index).second) << "a material shared between slots";
            EXPECT_EQ(mats->get(id)->base.base_color, glm::vec4(1, 0, 0, 1));
        }
    }
    // Fewer live particles than slots: the surplus slots hide, the pool stays.
    const size_t slots = em->child_draws.size();
    // Cuts the particles down by hand to get a surplus at once instead of waiting for them to die.
    s.world().get_mut<ParticleEmitter>(e)->particles.resize(1);
    s.world().get_mut<ParticleEmitter>(e)->orphaned = true;  // emits no more
    (void)s.world().res_mut<engine::Assets<model_mat::ModelMaterial>>()->take_events();
    s.frames(1);
    // Fetched again after the frame, because a pointer to a component need not survive an update.
    em = s.world().get<ParticleEmitter>(e);
    // The colour has not changed, so no material is marked modified again.
    size_t modified = 0;
    for (const auto& ev : s.world().res_mut<engine::Assets<model_mat::ModelMaterial>>()->take_events())
        modified += ev.kind == engine::AssetEvent<model_mat::ModelMaterial>::Modified;
    EXPECT_EQ(modified, 0u);
    ASSERT_EQ(em->child_draws.size(), slots);
    for (size_t j = em->particles.size(); j < slots; ++j)
        for (engine::Entity d : em->child_draws[j]) EXPECT_EQ(*s.world().get<engine::Visibility>(d), engine::Visibility::Hidden);

    // A dense emitter stops growing its pool at 128 slots.
    auto dense = record;
    // At 2000 a second three frames bring about 300 particles, well over the 128 slots. The
    // simulation keeps them all; the ones beyond the pool are merely not drawn.
    dense.definition.timing = quarnel_m2::emit_timing::EmitTiming::constant(2000);
    const engine::Entity big = s.spawn(dense, {0, 0, -5});
    s.frames(3);
    const auto* b = s.world().get<ParticleEmitter>(big);
    EXPECT_GT(b->particles.size(), model::kMaxSlots);
    EXPECT_EQ(b->child_draws.size(), model::kMaxSlots);
}

// Whoever drops a model-drawing emitter (a released tile, a torn-down booth stage, a holder that
// takes the component) takes its pool along; another emitter's pool stays.
TEST(ParticleWorld, ModelParticlePoolGoesWithItsEmitter) {
    // The three ways an emitter can vanish: its own despawn, that of its parent, and the removal
    // of the component while the entity lives on. The last one shows that the clean-up is tied to
    // the component, not to the entity.
    enum class Drop { Despawn, ParentTornDown, ComponentTaken };
    const struct {
        const char* name;
        Drop drop;
    } cases[] = {{"despawned", Drop::Despawn}, {"parent torn down", Drop::ParentTornDown},
                 {"component taken", Drop::ComponentTaken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        engine::World& w = s.world();
        auto crate = s.load(inst::kCrateModel);
        ASSERT_TRUE(crate);
        auto record = plain_emitter(ImageHandle{}, 20, 0.4f);
        record.texture.reset();
        record.model_at_24 = w.res_mut<engine::Assets<M2Model>>()->add(std::move(*crate));
        const engine::Entity stage = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        const engine::Entity dropped = s.spawn(record, {0, 0, -5});
        const engine::Entity other = s.spawn(record, {1, 0, -5});
        engine::Commands cmd = w.commands();
        auto ec = cmd.entity(dropped);
        // Only the dropped emitter is put under the stage, so tearing the stage down must leave
        // the other one alone.
        engine::set_parent(ec, stage);
        w.flush();
        s.frames(4);
        // Flattens the slots into a copy, which is needed since the component holding the list is
        // gone by the time the ids are checked.
        const auto pool_of = [&](engine::Entity e) {
            std::vector<engine::Entity> out;
            for (const auto& slot : w.get<ParticleEmitter>(e)->child_draws) out.insert(out.end(), slot.begin(), slot.end());
            return out;
        };
        const auto pool = pool_of(dropped);
        const auto kept = pool_of(other);
        ASSERT_FALSE(pool.empty());
        ASSERT_FALSE(kept.empty());

        switch (c.drop) {
            case Drop::Despawn: w.commands().entity(dropped).despawn(); break;
            case Drop::ParentTornDown: engine::despawn_recursive(w, stage); break;
            case Drop::ComponentTaken: w.remove<ParticleEmitter>(dropped); break;
        }
        w.flush();
        // Checked before another frame runs: the pool has to go with the drop itself, not with
        // some later pass over the emitters.
        for (engine::Entity d : pool) EXPECT_FALSE(w.alive(d));
        // The frame gives a wrong clean-up the chance to reach the other emitter's pool before
        // that is checked.
        s.frames(1);
        for (engine::Entity d : kept) EXPECT_TRUE(w.alive(d));
    }
}

// A slot material carries its submesh's own render settings: the blend class as it stands (a Mod
// batch modulates, it does not add), the fog policy, depth-always and environment mapping.
TEST(ParticleWorld, ModelParticleMaterialsKeepTheirSubmeshSettings) {
    namespace marker = quarnel_assets::materials::marker;
    // Two results are expected per row, the packed marker bits for the shader and the alpha mode.
    // Blend 0 and 1 share the opaque marker and differ only in the mode, whereas 2, 3 and 4 all
    // use Blend and are told apart by their markers.
    struct Case {
        const char* name;
        uint8_t blend, additive, no_depth_test, no_depth_write, env_mapped, fog;
        uint32_t markers;
        engine::AlphaMode alpha;
    } cases[] = {
        {"opaque, depth always, black fog", 0, 0, 1, 0, 0, 1, marker::opaque | marker::no_depth_test | (1u << marker::fog_shift),
         engine::AlphaMode::Opaque},
        {"alpha key, environment-mapped, unfogged", 1, 0, 0, 0, 1, 4, marker::opaque | marker::env_map | (4u << marker::fog_shift),
         engine::AlphaMode::Mask},
        {"additive alpha, white fog", 2, 1, 0, 0, 0, 2, marker::additive | (2u << marker::fog_shift), engine::AlphaMode::Blend},
        {"Mod, grey fog, no depth write", 3, 0, 0, 1, 0, 3, marker::mod | marker::no_depth_write | (3u << marker::fog_shift),
         engine::AlphaMode::Blend},
        {"Mod2x, depth always", 4, 0, 1, 0, 0, 0, marker::mod2x | marker::no_depth_test, engine::AlphaMode::Blend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto crate = s.load(inst::kCrateModel);
        ASSERT_TRUE(crate);
        // Every submesh gets the same settings, so the expectation holds for each draw of the slot
        // without matching draws to submeshes.
        for (auto& sub : crate->submeshes) {
            sub.flags.blend_mode = c.blend, sub.flags.additive = c.additive, sub.flags.no_depth_test = c.no_depth_test;
            sub.flags.no_depth_write = c.no_depth_write, sub.flags.env_mapped = c.env_mapped, sub.flags.fog_policy = c.fog;
        }
        auto record = plain_emitter(ImageHandle{}, 20, 0.4f);
        record.texture.reset();
        record.model_at_24 = s.world().res_mut<engine::Assets<M2Model>>()->add(std::move(*crate));
        const engine::Entity e = s.spawn(record, {0, 0, -5});
        s.frames(3);
        const auto* em = s.world().get<ParticleEmitter>(e);
        ASSERT_FALSE(em->child_draws.empty());
        const auto* mats = s.world().res<engine::Assets<model_mat::ModelMaterial>>();
        for (engine::Entity d : em->child_draws[0]) {
            const auto* m = mats->get(s.world().get<engine::MeshMaterial3d<model_mat::ModelMaterial>>(d)->h.id());
            ASSERT_NE(m, nullptr);
            // The whole word is compared, so a bit that should not be set fails the case as much
            // as a missing one.
            EXPECT_EQ(m->ext.markers(), c.markers);
            EXPECT_EQ(m->base.alpha, c.alpha);
            // The key has to agree with the markers, as both describe the same submesh settings.
            const auto key = m->ext.key();
            EXPECT_EQ(key.mod, c.blend == 3);
            EXPECT_EQ(key.mod2x, c.blend == 4);
            EXPECT_EQ(key.additive, c.additive != 0);
            EXPECT_EQ(key.no_depth_test, c.no_depth_test != 0);
        }
    }
}

// A slot material in the reach-rung fade mode takes the bucket of the emitter's reach rung as its
// last rung; any other mode is left alone.
TEST(ModelParticleRung, LastRungFollowsTheEmittersScale) {
    // The rung is the whole part of the factor plus 1, held between 1 and 32: 3.9 gives 4, 4.0
    // gives 5 and 400 gives 32. The last rung is the end of the bucket the rung falls in, 4, 12 or
    // 32, so 5 gives 12 and 13 gives 32. Zero and negative factors end at 1, and NaN takes the far
    // end, 32.
    struct Case {
        float scale_factor, rung, last;
    } cases[] = {
        {0.0f, 1, 4}, {-5.0f, 1, 4}, {3.9f, 4, 4}, {4.0f, 5, 12}, {11.5f, 12, 12}, {12.0f, 13, 32}, {400.0f, 32, 32},
        {NAN, 32, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model::reach_rung(c.scale_factor), c.rung) << c.scale_factor;
        model_mat::ModelMaterial m;
        m.ext.fade_mode = model::kReachRungFade;
        EXPECT_TRUE(model::set_last_rung(m, c.scale_factor)) << c.scale_factor;
        EXPECT_EQ(m.ext.last_rung, c.last) << c.scale_factor;
        // The return value tells whether anything changed, so a caller can avoid marking the
        // material as modified on frames where the rung stays the same.
        EXPECT_FALSE(model::set_last_rung(m, c.scale_factor)) << "unchanged: not modified again";
    }
    model_mat::ModelMaterial plain;
    plain.ext.last_rung = 7.0f;
    // A factor of 20 would give rung 21 and so a last rung of 32; the 7 survives because the fade
    // mode was left at its default.
    EXPECT_FALSE(model::set_last_rung(plain, 20.0f));
    EXPECT_EQ(plain.ext.last_rung, 7.0f);
}

TEST(ParticleWorld, InterfaceCameraEmittersFollowTheirCamerasActivity) {
    Scene s;
    engine::World& w = s.world();
    const auto tex = s.white();
    const engine::Transform booth_eye = engine::Transform::from_xyz(100, 0, 0);
    engine::Camera inactive;
    inactive.active = false;
    // The booth camera is on layer 3 only and stands 100 yd from the world camera. The emitter
    // gets the same layer further down, so its visibility depends on this camera and not on the
    // active one at the origin.
    const engine::Entity booth = w.spawn(booth_eye, engine::GlobalTransform::from(booth_eye), inactive, engine::Camera3d{},
                                         engine::RenderLayers::only(3));
    const engine::Entity e = s.spawn(plain_emitter(tex), {100, 0, -5});
    // Added after spawning but before the first frame, so the emitter is never simulated for the
    // world camera.
    w.insert(e, engine::RenderLayers::only(3));
    s.frames(3);
    EXPECT_TRUE(w.get<ParticleEmitter>(e)->hidden);
    EXPECT_TRUE(s.lane().draws.empty());
    // A throttled booth keeps its emitters simulating while its camera sleeps, drawn for that camera.
    w.insert(booth, ViewThrottled{});
    s.frames(3);
    EXPECT_FALSE(w.get<ParticleEmitter>(e)->hidden);
    ASSERT_EQ(s.lane().draws.size(), 1u);
    // The draw has to name the booth, or the quads would be offered to the wrong view.
    EXPECT_EQ(s.lane().draws[0].view, booth);
}

}  // namespace
