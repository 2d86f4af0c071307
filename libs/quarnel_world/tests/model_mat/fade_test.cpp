// Fade curves, distance bands, the alpha lookups and the seeding of parts spawned mid-fade.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/view.hpp"

namespace {

namespace mm = quarnel_world::model_mat;

// The braces give start, duration, from, to and curve. Ease-in is from + (to - from) * p cubed;
// teardown is the smoothstep of (1 - p) * from, and so does not begin at `from` itself: for 0.8 it
// is 3 * 0.64 - 2 * 0.512 = 0.896.
TEST(FadeCurves, EaseInAndTeardown) {
    struct Case {
        const char* name;
        mm::RenderFade f;
        float now, alpha;
    };
    // The first three rows ask at time 0, before their start at 5, and still expect the end value:
    // a duration of zero or less has to be handled before the start is looked at, and before
    // anything is divided by it.
    const Case cases[] = {
        {"zero duration shows `to`", {5, 0, 0.2f, 0.7f, mm::FadeCurve::EaseIn}, 0, 0.7f},
        {"negative duration too", {5, -1, 0.2f, 0.7f, mm::FadeCurve::EaseIn}, 0, 0.7f},
        {"zero-duration teardown shows 0", {5, 0, 0.8f, 0, mm::FadeCurve::Teardown}, 0, 0},
        {"before the start shows `from`", mm::RenderFade::appear(10), 9, 0},
        {"one second in: an eighth", mm::RenderFade::appear(10), 11, 0.125f},
        {"after the end shows `to`", mm::RenderFade::appear(10), 30, 1},
        {"teardown's first frame is smoothstep(from)", mm::RenderFade::teardown(0, 0.8f), 0, 0.896f},
        {"teardown at (1 - p) * 0.8 = 0.5", mm::RenderFade::teardown(0, 0.8f), 2.0f * (1 - 0.5f / 0.8f), 0.5f},
        {"teardown's end", mm::RenderFade::teardown(0, 0.8f), 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.f.alpha_at(c.f.progress(c.now)), c.alpha, 1e-5f);
    }
    // The bare formula with its arguments as from, to and progress: 0.2 + 0.4 * 0.125 = 0.25.
    EXPECT_FLOAT_EQ(mm::fade_alpha(0.2f, 0.6f, 0.5f), 0.2f + 0.4f * 0.125f);
}

// The radius picks a pair of distances and is then added to both: 0.5 gives 40 and 50 plus 0.5,
// 2.5 gives 100 and 125 plus 2.5, and 7 gives 150 and 200 plus 7. The limit at 7 is inclusive;
// anything larger has no band.
TEST(FadeCurves, BandsAndDistanceFade) {
    struct Band {
        float radius;
        std::optional<std::pair<float, float>> band;
    };
    const Band bands[] = {{0.5f, {{40.5f, 50.5f}}}, {2.5f, {{102.5f, 127.5f}}}, {7.0f, {{157, 207}}}, {7.01f, std::nullopt},
                          {NAN, std::nullopt}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.radius);
        const auto got = mm::fade_band(b.radius);
        // NaN fails every comparison, so it is not caught as too large, and adding it to the
        // distances makes the edges NaN too. It needs its own branch because NaN never equals an
        // expected value.
        if (std::isnan(b.radius)) {
            ASSERT_TRUE(got) << "NaN takes the last band";
            EXPECT_TRUE(std::isnan(got->first));
            continue;
        }
        ASSERT_EQ(got.has_value(), b.band.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(got->first, b.band->first);
            EXPECT_FLOAT_EQ(got->second, b.band->second);
        }
    }
    struct Dist {
        float radius, distance, alpha;
    };
    // Alpha falls in a straight line across the band. Radius 1 has 101 to 126, so 113.5 gives 12.5
    // / 25 = 0.5. Radius 8 has no band and stays opaque at a million.
    const Dist dists[] = {{1, 101, 1}, {1, 113.5f, 0.5f}, {1, 126, 0}, {8, 1e6f, 1}, {0.5f, 40.5f, 1}, {0.5f, 45.5f, 0.5f},
                          {0.5f, 50.5f, 0}};
    for (const auto& d : dists) EXPECT_FLOAT_EQ(mm::doodad_fade_alpha(d.radius, d.distance), d.alpha) << d.radius << " " << d.distance;
}

// The lookup multiplies the alphas from the entity up through its ParentModel links; an entity
// without one counts as 1, and so does an id that names no entity.
TEST(FadeLookups, ModelAlphasWalkTheChain) {
    engine::World w;
    EXPECT_FLOAT_EQ(mm::model_alphas_get(w, engine::Entity{77, 3}), 1.0f);
    auto grand = w.spawn(mm::ModelFade{0.5f});
    // Counting ModelFade as well, or instead, would give 0.025 or 0.05 in place of 0.5 * 0.5 =
    // 0.25.
    auto parent = w.spawn(mm::ModelAlpha{0.5f}, mm::ModelFade{0.1f}, mm::ParentModel{grand});
    auto part = w.spawn(mm::ParentModel{parent});
    EXPECT_FLOAT_EQ(mm::model_alphas_get(w, part), 0.25f) << "ModelAlpha wins over ModelFade on one entity";
    auto a = w.spawn(mm::ModelFade{0.5f});
    auto b = w.spawn(mm::ModelFade{0.5f}, mm::ParentModel{a});
    // Closes the loop only now, as b had to exist first. The walk goes a, b, a, b and so on, so
    // without a limit on its length it would not end.
    w.insert(a, mm::ParentModel{b});
    EXPECT_FLOAT_EQ(mm::model_alphas_get(w, a), std::pow(0.5f, 8)) << "a cycle ends after 8 entities";
}

TEST(FadeLookups, UnitRenderAlpha) {
    engine::World w;
    // The clock stands at 10, so a start of 9 below means one second into a two-second fade: 0.125
    // for an appearing unit, and smoothstep(0.5) = 0.5 for a despawning one.
    w.init_resource<engine::FrameTime>().advance_by(engine::duration_from_secs(10));
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(w, w.spawn_empty()), 1.0f);
    // A waiting unit is hidden whatever its ModelFade says; the 3 would otherwise be clamped to 1
    // and show it.
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(w, w.spawn(mm::UnitAppearFade::waiting(0, 0), mm::ModelFade{3})), 0.0f);
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(w, w.spawn(mm::ModelFade{1.4f})), 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(w, w.spawn(mm::DespawnFade{-1})), 1.0f) << "not armed yet";
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(w, w.spawn(mm::DespawnFade{9})), 0.5f);
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(w, w.spawn(mm::UnitAppearFade::running(9))), 0.125f);
    quarnel_world::view::Viewer viewer;
    // The viewer resource comes in last, so the lookups above also show that the function works
    // without it.
    viewer.self_fade = 0.5f;
    w.insert_resource(viewer);
    EXPECT_FLOAT_EQ(mm::unit_render_alpha(w, w.spawn(mm::ViewerUnit{})), 0.5f);
}

// The seed gives a new part its first material and alpha, so that it does not show opaque for a
// frame before the fade systems reach it.
TEST(PartFadeSeed, MaterialAndAlphaOfANewPart) {
    // Weak handles with distinct made-up ids are enough, since the seed passes handles on and no
    // material is looked up here.
    const auto base = mm::MaterialHandle::weak({1, 0}), blend = mm::MaterialHandle::weak({2, 0});
    struct Case {
        const char* name;
        mm::PartFade f;
        bool with_blend;
        mm::MaterialHandle material;
        float alpha;
    };
    // The clock is 10 in each row. The material follows the kind of fade and not its progress: a
    // fade that is long done still starts on the blended material with alpha 1, and its end is
    // left to the fade system.
    const Case cases[] = {
        {"shown", mm::PartFade::shown(), true, base, 1},
        {"pending", mm::PartFade::pending(0, 0), true, blend, 0},
        {"running a second", mm::PartFade::running(9), true, blend, 0.125f},
        {"running done", mm::PartFade::running(0), true, blend, 1},
        // Without a blended variant the part keeps a material that exists: the type's default
        // handle names none, and the part would never be drawn.
        {"pending without a blend", mm::PartFade::pending(0, 0), false, base, 0},
        {"running without a blend", mm::PartFade::running(9), false, base, 0.125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [m, a] = c.f.seed({base, c.with_blend ? std::optional(blend) : std::nullopt}, 10);
        EXPECT_EQ(m, c.material);
        EXPECT_TRUE(m.valid());
        EXPECT_FLOAT_EQ(a, c.alpha);
    }
}

// Dressing returns whether the part has a fade to follow, which is not the same as having received
// FadeMaterials: the bare part answers true but gets only the pending component, as it has no
// blended material to switch to.
TEST(PartFadeDress, QueuesTheFollowingComponents) {
    engine::World w;
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    const auto base = mm::MaterialHandle::weak({1, 0}), blend = mm::MaterialHandle::weak({2, 0});
    auto pending = w.spawn_empty(), running = w.spawn_empty(), shown = w.spawn_empty(), bare = w.spawn_empty();
    {
        auto ec = cmds.entity(pending);
        EXPECT_TRUE(mm::PartFade::pending(3, 4).dress(ec, {base, blend, std::nullopt, std::nullopt}));
        auto er = cmds.entity(running);
        EXPECT_TRUE(mm::PartFade::running(5).dress(er, {base, blend, std::nullopt, base}));
        auto es = cmds.entity(shown);
        EXPECT_FALSE(mm::PartFade::shown().dress(es, {base, std::nullopt, std::nullopt, std::nullopt}));
        auto eb = cmds.entity(bare);
        EXPECT_TRUE(mm::PartFade::pending(1, 1).dress(eb, {base, std::nullopt, std::nullopt, std::nullopt}));
    }
    // Dressing only queues its inserts, so none of the components exist on the entities before
    // this call.
    q.apply(w);
    EXPECT_EQ(*w.get<mm::PendingAppearFade>(pending), (mm::PendingAppearFade{3, 4}));
    EXPECT_TRUE(w.has<mm::FadeMaterials>(pending));
    EXPECT_EQ(*w.get<mm::RenderFade>(running), mm::RenderFade::appear(5));
    EXPECT_TRUE(w.get<mm::FadeMaterials>(running)->prefill);
    EXPECT_FALSE(w.has<mm::FadeMaterials>(shown));
    EXPECT_FALSE(w.has<mm::FadeMaterials>(bare));
    EXPECT_TRUE(w.has<mm::PendingAppearFade>(bare));
}

}  // namespace
