// Skin composites: the blit, the layer candidates, and the jobs painted on task pools (a one-thread
// pool held by a gate, and the real async compute pool).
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
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/conform.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_entities_skin_composite_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

namespace ent = quarnel_app::entities;
namespace skin = quarnel_app::entities::skin_composite;
namespace sections = quarnel_formats::characters::sections;
namespace mount = quarnel_app::entities::mount;
using quarnel_formats::BlpMipChain;
using Rgba = std::array<uint8_t, 4>;

// ---- skin composites ----------------------------------------------------------------------------

// A raw BLP of one colour at every level.
std::vector<uint8_t> solid_blp(uint32_t side, Rgba c) {
    // The file stores blue first while Rgba holds red first, hence the swapped indices in the
    // loop: {200, 0, 0, 255} is written as 0, 0, 200, 255.
    auto w = quarnel_fixtures::BlpWriter::raw_bgra(side, side, true);
    for (auto& level : w.levels)
        for (size_t i = 0; i + 4 <= level.size(); i += 4) level[i] = c[2], level[i + 1] = c[1], level[i + 2] = c[0], level[i + 3] = c[3];
    return w.bytes();
}

// Rows run without padding, four bytes a pixel, and the width is that of the level asked for. In
// an 8x8 chain level 1 is 4 wide, so pixel (2, 1) starts at (1 * 4 + 2) * 4 = 24. A level the
// chain does not have throws from at().
Rgba pixel(const BlpMipChain& c, uint32_t level, uint32_t x, uint32_t y) {
    const uint32_t w = c.mip_size(level).first;
    const auto& l = c.levels.at(level);
    const size_t o = (size_t{y} * w + x) * 4;
    return {l[o], l[o + 1], l[o + 2], l[o + 3]};
}

BlpMipChain solid_chain(uint32_t w, uint32_t h, uint32_t levels, Rgba c) {
    // The chain is built with its size but no levels, because mip_size() already answers from it
    // while the levels are being filled. An 8x8 chain with 4 levels goes 8, 4, 2, 1.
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
    // Alpha is 100 as well, so the blend of the alpha channel shows up in the expected values and
    // not just the colours.
    const Rgba base{100, 100, 100, 100};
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
        // Each case paints on a fresh base, so no case sees the result of another. The layer is
        // one solid colour, which makes the outcome depend on the rectangle and the alpha alone
        // and not on which layer pixel is read.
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
        // The archive names use backslashes, while the jobs below ask with either kind of slash;
        // reading turns them into backslashes, as the warning for a missing base shows. Base and
        // Blue are 8 pixels wide, Face and Second 4.
        files.archive("texture.MPQ", {{"Skins\\Base.blp", solid_blp(8, {200, 0, 0, 255})},
                                      {"Skins\\Blue.blp", solid_blp(8, {0, 0, 200, 255})},
                                      {"Skins\\Face.blp", solid_blp(4, {0, 200, 0, 255})},
                                      {"Skins\\Second.blp", solid_blp(4, {0, 0, 250, 255})}});
        // Opened here, on the test's thread, before any job reads it.
        chain = files.shared();
    }
    // Each job shares the one chain. Without layers the result is the base skin alone, which lets
    // a test tell jobs apart by colour.
    skin::SkinJob job(std::string base, std::vector<sections::CompositePlan::Layer> layers = {}) const {
        return {sections::CompositePlan{std::move(base), std::move(layers)}, chain};
    }
};

TEST(EntitiesSkinJob, LayersTakeTheFirstReadableCandidate) {
    SkinArchive a;
    // The first layer skips the absent file and takes Second, blue 250; had Face been taken, pixel
    // (1, 1) would be green 200. The second layer has just an absent file, so pixel (5, 5) inside
    // its rectangle keeps the red of the base.
    const auto out = skin::work(a.job("Skins/Base.blp", {{{"Skins\\Gone.blp", "Skins/Second.blp", "Skins\\Face.blp"}, {0, 0, 4, 4}},
                                                          {{"Skins\\Gone.blp"}, {4, 4, 4, 4}}}));
    ASSERT_TRUE(out);
    // The size comes from the base skin, not from the 4 pixel layers.
    EXPECT_EQ(out->width, 8u);
    EXPECT_EQ(pixel(*out, 0, 1, 1), (Rgba{0, 0, 250, 255})) << "the second candidate, the third never read";
    EXPECT_EQ(pixel(*out, 0, 5, 5), (Rgba{200, 0, 0, 255})) << "a layer with no readable file adds nothing";
}

TEST(EntitiesSkinJob, AMissingBaseSkinWarnsOnceAndYieldsNothing) {
    SkinArchive a;
    engine::log::clear_recent();
    EXPECT_FALSE(skin::work(a.job("Skins/Gone.blp")));
    EXPECT_EQ(log_lines_with("body skin composite failed: reading base skin 'Skins/Gone.blp': reading texture 'Skins\\Gone.blp'"), 1u);
    // A job whose task was dropped stops without a message.
    std::stop_source stop;
    // The stop is requested before the work begins, so the same missing base that warned above now
    // ends quietly.
    stop.request_stop();
    engine::log::clear_recent();
    EXPECT_FALSE(skin::work(a.job("Skins/Gone.blp"), stop.get_token()));
    EXPECT_EQ(log_lines_with("body skin composite failed"), 0u);
}

// A one-thread pool whose thread waits at a gate, so that what the main thread does meanwhile is
// ordered against the jobs without any timing.
struct GatedPool {
    std::latch gate{1};  // outlives the pool, whose thread may still be leaving wait()
    engine::TaskPool pool{{"skin-test", 1, {}, {}}};
    // Spawned first, it holds the one thread, and later jobs queue up behind it until open().
    engine::Task<void> blocker = pool.spawn([this] { gate.wait(); });
    bool opened = false;
    // The gate has to open before the members are destroyed, or the pool would go down with its
    // thread still waiting. This also covers a test that returns early on a failed assertion.
    ~GatedPool() { open(); }
    void open() {
        // The latch starts at 1 and must not be counted below zero, so the flag lets a test call
        // open() and the destructor call it again.
        if (!opened) gate.count_down();
        opened = true;
    }
    // Every job queued before this has run (or was dropped).
    void drain() {
        // An empty job at the back of the queue: on a single thread it runs after those queued
        // earlier. Call open() first, since with the gate shut the thread cannot reach them.
        auto t = pool.spawn([] {});
        t.wait();
    }
};

// Looks differ by race alone here; the same race gives an equal key.
skin::SkinKey key(uint8_t race) {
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
    // The table is empty, so this call could not plan a job of its own. NotYet comes from the job
    // already running under this key, and the count of 1 shows that none was added.
    EXPECT_EQ(skin::body_atlas(c, g.pool, table, a.chain, key(1), {}).state, skin::BodyAtlas::State::NotYet);
    EXPECT_EQ(c.running.size(), 1u);
    EXPECT_TRUE(c.land().empty()) << "polling never waits";
    g.open();
    g.drain();
    auto landed = c.land();
    // land() hands over finished jobs and takes them out of running. The look becomes Ready only
    // once install() has stored its image.
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_TRUE(c.running.empty());
    const auto h = c.install(landed[0].first, std::move(landed[0].second), store);
    ASSERT_TRUE(h);
    const auto first = skin::body_atlas(c, g.pool, table, a.chain, key(1), {});
    const auto second = skin::body_atlas(c, g.pool, table, a.chain, key(1), {});
    ASSERT_EQ(first.state, skin::BodyAtlas::State::Ready);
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
    // Opened at once, as this test needs no job held back; drain() alone makes sure that the
    // painting is over.
    g.open();
    skin::SkinComposites c;
    engine::Assets<engine::Image> store;
    engine::log::clear_recent();
    c.request_with(g.pool, key(1), a.job("Skins/Gone.blp"));
    g.drain();
    // The failed job still lands, with an empty chain. install() gives no handle for it but must
    // record the key.
    for (auto& [k, chain] : c.land()) EXPECT_FALSE(c.install(k, std::move(chain), store));
    // The empty entry is the memory of the failure. Without it the look would seem new and be
    // requested again, with one more warning each time.
    ASSERT_TRUE(c.images.contains(key(1)));
    EXPECT_EQ(skin::body_atlas(c, g.pool, {}, a.chain, key(1), {}).state, skin::BodyAtlas::State::NoImage);
    EXPECT_TRUE(c.running.empty());
    EXPECT_EQ(log_lines_with("body skin composite failed"), 1u);
}

TEST(EntitiesSkinComposites, ClearCancelsAndAReplacedJobNeverLands) {
    SkinArchive a;
    GatedPool g;
    skin::SkinComposites c;
    c.request_with(g.pool, key(1), a.job("Skins/Base.blp"));
    c.request_with(g.pool, key(1), a.job("Skins/Blue.blp"));  // replaces the red one
    c.request_with(g.pool, key(2), a.job("Skins/Base.blp"));
    // Three requests leave two entries, since the second one for key 1 took the place of the
    // first. The gate is shut, so none of them has begun.
    EXPECT_EQ(c.running.size(), 2u);
    // A look recorded as having no image; clear() forgets these too, so the look can be tried
    // again afterwards.
    c.images.insert(key(3), std::nullopt);
    c.clear();  // the map change
    EXPECT_TRUE(c.running.empty());
    EXPECT_FALSE(c.images.contains(key(3)));
    // The same key is requested again after clear(), so a cancelled job that still landed could be
    // mistaken for the new one. Of the five jobs asked for in all, one may land.
    c.request_with(g.pool, key(1), a.job("Skins/Base.blp"));
    c.request_with(g.pool, key(1), a.job("Skins/Blue.blp"));
    g.open();
    g.drain();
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
    // Nothing was requested for key 2, so the answer is empty and the job of key 1 is left alone.
    EXPECT_FALSE(c.take_and_finish(key(2)));
    // The gate is still shut, so the pool cannot have painted this; the result can only come from
    // the calling thread.
    auto now = c.take_and_finish(key(1));
    // Two levels to check: the outer optional says that there was a job for the key, the inner one
    // that it produced a composite.
    ASSERT_TRUE(now && *now);
    EXPECT_EQ(pixel(**now, 0, 0, 0), (Rgba{0, 0, 200, 255}));
    EXPECT_TRUE(c.running.empty());
    g.open();
    c.request_with(g.pool, key(3), a.job("Skins/Base.blp"));
    // Makes sure that the job is finished, so that the call below takes the other path and
    // collects a ready result.
    g.drain();
    auto done = c.take_and_finish(key(3));
    ASSERT_TRUE(done && *done);
    EXPECT_EQ(pixel(**done, 0, 0, 0), (Rgba{200, 0, 0, 255}));
}

TEST(EntitiesSkinComposites, MapChangeEvictionCancelsRunningJobs) {
    SkinArchive a;
    GatedPool g;
    // Declared after the pool and so destroyed before it, which lets the composites drop their
    // tasks while the pool still exists.
    engine::App app;
    app.add_message<quarnel_world::terrain::MapChange>();
    app.world().insert_resource(skin::SkinComposites{});
    app.world().insert_resource(ent::corpse::BonesModels{});
    app.world().insert_resource(engine::Assets<engine::Image>{});
    app.add_systems(engine::Update, engine::system<&ent::selection::evict_display_caches>("evict"));
    // Eviction comes first within an update. The other way round, a job finished in the frame of
    // the map change could be installed and then thrown away, or land for the old map.
    app.add_systems(engine::Update, engine::system<&skin::land_skin_composites>("land").after<&ent::selection::evict_display_caches>());
    app.world().res_mut<skin::SkinComposites>()->request_with(g.pool, key(1), a.job("Skins/Base.blp"));
    app.world().write(quarnel_world::terrain::MapChange{});
    // The map change is handled while the job is still queued behind the gate, so this is a
    // cancellation and not the removal of a finished image.
    app.update();
    g.open();
    g.drain();
    // By now the pool has worked through its queue. Had the job survived the eviction, this update
    // would install it and images would hold one entry.
    app.update();
    EXPECT_TRUE(app.world().res<skin::SkinComposites>()->running.empty());
    EXPECT_EQ(app.world().res<skin::SkinComposites>()->images.size(), 0u);
}

// Several looks at once on the engine's own async compute pool; only the main thread touches the
// composites, the jobs share the chain.
TEST(EntitiesSkinComposites, PaintsOnTheAsyncComputePool) {
    SkinArchive a;
    // Declared before the composites, so the pools outlive the tasks that these hold.
    engine::TaskPools pools;
    skin::SkinComposites c;
    engine::Assets<engine::Image> store;
    // Odd races get the red base and even ones the blue, each with the green face in the upper
    // left 4x4 corner.
    for (uint8_t r = 1; r <= 6; ++r)
        c.request_with(pools.async_compute, key(r), a.job(r % 2 ? "Skins/Base.blp" : "Skins/Blue.blp",
                                                           {{{"Skins\\Face.blp"}, {0, 0, 4, 4}}}));
    std::vector<std::pair<skin::SkinKey, std::optional<BlpMipChain>>> done;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // land() does not wait, so the loop polls. The deadline turns a job that never finishes into a
    // failed assertion instead of a hang.
    while (done.size() < 6 && std::chrono::steady_clock::now() < end) {
        for (auto& x : c.land()) done.push_back(std::move(x));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(done.size(), 6u);
    for (auto& [k, chain] : done) {
        ASSERT_TRUE(chain);
        // Pixel (1, 1) lies inside the face and (6, 6) outside it. Jobs may finish in any order,
        // so the base colour is checked against the race in the key and not against the position
        // in the list.
        EXPECT_EQ(pixel(*chain, 0, 1, 1), (Rgba{0, 200, 0, 255}));
        EXPECT_EQ(pixel(*chain, 0, 6, 6), k.race % 2 ? (Rgba{200, 0, 0, 255}) : (Rgba{0, 0, 200, 255}));
        EXPECT_TRUE(c.install(k, std::move(chain), store));
    }
    EXPECT_EQ(c.images.size(), 6u);
}

}  // namespace
}  // namespace game_entities_skin_composite_test_file
