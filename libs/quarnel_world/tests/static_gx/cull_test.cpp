#include <gtest/gtest.h>

#include "quarnel_world/static_gx/bake.hpp"
#include "quarnel_world/static_gx/cull.hpp"

namespace gx = quarnel_world::static_gx;

namespace {

// Fills in just the radius and the band derived from it, which is all the alpha and class checks
// below depend on.
gx::GxFader fader(float radius) {
    gx::GxFader f;
    f.radius = radius;
    std::tie(f.fade_start, f.fade_end) = gx::fade_band(radius);
    return f;
}

// One grid cell with one small fader at the origin and its draw baked.
struct FadeWorld {
    gx::StaticGx s;
    std::vector<engine::Entity> spawned, despawned;
    uint32_t next = 100;
    gx::GxCullWorld world;
    FadeWorld() {
        s.lanes = {};
        gx::GxCandidate c;
        auto m = std::make_shared<gx::RenderSubmesh>();
        m->positions = {{0, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}};
        m->indices = {0, 1, 2};
        c.geometry = m;
        auto o = std::make_shared<gx::WorldObject>();
        o->uid = 5;
        c.world_object = o;
        // With 0.3 and the origin here, at(x) puts the camera x away from the fader: 10 is before
        // the band, 45 inside it and 70 beyond it.
        c.fade_seed = gx::GxFadeSeed{{}, std::nullopt, {}, {}, 0.3f, {0, 0, 0}};
        EXPECT_TRUE(s.divert(std::move(c)));
        // The bake has to happen before f() or mask() is called, because both dereference begin()
        // of maps that the flush fills.
        s.flush_all = true;
        gx::flush_static_gx(s, nullptr);
        // Returns one entity per call, so spawned.size() counts the calls. The callbacks capture
        // this, so a FadeWorld must stay where it was constructed.
        world.spawn_exiles = [this](const gx::GxFader&, float, bool) {
            spawned.push_back(engine::Entity{next++, 0});
            return std::vector<engine::Entity>{spawned.back()};
        };
        world.despawn = [this](engine::Entity e) { despawned.push_back(e); };
    }
    gx::GxFader& f() { return s.cells.begin()->second.faders.begin()->second; }
    // Bit 0 of word 0 belongs to the only item; a set bit means the item is hidden.
    uint64_t mask() { return s.grid_draws.begin()->second->item_mask.at(0); }
    void at(float x) {
        gx::GxCullView v;
        v.position = {x, 0, 0};
        for (auto& p : v.frustum.planes) p = {0, 0, 0, 1};  // admits everything
        gx::cull_static_gx(s, &v, {}, world);
    }
};

}  // namespace

// Radius 0.3 gives a band from 40.3 to 50.3, so 45.3 is halfway and has alpha 0.5.
TEST(StaticGxFade, BandsAndHysteresis) {
    const auto small = fader(0.3f);
    EXPECT_FLOAT_EQ(gx::fader_alpha(small, 40.3f), 1.0f);
    EXPECT_FLOAT_EQ(gx::fader_alpha(small, 45.3f), 0.5f);
    EXPECT_FLOAT_EQ(gx::fader_alpha(small, 50.3f), 0.0f);
    using C = gx::FadeClass;
    struct Case {
        C from;
        float d;
        C to;
    };
    // Leaving Feather takes a full yard past either end: 39.3 and 51.3 switch, while 39.8 and 50.8
    // are only half a yard out and stay. Steady and Gone have no such margin, so 45 and 49 feather
    // at once and a jump across the band skips Feather.
    const Case cases[] = {
        {C::Steady, 40.0f, C::Steady}, {C::Steady, 45.0f, C::Feather}, {C::Steady, 51.0f, C::Gone},
        {C::Feather, 39.8f, C::Feather},  // less than a yard back inside the band's start
        {C::Feather, 39.3f, C::Steady},   {C::Feather, 50.8f, C::Feather}, {C::Feather, 51.3f, C::Gone},
        {C::Gone, 49.0f, C::Feather},     {C::Gone, 39.0f, C::Steady},     {C::Gone, 60.0f, C::Gone},
    };
    for (const auto& k : cases) EXPECT_EQ(gx::next_class(small, k.from, k.d), k.to) << int(k.from) << " at " << k.d;
    // A radius of 7.5 never fades: even at a distance of a million the class is Steady, also when
    // it starts from Gone.
    const auto big = fader(7.5f);
    EXPECT_EQ(gx::next_class(big, C::Gone, 1e6f), C::Steady);
    EXPECT_EQ(gx::next_class(big, C::Steady, 1e6f), C::Steady);

    gx::GxCell cell;
    // The box spans 0 to 10 on both axes. From (45, 5) its nearest point is 35 away and its far
    // corner about 45.3, so the cell straddles the band's start and its faders need a look of
    // their own.
    cell.fader_box = glm::vec4(0, 0, 10, 10);
    cell.fade_start_min = 40.3f;
    cell.fade_end_max = 50.3f;
    EXPECT_EQ(gx::cell_class(cell, {20, 5}), C::Steady);  // far corner ~20.6
    EXPECT_EQ(gx::cell_class(cell, {70, 5}), C::Gone);    // nearest point 60
    EXPECT_EQ(gx::cell_class(cell, {45, 5}), C::Feather);
}

TEST(StaticGxFade, ExilesAndMasksFollowTheCamera) {
    FadeWorld w;
    ASSERT_EQ(w.f().item_indices, std::vector<uint16_t>{0});
    w.at(10);
    EXPECT_TRUE(std::holds_alternative<gx::GxSteady>(w.f().state));
    EXPECT_EQ(w.mask(), 0u);
    EXPECT_EQ(w.s.doodad_vis.size(), 1u);

    auto held = w.s.grid_draws.begin()->second;  // the published world still holds the record
    w.at(45);
    ASSERT_TRUE(std::holds_alternative<gx::GxFeather>(w.f().state));
    EXPECT_EQ(w.spawned.size(), 1u);
    EXPECT_FALSE(std::get<gx::GxFeather>(w.f().state).hidden);  // from Steady: static items stay drawn
    EXPECT_EQ(held->item_mask[0], 0u);
    EXPECT_EQ(w.s.fade_events[0], 1u);

    w.at(46);  // same class: the cell's faders are not visited
    EXPECT_EQ(w.s.grid_draws.begin()->second, held);

    w.at(70);
    EXPECT_TRUE(std::holds_alternative<gx::GxGone>(w.f().state));
    EXPECT_EQ(w.despawned, w.spawned);
    EXPECT_NE(w.s.grid_draws.begin()->second, held);
    EXPECT_EQ(w.mask(), 1u);
    EXPECT_EQ(held->item_mask[0], 0u);  // copy on write
    EXPECT_EQ(w.s.grid_draws.begin()->second->mask_version, 2u);  // the first after the bake, then this one
    w.at(5);
    EXPECT_TRUE(std::holds_alternative<gx::GxSteady>(w.f().state));
    EXPECT_EQ(w.mask(), 0u);
    // One change into each class. The move from 70 to 5 goes straight from Gone to Steady, so it
    // adds no second feather event.
    EXPECT_EQ(w.s.fade_events, (std::array<uint32_t, 3>{1, 1, 1}));
}

TEST(StaticGxFade, ReleasedExilesDieInTheNextRun) {
    FadeWorld w;
    w.at(45);
    ASSERT_EQ(w.spawned.size(), 1u);
    // Releasing has no world callbacks at hand, so the exile is only queued. The next cull drains
    // the queue, and since the fader is gone with its owner, that run spawns nothing new.
    w.s.release_owner(0, 0);
    EXPECT_TRUE(w.despawned.empty());
    w.at(45);
    EXPECT_EQ(w.despawned, w.spawned);
    EXPECT_TRUE(w.s.despawn.empty());
}

TEST(StaticGxCull, WmoCellsDropWithTheirInstance) {
    gx::StaticGx s;
    const engine::Entity wmo{3, 0};
    s.wmo_cells[wmo];
    s.wmo_draws[wmo] = std::make_shared<gx::GxCellDraw>();
    s.wmo_draws[wmo]->groups = {{2, {{0, 0, 0}, {1, 1, 1}}}};
    gx::WmoPortalInstance inst;
    inst.visible = {false, false, true};
    bool alive = true;
    gx::GxCullWorld world;
    // Hands out the live instance, so changing inst.visible or alive between runs is all it takes
    // to change what the next cull sees. Null stands for a despawned building.
    world.portal = [&](engine::Entity e) { return alive && e == wmo ? &inst : nullptr; };
    gx::GxCullView v;
    v.position = {0, 0, 5};
    for (auto& p : v.frustum.planes) p = {0, 0, 0, 1};
    gx::cull_static_gx(s, &v, {}, world);
    ASSERT_EQ(s.wmo_sels.size(), 1u);
    EXPECT_EQ(s.wmo_sels[0].second.visible_groups, (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(s.draw_census().wmo_groups, 1u);
    inst.visible = {true, true, false};
    gx::cull_static_gx(s, &v, {}, world);
    EXPECT_TRUE(s.wmo_sels.empty());
    alive = false;
    gx::cull_static_gx(s, &v, {}, world);
    EXPECT_TRUE(s.wmo_cells.empty());
    EXPECT_TRUE(s.wmo_draws.empty());
}

TEST(StaticGxCull, CensusAndTimingLinesEvery64FramesOnStandardOutput) {
    gx::StaticGx s;
    struct Case {
        uint32_t frame;
        bool census, perf;
        std::vector<std::string> starts;
    };
    const Case cases[] = {
        {64, true, true, {"GX_CENSUS cells=0/0 ", "GX_PERF ms/frame "}},
        {128, true, false, {"GX_CENSUS cells=0/0 "}},
        {65, true, true, {}},
        {64, false, false, {}},
    };
    for (const auto& k : cases) {
        s.frame = k.frame;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        gx::print_periodic_lines(s, k.census, k.perf);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << k.frame;
        std::vector<std::string> lines;
        // Counts only lines that end in a newline, so an unterminated report line would fail the
        // size check below.
        for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(out.substr(at, nl - at));
        ASSERT_EQ(lines.size(), k.starts.size()) << k.frame << ": " << out;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(k.starts[i])) << lines[i];
    }
}
