// The entity display's extras: skin composites painted on task pools (a one-thread pool held by a
// gate, and the real async compute pool), ground conforming on a fake ray and on the collision
// world, mounts seated and re-seated, and the world units with their anchors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <latch>
#include <limits>
#include <numbers>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/entities/attach.hpp"
#include "quarnel_app/entities/catalogs.hpp"
#include "quarnel_app/entities/collision_height.hpp"
#include "quarnel_app/entities/conform.hpp"
#include "quarnel_app/entities/corpse.hpp"
#include "quarnel_app/entities/equipment/attach_types.hpp"
#include "quarnel_app/entities/mount.hpp"
#include "quarnel_app/entities/selection.hpp"
#include "quarnel_app/entities/skin_composite.hpp"
#include "quarnel_app/entities/world_units.hpp"
#include "quarnel_app/net/transport.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

namespace ent = quarnel_app::entities;
namespace skin = quarnel_app::entities::skin_composite;
namespace sections = quarnel_formats::characters::sections;
namespace cf = quarnel_app::entities::conform;
namespace mount = quarnel_app::entities::mount;
namespace wu = quarnel_app::entities::world_units;
namespace coll = quarnel_world::collision;
using quarnel_app::net::EntityKind;
using quarnel_app::net::NetEntity;
using quarnel_app::net::ObjectStore;
using quarnel_formats::BlpMipChain;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using Rgba = std::array<uint8_t, 4>;

// Searches the shared recent log, so a test that expects an exact count calls clear_recent first;
// otherwise lines of earlier tests would be counted.
size_t lines_with(std::string_view text) {
    size_t n = 0;
    for (auto& l : engine::log::recent()) n += l.find(text) != std::string::npos;
    return n;
}

// ---- skin composites ----------------------------------------------------------------------------

// A raw BLP of one colour at every level.
std::vector<uint8_t> solid_blp(uint32_t side, Rgba c) {
    auto w = quarnel_fixtures::BlpWriter::raw_bgra(side, side, true);
    // The texels are stored blue first, so red and blue of `c` change places; alpha stays last.
    for (auto& level : w.levels)
        for (size_t i = 0; i + 4 <= level.size(); i += 4) level[i] = c[2], level[i + 1] = c[1], level[i + 2] = c[0], level[i + 3] = c[3];
    return w.bytes();
}

// Reads one texel of a level stored row by row, 4 bytes each. At level 0 of an 8 wide image, (3,
// 1) starts at byte (1 * 8 + 3) * 4 = 44.
Rgba pixel(const BlpMipChain& c, uint32_t level, uint32_t x, uint32_t y) {
    const uint32_t w = c.mip_size(level).first;
    const auto& l = c.levels.at(level);
    const size_t o = (size_t{y} * w + x) * 4;
    return {l[o], l[o + 1], l[o + 2], l[o + 3]};
}

BlpMipChain solid_chain(uint32_t w, uint32_t h, uint32_t levels, Rgba c) {
    // Built with its size but no levels, because mip_size is asked for each level's dimensions
    // while the levels are being added.
    BlpMipChain out{{}, w, h, quarnel_formats::BlockFormat::Rgba8};
    for (uint32_t l = 0; l < levels; ++l) {
        const auto [lw, lh] = out.mip_size(l);
        std::vector<uint8_t> px;
        for (uint32_t i = 0; i < lw * lh; ++i) px.insert(px.end(), c.begin(), c.end());
        out.levels.push_back(std::move(px));
    }
    return out;
}

TEST(EntitiesSkinBlit, AlphaRoundingMipShiftAndClipping) {
    struct Case {
        const char* what;
        Rgba layer;
        sections::Rect rect;
        uint32_t level, x, y;
        Rgba expect;
    };
    // All four channels of the base are equal, so any difference in a result comes from the layer
    // and its alpha.
    const Rgba base{100, 100, 100, 100};
    // The rectangle {6, 6, 8, 8} would reach 14 on an 8 wide base, so only texels 6 and 7 may be
    // written. The one starting at x = 8 lies wholly outside, and its neighbour (7, 0) must keep
    // the base colour.
    const Case cases[] = {
        {"alpha 0 skipped", {9, 9, 9, 0}, {0, 0, 8, 8}, 0, 0, 0, base},
        {"alpha 255 copied", {200, 10, 0, 255}, {0, 0, 8, 8}, 0, 3, 3, {200, 10, 0, 255}},
        // (200*128 + 100*127 + 127) / 255 = 150; alpha 128 + (100*127 + 127) / 255 = 178
        {"alpha 128 rounds", {200, 0, 50, 128}, {0, 0, 8, 8}, 0, 1, 1, {150, 50, 75, 178}},
        // (0*1 + 100*254 + 127) / 255 = 100; alpha 1 + (100*254 + 127) / 255 = 101
        {"alpha 1", {0, 0, 0, 1}, {0, 0, 8, 8}, 0, 0, 0, {100, 100, 100, 101}},
        // level 1: x 5 >> 1 = 2, y 3 >> 1 = 1, width 1 >> 1 = 0 held at 1
        {"mip shift, minimum 1", {1, 2, 3, 255}, {5, 3, 1, 1}, 1, 2, 1, {1, 2, 3, 255}},
        {"mip shift leaves the neighbour", {1, 2, 3, 255}, {5, 3, 1, 1}, 1, 3, 1, base},
        {"clipped at the base edge", {7, 7, 7, 255}, {6, 6, 8, 8}, 0, 7, 7, {7, 7, 7, 255}},
        {"outside the level", {7, 7, 7, 255}, {8, 0, 2, 2}, 0, 7, 0, base},
    };
    for (const Case& c : cases) {
        // A new destination for each case, since the blit changes it in place.
        BlpMipChain dst = solid_chain(8, 8, 4, base);
        sections::blit_over(dst, solid_chain(8, 8, 4, c.layer), c.rect);
        EXPECT_EQ(pixel(dst, c.level, c.x, c.y), c.expect) << c.what;
    }
}

// An archive of skins: a red base, a green face, a blue second candidate; "Gone" paths are absent.
struct SkinArchive {
    quarnel_fixtures::MemoryChain files{{}};
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
    SkinArchive() {
        // The files are stored under backslash names while some jobs ask with forward slashes, so
        // these tests also cover the conversion of the separators.
        files.archive("texture.MPQ", {{"Skins\\Base.blp", solid_blp(8, {200, 0, 0, 255})},
                                      {"Skins\\Blue.blp", solid_blp(8, {0, 0, 200, 255})},
                                      {"Skins\\Face.blp", solid_blp(4, {0, 200, 0, 255})},
                                      {"Skins\\Second.blp", solid_blp(4, {0, 0, 250, 255})}});
        // Opened here, on the test's thread, before any job reads it.
        chain = files.shared();
    }
    // Each job gets a share of the same opened chain, so several jobs can read it at the same
    // time.
    skin::SkinJob job(std::string base, std::vector<sections::CompositePlan::Layer> layers = {}) const {
        return {sections::CompositePlan{std::move(base), std::move(layers)}, chain};
    }
};

TEST(EntitiesSkinJob, LayersTakeTheFirstReadableCandidate) {
    SkinArchive a;
    // The first layer has one missing and two readable candidates of different colours, so the
    // pixel tells which was used. The second layer has only a missing one, and the base must show
    // through without the job failing.
    const auto out = skin::work(a.job("Skins/Base.blp", {{{"Skins\\Gone.blp", "Skins/Second.blp", "Skins\\Face.blp"}, {0, 0, 4, 4}},
                                                          {{"Skins\\Gone.blp"}, {4, 4, 4, 4}}}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 8u);
    EXPECT_EQ(pixel(*out, 0, 1, 1), (Rgba{0, 0, 250, 255})) << "the second candidate, the third never read";
    EXPECT_EQ(pixel(*out, 0, 5, 5), (Rgba{200, 0, 0, 255})) << "a layer with no readable file adds nothing";
}

TEST(EntitiesSkinJob, AMissingBaseSkinWarnsOnceAndYieldsNothing) {
    SkinArchive a;
    engine::log::clear_recent();
    EXPECT_FALSE(skin::work(a.job("Skins/Gone.blp")));
    // The outer part of the message keeps the path as the plan spelled it; the inner part shows it
    // with the separators converted.
    EXPECT_EQ(lines_with("body skin composite failed: reading base skin 'Skins/Gone.blp': reading texture 'Skins\\Gone.blp'"), 1u);
    // A job whose task was dropped stops without a message.
    std::stop_source stop;
    // The stop is requested before the work starts. The result is empty just as for a missing
    // file, so only the absent message tells the two apart.
    stop.request_stop();
    engine::log::clear_recent();
    EXPECT_FALSE(skin::work(a.job("Skins/Gone.blp"), stop.get_token()));
    EXPECT_EQ(lines_with("body skin composite failed"), 0u);
}

// A one-thread pool whose thread waits at a gate, so that what the main thread does meanwhile is
// ordered against the jobs without any timing.
struct GatedPool {
    std::latch gate{1};  // outlives the pool, whose thread may still be leaving wait()
    engine::TaskPool pool{{"skin-test", 1, {}, {}}};
    // Occupies the single worker until the gate opens, so jobs queued after it stay unstarted and
    // a test can replace or cancel them first.
    engine::Task<void> blocker = pool.spawn([this] { gate.wait(); });
    bool opened = false;
    // Runs before the members are destroyed; without it the worker could still be waiting at the
    // gate when the pool has to stop it.
    ~GatedPool() { open(); }
    void open() {
        // A latch may not be counted down below zero, so a second call, such as the destructor's
        // after a test opened the gate, must do nothing.
        if (!opened) gate.count_down();
        opened = true;
    }
    // Every job queued before this has run (or was dropped).
    void drain() {
        // With one worker the jobs run in order, so once this marker has finished the earlier ones
        // are done. The tests open the gate first, because nothing queued runs while the blocker
        // holds the worker.
        auto t = pool.spawn([] {});
        t.wait();
    }
};

skin::SkinKey key(uint8_t race) {
    // Only the race is set; the other parts keep their defaults, which is enough to make keys
    // differ.
    skin::SkinKey k;
    k.race = race;
    return k;
}

TEST(EntitiesSkinComposites, EqualLooksShareOneJobAndOneImage) {
    SkinArchive a;
    sections::CharSections table;  // no sections: a look without a plan
    GatedPool g;
    skin::SkinComposites c;
    engine::Assets<engine::Image> store;
    // The appearance code asks twice for one look in a frame; the plan comes from the caller here.
    c.request_with(g.pool, key(1), a.job("Skins/Base.blp"));
    // The table is empty, so a fresh lookup of this key would say NoImage. NotYet therefore shows
    // that the running job was found by its key, before any plan was made.
    EXPECT_EQ(skin::body_atlas(c, g.pool, table, a.chain, key(1), {}).state, skin::BodyAtlas::State::NotYet);
    EXPECT_EQ(c.running.size(), 1u);
    EXPECT_TRUE(c.land().empty()) << "polling never waits";
    g.open();
    g.drain();
    // Landing takes the finished job out of `running` and hands its pixels to the caller; the
    // image exists only after install has put it into the store and remembered its handle.
    auto landed = c.land();
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_TRUE(c.running.empty());
    const auto h = c.install(landed[0].first, std::move(landed[0].second), store);
    ASSERT_TRUE(h);
    const auto first = skin::body_atlas(c, g.pool, table, a.chain, key(1), {});
    const auto second = skin::body_atlas(c, g.pool, table, a.chain, key(1), {});
    ASSERT_EQ(first.state, skin::BodyAtlas::State::Ready);
    // Both lookups return the handle that install gave, so equal looks share one image instead of
    // adding a second.
    EXPECT_EQ(first.image, h);
    EXPECT_EQ(second.image, h);
    const auto* image = store.get(h->id());
    ASSERT_TRUE(image);
    // A look whose sections name no base skin is "no image" at once, with no job.
    EXPECT_EQ(skin::body_atlas(c, g.pool, table, a.chain, key(2), {}).state, skin::BodyAtlas::State::NoImage);
    EXPECT_TRUE(c.running.empty());
}

TEST(EntitiesSkinComposites, AFailedLookIsNotPaintedAgain) {
    SkinArchive a;
    GatedPool g;
    // No ordering against the job is needed here, so the worker is released at once.
    g.open();
    skin::SkinComposites c;
    engine::Assets<engine::Image> store;
    engine::log::clear_recent();
    c.request_with(g.pool, key(1), a.job("Skins/Gone.blp"));
    g.drain();
    // Installing an empty result gives no handle but still records the key, and that record is
    // what keeps the look from being queued again.
    for (auto& [k, chain] : c.land()) EXPECT_FALSE(c.install(k, std::move(chain), store));
    ASSERT_TRUE(c.images.contains(key(1)));
    // The lookup finds the recorded failure and answers at once. A repeated job would show up in
    // `running` or as a second warning.
    EXPECT_EQ(skin::body_atlas(c, g.pool, {}, a.chain, key(1), {}).state, skin::BodyAtlas::State::NoImage);
    EXPECT_TRUE(c.running.empty());
    EXPECT_EQ(lines_with("body skin composite failed"), 1u);
}

TEST(EntitiesSkinComposites, ClearCancelsAndAReplacedJobNeverLands) {
    SkinArchive a;
    GatedPool g;
    skin::SkinComposites c;
    c.request_with(g.pool, key(1), a.job("Skins/Base.blp"));
    c.request_with(g.pool, key(1), a.job("Skins/Blue.blp"));  // replaces the red one
    c.request_with(g.pool, key(2), a.job("Skins/Base.blp"));
    // Two keys, not three requests: the second request for key 1 took the place of the first.
    EXPECT_EQ(c.running.size(), 2u);
    // An entry without an image stands for a look that failed; clearing must forget these too, so
    // that the look can be tried again.
    c.images.insert(key(3), std::nullopt);
    c.clear();  // the map change
    EXPECT_TRUE(c.running.empty());
    EXPECT_FALSE(c.images.contains(key(3)));
    // The same key is used again after the clear, so a cancelled job that still landed could be
    // mistaken for the new one. The colours and the count tell them apart.
    c.request_with(g.pool, key(1), a.job("Skins/Base.blp"));
    c.request_with(g.pool, key(1), a.job("Skins/Blue.blp"));
    g.open();
    g.drain();
    // Five jobs were queued for this worker in all. Three were cancelled by the clear or replaced
    // before it, one was replaced after it, and only the last blue one may land.
    auto landed = c.land();
    ASSERT_EQ(landed.size(), 1u) << "the cancelled jobs never land";
    ASSERT_TRUE(landed[0].second);
    EXPECT_EQ(pixel(*landed[0].second, 0, 0, 0), (Rgba{0, 0, 200, 255})) << "the newer job";
}

// The synchronous path: a job the pool has not started is painted on the caller's thread (and never
// again on the pool); a finished one hands over its result.
TEST(EntitiesSkinComposites, TakeAndFinishForTheSameFrame) {
    SkinArchive a;
    GatedPool g;
    skin::SkinComposites c;
    c.request_with(g.pool, key(1), a.job("Skins/Blue.blp"));
    // An unknown key gives an empty outer value and leaves the waiting job alone.
    EXPECT_FALSE(c.take_and_finish(key(2)));
    // The gate is still shut, so the pool cannot have painted this. The outer optional says that a
    // job existed, the inner one that the painting worked.
    auto now = c.take_and_finish(key(1));
    ASSERT_TRUE(now && *now);
    EXPECT_EQ(pixel(**now, 0, 0, 0), (Rgba{0, 0, 200, 255}));
    EXPECT_TRUE(c.running.empty());
    g.open();
    c.request_with(g.pool, key(3), a.job("Skins/Base.blp"));
    g.drain();
    // This job finished on the pool but was never landed, so its stored result is taken over.
    auto done = c.take_and_finish(key(3));
    ASSERT_TRUE(done && *done);
    EXPECT_EQ(pixel(**done, 0, 0, 0), (Rgba{200, 0, 0, 255}));
}

TEST(EntitiesSkinComposites, MapChangeEvictionCancelsRunningJobs) {
    SkinArchive a;
    GatedPool g;
    engine::App app;
    app.add_message<quarnel_world::terrain::MapChange>();
    app.world().insert_resource(skin::SkinComposites{});
    app.world().insert_resource(ent::corpse::BonesModels{});
    app.world().insert_resource(engine::Assets<engine::Image>{});
    app.add_systems(engine::Update, engine::system<&ent::selection::evict_display_caches>("evict"));
    // Landing is ordered after the eviction, so within one update nothing is installed into caches
    // that the map change is about to empty.
    app.add_systems(engine::Update, engine::system<&skin::land_skin_composites>("land").after<&ent::selection::evict_display_caches>());
    app.world().res_mut<skin::SkinComposites>()->request_with(g.pool, key(1), a.job("Skins/Base.blp"));
    app.world().write(quarnel_world::terrain::MapChange{});
    // The first update handles the map change while the job is still held at the gate. The second
    // runs after the worker is free, when a job that had not been cancelled would land and be
    // installed.
    app.update();
    g.open();
    g.drain();
    app.update();
    EXPECT_TRUE(app.world().res<skin::SkinComposites>()->running.empty());
    EXPECT_EQ(app.world().res<skin::SkinComposites>()->images.size(), 0u);
}

// Several looks at once on the engine's own async compute pool; only the main thread touches the
// composites, the jobs share the chain.
TEST(EntitiesSkinComposites, PaintsOnTheAsyncComputePool) {
    SkinArchive a;
    engine::TaskPools pools;
    skin::SkinComposites c;
    engine::Assets<engine::Image> store;
    for (uint8_t r = 1; r <= 6; ++r)
        c.request_with(pools.async_compute, key(r), a.job(r % 2 ? "Skins/Base.blp" : "Skins/Blue.blp",
                                                           {{{"Skins\\Face.blp"}, {0, 0, 4, 4}}}));
    std::vector<std::pair<skin::SkinKey, std::optional<BlpMipChain>>> done;
    // land never waits, so the loop polls; the time limit turns a stuck pool into a failed count
    // instead of a hanging test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done.size() < 6 && std::chrono::steady_clock::now() < end) {
        for (auto& x : c.land()) done.push_back(std::move(x));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(done.size(), 6u);
    // Jobs may finish in any order, so the expected colour comes from the key: odd races have the
    // red base, even ones the blue. The green face covers 0 to 3 on both axes, so (1, 1) is inside
    // it and (6, 6) outside.
    for (auto& [k, chain] : done) {
        ASSERT_TRUE(chain);
        EXPECT_EQ(pixel(*chain, 0, 1, 1), (Rgba{0, 200, 0, 255}));
        EXPECT_EQ(pixel(*chain, 0, 6, 6), k.race % 2 ? (Rgba{200, 0, 0, 255}) : (Rgba{0, 0, 200, 255}));
        EXPECT_TRUE(c.install(k, std::move(chain), store));
    }
    EXPECT_EQ(c.images.size(), 6u);
}

// ---- ground conforming --------------------------------------------------------------------------

glm::vec3 slope(float degrees) {
    // The unit normal of ground tilted about the X axis, leaning toward +Z: 30 degrees gives about
    // (0, 0.866, 0.5).
    const float a = glm::radians(degrees);
    return {0.0f, std::cos(a), std::sin(a)};
}
glm::quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
// The angle by which a rotation leans the up axis toward +Z, so slope(30) corresponds to pi / 6. A
// lean to the side along X hardly shows here, so rolls are checked by comparing the up vector
// itself.
float pitch(glm::quat q) {
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    return std::atan2(up.z, up.y);
}

// Ground at height 0 with a fixed normal under every target; counts the rays.
struct FakeGround {
    std::optional<glm::vec3> normal = glm::vec3(0, 1, 0);
    float height = 0.0f;
    int rays = 0;
    cf::GroundRay ray() {
        // The closure keeps a pointer to this object, so later changes of `normal` take effect on
        // the next ray and the object must outlive the closure.
        return [this](glm::vec3 o, glm::vec3 d, float len) -> std::optional<glm::vec3> {
            ++rays;
            EXPECT_EQ(d, glm::vec3(0, -1, 0));
            // The drop from the ray's start to the ground has to fit in the ray's length; that is
            // how the cases place a unit too high for a hit.
            if (o.y - height > len) return std::nullopt;
            return normal;
        };
    }
};

struct ConformRun {
    // The state lives across frames, since the smoothing works on the normals kept in it; a new
    // ConformRun therefore starts with no history.
    cf::ConformState state;
    FakeGround ground;
    std::map<engine::Entity, cf::TargetPose> targets;
    std::vector<cf::NodeInput> nodes;
    cf::ConformFrame frame(float dt = 0.1f) {
        return cf::conform_frame(
            state, dt, nodes,
            [&](engine::Entity e) -> std::optional<cf::TargetPose> {
                auto it = targets.find(e);
                // A target missing from the map stands for an entity without a transform.
                return it == targets.end() ? std::nullopt : std::optional(it->second);
            },
            ground.ray());
    }
    glm::quat rotation_of(const cf::ConformFrame& f, size_t i) { return f.rotations.at(i).second; }
};

// Made by hand without a world: conform_frame uses them here only as keys for the lookup and the
// results.
const engine::Entity kUnit{1, 0}, kNode{2, 0}, kOther{3, 0}, kNode2{4, 0};

TEST(EntitiesConform, SamplesClassifiedAndSmoothed) {
    struct Case {
        const char* what;
        std::optional<glm::vec3> normal;
        float unit_height;
        uint8_t mode;
        float yaw_degrees;
        float expect_pitch;
    };
    const float sixth = std::numbers::pi_v<float> / 6;
    // The turned case uses the ground normal (0.5, 0.866, 0), about 30 degrees toward +X. A unit
    // turned by 90 degrees faces that way, so in its own space the lean is again pi / 6. The
    // heights 4.5 and 3.9 lie on either side of the reach of the ray below the unit.
    const Case cases[] = {
        {"flat ground", glm::vec3(0, 1, 0), 0, 1, 0, 0},
        {"30 degrees uphill", slope(30), 0, 1, 0, sixth},
        {"yaw does not change the lean", glm::vec3(yaw(90) * slope(30)), 0, 1, 90, sixth},
        {"a wall's side reads as flat", glm::vec3(0.9998f, 0.01f, 0), 0, 1, 0, 0},
        {"a face turned down reads as flat", glm::vec3(0, -1, 0), 0, 1, 0, 0},
        {"more than 4 yd up: no hit, flat", slope(30), 4.5f, 1, 0, 0},
        {"4 yd up still hits", slope(30), 3.9f, 1, 0, sixth},
        {"mode 2 stays unrotated", slope(30), 0, 2, 0, 0},
        {"mode 3 pitches too", slope(30), 0, 3, 0, sixth},
    };
    for (const Case& c : cases) {
        // A new run for each case, so the first sample is taken as it is and no smoothing blurs
        // the expected angle.
        ConformRun r;
        r.ground.normal = c.normal;
        r.targets[kUnit] = {glm::vec3(5, c.unit_height, 5), yaw(c.yaw_degrees), false};
        r.nodes = {{kNode, {kUnit, c.mode}}};
        const auto f = r.frame();
        ASSERT_EQ(f.rotations.size(), 1u) << c.what;
        EXPECT_NEAR(pitch(r.rotation_of(f, 0)), c.expect_pitch, 1e-4f) << c.what;
        // A mode 2 node still gets an entry in the result, holding exactly the identity rotation.
        if (c.mode == 2) {
            EXPECT_EQ(r.rotation_of(f, 0), glm::quat(1, 0, 0, 0)) << c.what;
        }
    }
}

TEST(EntitiesConform, SettlesCliffsKeepTheTiltAndModeThreeRolls) {
    ConformRun r;
    r.targets[kUnit] = {glm::vec3(0), glm::quat(1, 0, 0, 0), false};
    r.nodes = {{kNode, {kUnit, 1}}};
    r.frame();  // starts flat, unsmoothed
    r.ground.normal = slope(30);
    // The full lean is pi / 6, about 0.524. After 0.1 s the pitch must have moved away from flat
    // but not arrived, which is what the two bounds check.
    const float after_one = pitch(r.rotation_of(r.frame(0.1f), 0));
    EXPECT_GT(after_one, 0.1f);
    EXPECT_LT(after_one, 0.5f);
    float settled = 0;
    for (int i = 0; i < 20; ++i) settled = pitch(r.rotation_of(r.frame(0.1f), 0));
    EXPECT_NEAR(settled, std::numbers::pi_v<float> / 6, 1e-3f);
    // Steeper than about 69 degrees: no sample, the tilt stays.
    r.ground.normal = glm::vec3(0, 0.3f, 0.954f);
    // This normal is about 72.5 degrees from upright. The step of a whole second would leave a
    // clear change if the sample were used, so an unchanged pitch shows that it was ignored.
    EXPECT_NEAR(pitch(r.rotation_of(r.frame(1.0f), 0)), settled, 1e-6f);

    ConformRun roll;
    // Leans 20 degrees toward +X, across the direction the unit faces, so it has no uphill part
    // for a pitching mode to follow.
    const glm::vec3 side(std::sin(glm::radians(20.0f)), std::cos(glm::radians(20.0f)), 0);
    roll.ground.normal = side;
    roll.targets[kUnit] = {glm::vec3(0), glm::quat(1, 0, 0, 0), false};
    // Both nodes follow the same target in different modes, so they share one ground sample but
    // turn differently.
    roll.nodes = {{kNode, {kUnit, 3}}, {kNode2, {kUnit, 1}}};
    const auto f = roll.frame();
    const glm::vec3 up3 = roll.rotation_of(f, 0) * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(up3, side), 0.0f, 1e-5f) << "mode 3 takes up onto the normal";
    EXPECT_NEAR(pitch(roll.rotation_of(f, 1)), 0.0f, 1e-6f) << "mode 1 ignores the side fall";
    EXPECT_EQ(roll.ground.rays, 1) << "one ray per target, however many nodes";
}

TEST(EntitiesConform, ParkedAndForgottenTargetsStartAgainFromTheRawSample) {
    ConformRun r;
    r.targets[kUnit] = {glm::vec3(0), glm::quat(1, 0, 0, 0), false};
    r.nodes = {{kNode, {kUnit, 1}}, {kOther, {engine::Entity{9, 0}, 1}}};  // a target without a transform
    r.frame();
    // Only the target that could be found has a remembered normal; the node pointing at the
    // missing one leaves no trace.
    EXPECT_EQ(r.state.normals.size(), 1u);
    r.targets[kUnit].parked = true;
    r.ground.normal = slope(30);
    // A parked target produces no rotations, so its nodes are left as they are, and its remembered
    // normal is dropped.
    const auto parked = r.frame();
    EXPECT_TRUE(parked.rotations.empty());
    EXPECT_TRUE(r.state.normals.empty());
    r.targets[kUnit].parked = false;
    // A step of 0.1 s from the earlier flat normal would reach only part of the lean. The full 30
    // degrees at once shows that nothing was left to smooth from.
    EXPECT_NEAR(pitch(r.rotation_of(r.frame(0.1f), 0)), std::numbers::pi_v<float> / 6, 1e-4f) << "no smoothing";
    r.nodes.clear();
    r.frame();
    EXPECT_TRUE(r.state.normals.empty()) << "no node references it";
}

// The shell over a real collision world: the ray takes only decal receivers, passing through a
// plain box above the slope; QUARNEL_NO_MOUNT_TILT freezes the nodes.
TEST(EntitiesConform, RayOverTheCollisionWorld) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    // The component marks an entity whose collider the conform ray accepts; the roof below starts
    // without it.
    const engine::Entity ground = w.spawn(coll::GroundDecalSurface{}, coll::Collider{});
    const engine::Entity roof = w.spawn(coll::Collider{});
    coll::MeshData ramp;
    // Rises along −Z... counter-clockwise from above: the face's normal points up and toward +Z.
    const float t = std::tan(glm::radians(30.0f));
    // With t about 0.577 the ramp is 5.77 high at z = -10, falls to -5.77 at z = 10 and passes
    // through the origin, where the unit stands. Its normal is (0, cos 30, sin 30), the same as
    // slope(30).
    ramp.vertices = {{-10, 10 * t, -10}, {-10, -10 * t, 10}, {10, -10 * t, 10}, {10, 10 * t, -10}};
    ramp.triangles = {{0, 1, 2}, {0, 2, 3}};
    coll::CollisionWorld cw;
    cw.add_mesh(ground, *coll::build_mesh_collider(ramp), coll::walk_layers());
    cw.add_box(roof, glm::vec3(0, 1.0f, 0), glm::vec3(1, 0.1f, 1));
    w.insert_resource(std::move(cw));
    const engine::Entity unit = w.spawn(engine::Transform{}, engine::GlobalTransform{});
    const engine::Entity node = w.spawn(engine::Transform{}, cf::ConformNode{unit, 1});
    w.insert(node, engine::ChildOf{unit});
    {
        engine::env::ScopedEnv env({});
        cf::ConformState state;
        cf::conform_units(w, state);
        EXPECT_NEAR(pitch(w.get<engine::Transform>(node)->rotation), std::numbers::pi_v<float> / 6, 1e-4f);
        // The box made a receiver: its top face is met first, flat.
        w.insert(roof, coll::GroundDecalSurface{});
        // A fresh state, because the earlier one remembers the ramp's normal and would only move
        // part of the way to flat.
        cf::ConformState fresh;
        cf::conform_units(w, fresh);
        EXPECT_NEAR(pitch(w.get<engine::Transform>(node)->rotation), 0.0f, 1e-6f);
        // Taken off again so that the ramp is once more the accepted ground for the block below.
        w.remove<coll::GroundDecalSurface>(roof);
    }
    {
        engine::env::ScopedEnv env({{"QUARNEL_NO_MOUNT_TILT", ""}});
        cf::ConformState state;
        // Starts from the identity. Over the ramp a working pass would lean the node by 30
        // degrees, so an unchanged rotation shows that the pass left it alone.
        w.get_mut<engine::Transform>(node)->rotation = glm::quat(1, 0, 0, 0);
        cf::conform_units(w, state);
        EXPECT_EQ(w.get<engine::Transform>(node)->rotation, glm::quat(1, 0, 0, 0));
    }
}

// ---- mounts -------------------------------------------------------------------------------------

constexpr uint32_t kRiderDisplay = 100, kHorse = 500, kTiny = 501, kOdd = 502, kUnlisted = 777;

struct Mounts {
    engine::World w;
    engine::Entity rider;
    engine::Entity rider_anchor;
    Mounts(bool with_rig = true) {
        engine::install_hierarchy_hooks(w);
        ent::Creatures creatures;
        // Adds a display row to the catalog, which is where the scale of a mount comes from.
        // kUnlisted is deliberately not added.
        auto display = [&](uint32_t id, float scale) {
            quarnel_formats::creatures::DisplayRow d;
            d.model_id = 1;
            d.creature_model_scale = scale;
            creatures.catalog.displays[id] = d;
        };
        // One ordinary scale, one below the smallest accepted value and one that is not a number.
        display(kHorse, 2.0f), display(kTiny, 0.0005f), display(kOdd, std::numeric_limits<float>::quiet_NaN());
        w.insert_resource(std::move(creatures));
        // Field 133 holds the display id of the mount, and 0 means not mounted. The arrival time
        // is there so that a test can see the mount take it over.
        rider = w.spawn(NetEntity{EntityKind::Unit, kRiderDisplay, 1.0f}, ObjectStore{ObjectFields::from_pairs({{133, 0}})},
                        ent::attach::VisualAttached{}, engine::Transform{}, engine::GlobalTransform{},
                        ent::selection::Arrival{7.0f});
        if (with_rig) {
            const quarnel_assets::model::ModelJoint joints[1] = {};
            w.insert(rider, quarnel_world::rig_anim::RigPose::make(rider, joints));
            engine::Commands cmds = w.commands();
            // Made before any mounting, so the tests can watch an existing anchor move with the
            // rig from the rider to the seat and back. The flush makes the queued spawn real.
            rider_anchor = *w.get_mut<quarnel_world::rig_anim::RigPose>(rider)->anchor_for(cmds, rider, 0);
            w.flush();
        }
    }
    void set_mount(uint32_t id) {
        // Replaces the whole field set, as an update from the server would change it; nothing
        // happens until the next frame call.
        w.get_mut<ObjectStore>(rider)->fields = ObjectFields::from_pairs({{133, id}});
    }
    void frame() { mount::reseat_mounts(w); }
    std::optional<engine::Entity> child() const {
        const auto* c = w.get<mount::MountChild>(rider);
        return c ? std::optional(c->mount) : std::nullopt;
    }
    uint32_t applied() const {
        const auto* a = w.get<mount::AppliedMount>(rider);
        // Gives 0 both for a rider without a mount and for one whose mount is still attaching, so
        // tests look at child() to tell them apart.
        return a ? a->display : 0;
    }
    engine::Entity host() const { return w.get<quarnel_world::rig_anim::RigPose>(rider)->host; }
    engine::Entity parent_of(engine::Entity e) const { return w.get<engine::ChildOf>(e)->parent; }
    // What the visuals attachment gives the mount model: its bones and its posed rig.
    void attach_mount(bool attachment_zero = true) {
        // The mount must exist already, so this is called only after the frame that spawned it.
        const engine::Entity m = *child();
        ent::equipment::BoneAttach bones;
        // Attachment 0, the seat, sits on joint 1, so the seat must follow that joint and not the
        // root. Leaving it out gives a mount without a place to sit.
        if (attachment_zero) bones.attachments[0] = {1, glm::vec3(0, 1.5f, 0.25f)};
        bones.attachments[18] = {0, glm::vec3(0, 2, 0)};
        const quarnel_assets::model::ModelJoint joints[2] = {{}, {glm::vec3(0, 1, 0), 0, {}, {}}};
        w.insert(m, std::move(bones));
        w.insert(m, quarnel_world::rig_anim::RigPose::make(m, joints));
        w.insert(m, ent::attach::VisualAttached{});
    }
};

TEST(EntitiesMount, MountsSeatsAndReseatsOnAChange) {
    Mounts t;
    t.set_mount(kHorse);
    // The first frame only spawns the mount as a child of the rider. Seating has to wait until the
    // mount has its bones and rig, which attach_mount supplies below.
    t.frame();
    ASSERT_TRUE(t.child());
    const engine::Entity horse = *t.child();
    EXPECT_EQ(*t.w.get<NetEntity>(horse), (NetEntity{EntityKind::Unit, kHorse, 2.0f}));
    EXPECT_EQ(t.w.get<mount::MountBody>(horse)->rider, t.rider);
    EXPECT_TRUE(t.w.has<ent::attach::Reattached>(horse));
    EXPECT_EQ(t.w.get<ent::selection::Arrival>(horse)->seconds, 7.0f);
    EXPECT_EQ(t.parent_of(horse), t.rider);
    EXPECT_EQ(t.applied(), 0u) << "pending while the mount attaches";
    // Another frame with nothing attached must leave the rider's rig where it is.
    t.frame();
    EXPECT_EQ(t.host(), t.rider);

    t.attach_mount();
    t.frame();
    EXPECT_EQ(t.applied(), kHorse);
    // The host is the entity the rider's rig hangs from. Once seated, the chain is horse, anchor
    // of joint 1, seat, and then the rider's own anchors.
    const engine::Entity seat = t.host();
    ASSERT_NE(seat, t.rider);
    EXPECT_EQ(t.w.get<quarnel_world::rig_anim::RigFrame>(seat)->rig, t.rider);
    const auto& place = *t.w.get<engine::Transform>(seat);
    EXPECT_EQ(place.translation, glm::vec3(0, 1.5f, 0.25f));
    // The horse is drawn at scale 2, which its children inherit, so the seat's 0.5 keeps the rider
    // at its own size.
    EXPECT_EQ(place.scale, glm::vec3(0.5f)) << "1 / the mount's scale";
    const engine::Entity joint = t.parent_of(seat);
    EXPECT_EQ(t.w.get<quarnel_world::rig_anim::RigAnchor>(joint)->joint, 1u);
    EXPECT_EQ(t.parent_of(joint), horse);
    EXPECT_EQ(t.parent_of(t.rider_anchor), seat);
    t.frame();
    EXPECT_EQ(t.host(), seat) << "settled: nothing more";

    // X → Y: one frame dismounts, the next ones mount the new one.
    t.set_mount(kTiny);
    // The old mount and seat are destroyed, and the rig must be moved back to the rider first, or
    // its anchors would go with the seat.
    t.frame();
    EXPECT_EQ(t.applied(), 0u);
    EXPECT_FALSE(t.child());
    EXPECT_FALSE(t.w.alive(horse));
    EXPECT_FALSE(t.w.alive(seat));
    EXPECT_EQ(t.host(), t.rider);
    EXPECT_EQ(t.parent_of(t.rider_anchor), t.rider);
    t.frame();
    ASSERT_TRUE(t.child());
    t.attach_mount();
    t.frame();
    EXPECT_EQ(t.applied(), kTiny);
    // The catalog says 0.0005, which is raised to 0.001, so the seat's scale is 1000 and not 2000.
    EXPECT_EQ(t.w.get<engine::Transform>(t.host())->scale, glm::vec3(1.0f / 0.001f)) << "scale held at 0.001";

    // Dismounting for good.
    const engine::Entity tiny = *t.child();
    t.set_mount(0);
    t.frame();
    EXPECT_FALSE(t.w.alive(tiny));
    EXPECT_EQ(t.host(), t.rider);
    EXPECT_EQ(t.applied(), 0u);
}

TEST(EntitiesMount, ScalesOfTheCatalog) {
    Mounts t;
    const auto* creatures = t.w.res<ent::Creatures>();
    EXPECT_EQ(mount::mount_scale(creatures, kHorse), 2.0f);
    EXPECT_EQ(mount::mount_scale(creatures, kUnlisted), 1.0f);
    EXPECT_EQ(mount::mount_scale(nullptr, kHorse), 1.0f);
    EXPECT_EQ(mount::mount_scale(creatures, kOdd), 1.0f) << "a NaN catalog scale counts as 1";
    // Written through the world's own resource, which `creatures` points at, so the next check
    // already sees the infinite scale.
    t.w.res_mut<ent::Creatures>()->catalog.displays[kOdd].creature_model_scale = std::numeric_limits<float>::infinity();
    EXPECT_EQ(mount::mount_scale(creatures, kOdd), 1.0f);
    t.set_mount(kOdd);
    t.frame();
    t.attach_mount();
    t.frame();
    EXPECT_EQ(t.w.get<NetEntity>(*t.child())->scale, 1.0f);
    // The bad scale is replaced before it is used, so neither the mount nor the seat's reciprocal
    // becomes 0 or infinite.
    EXPECT_EQ(t.w.get<engine::Transform>(t.host())->scale, glm::vec3(1.0f));
}

TEST(EntitiesMount, NoAttachmentZeroWarnsOnceAndStays) {
    Mounts t;
    t.set_mount(kHorse);
    t.frame();
    t.attach_mount(false);
    engine::log::clear_recent();
    // The first frame warns and records the mount as applied; since it then counts as settled, the
    // later frames neither warn again nor retry the seating.
    for (int i = 0; i < 3; ++i) t.frame();
    EXPECT_EQ(lines_with("MOUNTDISPLAYIDNOMOUNTATTACHMENT: display 500 authors no attachment 0 — rider stays at the unit matrix"), 1u);
    EXPECT_EQ(t.applied(), kHorse);
    EXPECT_EQ(t.host(), t.rider);
    EXPECT_TRUE(t.child()) << "the mount is still drawn";
}

TEST(EntitiesMount, ConformNodesAndRidersWithoutARig) {
    Mounts t;
    // The rider's rig stands on a conform node; seated, the node goes and its model moves along.
    const engine::Entity node = t.w.spawn(engine::Transform{}, cf::ConformNode{t.rider, 1});
    t.w.insert(node, engine::ChildOf{t.rider});
    const engine::Entity model = t.w.spawn(engine::Transform{});
    t.w.insert(model, engine::ChildOf{node});
    // Puts the rider's rig under the conform node, the state of a tilting unit on the ground
    // before it mounts.
    mount::reseat_rig(t.w, t.rider, node, false);
    t.set_mount(kHorse);
    t.frame();
    t.attach_mount();
    t.frame();
    EXPECT_FALSE(t.w.alive(node));
    // The model was a plain child of the node, not an anchor of the rig. It has to be moved to the
    // seat before the node is destroyed, or it would disappear with it.
    EXPECT_EQ(t.parent_of(model), t.host());

    // The rider's display tilts: on dismount the rig goes back under a new conform node.
    ent::display::DisplayModel tilted = ent::display::no_model();
    tilted.tilt_flags = 3;
    // Set under the rider's own display id, since on dismounting it is the rider's display, not
    // the mount's, that decides about the tilt.
    t.w.res_mut<ent::Creatures>()->displays[kRiderDisplay] = std::move(tilted);
    t.set_mount(0);
    t.frame();
    const engine::Entity back = t.host();
    ASSERT_TRUE(t.w.has<cf::ConformNode>(back));
    EXPECT_EQ(t.w.get<cf::ConformNode>(back)->target, t.rider);
    // The tilt flags of the display become the mode of the new node.
    EXPECT_EQ(t.w.get<cf::ConformNode>(back)->mode, 3);
    EXPECT_EQ(t.parent_of(back), t.rider);

    Mounts bare(false);
    bare.set_mount(kHorse);
    bare.frame();
    // With no rig there is nothing to seat, so the id is recorded at once and no mount entity is
    // made; recording it keeps later frames from trying again.
    EXPECT_EQ(bare.applied(), kHorse);
    EXPECT_FALSE(bare.child());
}

// ---- world units and anchors --------------------------------------------------------------------

struct UnitApp {
    engine::App app;
    size_t published = 0;
    UnitApp() {
        app.add_systems(engine::Update, engine::system<&wu::publish_world_units>("publish"));
        // Counts the units whose published value changed in this update. It must run after
        // publishing, and it holds a pointer to this object, which therefore has to stay where it
        // is.
        app.add_systems(engine::Update,
                        engine::system("count", [this](engine::Query<engine::Entity, engine::Changed<wu::WorldUnit>> q) {
                            published = q.count();
                        }).after<&wu::publish_world_units>());
    }
    engine::World& w() { return app.world(); }
};

TEST(EntitiesWorldUnit, PublishedOnlyWhenTheValueChanges) {
    UnitApp t;
    auto& w = t.w();
    // One unit with no measurements, one with a height and a bound of its own, and a transport.
    const engine::Entity plain = w.spawn(NetEntity{EntityKind::Unit, 5u, 1.5f});
    const engine::Entity measured = w.spawn(NetEntity{EntityKind::Player, 6u, 1.0f}, ent::collision_height::CollisionHeight{3.0f},
                                            ent::attach::ModelBound{engine::Aabb{glm::vec3(0, 1, 0), glm::vec3(1)}});
    const engine::Entity boat = w.spawn(NetEntity{EntityKind::GameObject, 7u, 1.0f}, quarnel_app::net::TransportAnchor{},
                                        ent::attach::ModelBound{engine::Aabb{glm::vec3(0), glm::vec3(9)}});
    t.app.update();
    EXPECT_EQ(t.published, 3u);
    EXPECT_EQ(*w.get<wu::WorldUnit>(plain), (wu::WorldUnit{engine::Aabb{}, 1.5f, 2.0277777f, true}));
    EXPECT_EQ(*w.get<wu::WorldUnit>(measured),
              (wu::WorldUnit{engine::Aabb{glm::vec3(0, 1, 0), glm::vec3(1)}, 1.0f, 3.0f, true}));
    // The transport has a model bound, yet none is published while it carries the anchor; being a
    // game object, it also differs in the last flag.
    EXPECT_EQ(*w.get<wu::WorldUnit>(boat), (wu::WorldUnit{std::nullopt, 1.0f, 2.0277777f, false}));

    *w.get_mut<NetEntity>(plain) = NetEntity{EntityKind::Unit, 5u, 1.5f};  // rewritten, same value
    t.app.update();
    // The component was touched but its value is the same, so the published copy must not be
    // written; otherwise whatever watches for changes would run for nothing.
    EXPECT_EQ(t.published, 0u);
    w.get_mut<NetEntity>(plain)->scale = 2.0f;
    w.remove<quarnel_app::net::TransportAnchor>(boat);
    t.app.update();
    // One for the new scale and one for the boat, whose bounds appear as soon as its transport
    // anchor is gone.
    EXPECT_EQ(t.published, 2u);
    EXPECT_EQ(w.get<wu::WorldUnit>(plain)->scale, 2.0f);
    EXPECT_EQ(w.get<wu::WorldUnit>(boat)->bounds, (engine::Aabb{glm::vec3(0), glm::vec3(9)}));
    t.app.update();
    EXPECT_EQ(t.published, 0u);
}

TEST(EntitiesWorldUnit, ViewerFollowsEmbodied) {
    UnitApp t;
    auto& w = t.w();
    const engine::Entity me = w.spawn(NetEntity{EntityKind::Player, 1u, 1.0f}, quarnel_app::net::Embodied{});
    t.app.update();
    EXPECT_TRUE(w.has<wu::ViewerUnit>(me));
    // The viewer marker has to go together with Embodied, or a unit the player has left would
    // still count as the viewer.
    w.remove<quarnel_app::net::Embodied>(me);
    t.app.update();
    EXPECT_FALSE(w.has<wu::ViewerUnit>(me));
}

TEST(EntitiesWorldUnit, FallbackHeightsByAttachment) {
    const std::vector<std::pair<std::vector<uint16_t>, float>> table = {
        {{0, 1, 2, 9, 10, 13, 14, 15, 16, 23, 24, 25, 26, 27, 28, 32, 33, 35, 36}, 1.0f},
        {{3, 4, 12, 21, 22, 30, 31, 34}, 1.5f},
        {{5, 6}, 1.8f},
        {{7, 8}, 0.5f},
        {{11, 17, 20}, 2.0f},
        {{18}, 2.5f},
        {{19}, 0.0f},
        {{29}, 3.0f},
        {{37, 40, 65535}, 0.0f},
    };
    // Counts the listed ids up to 36, so an id dropped from or added to the table changes the
    // total of 37. The last row lies outside that range and must give 0.
    size_t seen = 0;
    for (const auto& [ids, h] : table)
        for (uint16_t id : ids) {
            EXPECT_EQ(wu::fallback_height(id), h) << id;
            seen += id <= 36;
        }
    EXPECT_EQ(seen, 37u) << "every id of 0-36 in one row";
}

TEST(EntitiesWorldUnit, AnchorsFromThePosedRigOrTheFallback) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    // Joint 1 is a child of joint 0 and sits 2 above it; the attachments below hang from joint 1.
    const quarnel_assets::model::ModelJoint joints[2] = {{}, {glm::vec3(0, 2, 0), 0, {}, {}}};
    engine::Transform at;
    at.translation = glm::vec3(10, 0, 0);
    at.scale = glm::vec3(2.0f);
    const engine::Entity unit = w.spawn(at, engine::GlobalTransform::from(at));
    auto pose = quarnel_world::rig_anim::RigPose::make(unit, joints);
    w.insert(unit, std::move(pose));
    ent::equipment::BoneAttach bones;
    bones.attachments[18] = {1, glm::vec3(0, 0.5f, 0)};
    bones.attachments[29] = {1, glm::vec3(0, 1.0f, 0)};
    w.insert(unit, bones);
    w.insert(unit, ent::equipment::OverheadFallback{1.2f});
    // Unmounted: 18; joint 1 sits 2 up, plus 0.5, times the scale 2.
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 5, 0));
    // The entity is made up: the presence of the component alone marks the unit as a rider.
    // Attachment 29 gives (2 + 1) * 2 = 6.
    w.insert(unit, mount::MountChild{engine::Entity{99, 0}});
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 6, 0)) << "a rider: 29";
    bones.attachments.erase(29);
    w.insert(unit, bones);
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 5, 0)) << "a rider without 29: 18";
    w.remove<ent::equipment::BoneAttach>(unit);
    // Without bones the fallback height is used: 1.2 times the scale 2 times 1.25 is 3 above the
    // unit's position.
    EXPECT_EQ(wu::overhead_anchor(w, unit, at), glm::vec3(10, 1.2f * 2 * 1.25f, 0));

    const wu::AttachPoints points{w};
    const glm::vec3 base(1, 2, 3);
    EXPECT_EQ(points.point(unit, 19, base), base);
    EXPECT_EQ(points.point(unit, 40, base), base);
    // The bones are still removed here, so each point is the given base plus the fixed height for
    // its id: 0 for 19 and 40, 3 for 29. The unit's scale of 2 does not enter.
    EXPECT_EQ(points.point(unit, 29, base), base + glm::vec3(0, 3, 0));
    w.insert(unit, bones);
    // With the bones back the posed joint decides and `base` is ignored.
    EXPECT_EQ(points.point(unit, 18, base), glm::vec3(10, 5, 0));
}

TEST(EntitiesWorldUnit, MaterialAlphaTagsWrittenOnChangeAndLoggedOnce) {
    engine::World w;
    namespace da = quarnel_world::doodad_anim;
    // The three forms as their constructors leave them, at alpha 0.
    da::MatAnim resting, follows, driving;
    resting.resting = true;
    follows.host = engine::Entity{1, 0};
    driving.drives_tag = true;
    for (auto* m : {&resting, &follows, &driving}) m->value = 0.0f;
    const engine::Entity a = w.spawn(resting, engine::MeshTag{7});
    const engine::Entity b = w.spawn(follows);
    const engine::Entity c = w.spawn(driving, engine::MeshTag{7});
    const auto alpha = w.register_system("alpha", &wu::apply_unit_mat_alpha);
    engine::log::clear_recent();
    ASSERT_TRUE(w.run_system(alpha));
    // The second run finds the same alpha, so it must not log again; the message belongs to the
    // first frame that culls something.
    ASSERT_TRUE(w.run_system(alpha));
    // The batch whose animation drives the tag is not counted, though its value is 0 as well.
    EXPECT_EQ(lines_with("unit material alpha: 2 batch(es) culled at A <= 0 (the first frame any did)"), 1u);
    EXPECT_EQ(w.get<engine::MeshTag>(a)->v, quarnel_world::mesh_tag::with_alpha(7, 0.0f));
    // This entity was spawned without a tag, so one is added, starting from 0.
    EXPECT_EQ(w.get<engine::MeshTag>(b)->v, quarnel_world::mesh_tag::with_alpha(0, 0.0f));
    EXPECT_EQ(w.get<engine::MeshTag>(c)->v, 7u) << "an animation that drives the tag itself";
}

}  // namespace
