// Foam over the liquid's own records: the surface and wet-cell triangles the water index answers
// (engine axes, foam chunks only, cells overlapping the patch), the motion rules of units and the
// viewer, and the draw grouped per chunk and texture.
#include <gtest/gtest.h>

#include <map>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/water_fx/plugin.hpp"
#include "quarnel_world/world_unit.hpp"

namespace {

using namespace quarnel_world::water_fx;
namespace liquid = quarnel_world::liquid;
namespace lane = quarnel_world::lane;

// A 2 x 2-cell grid of unit cells from served (x0, y0) at height z; cell (1, 1) dry.
liquid::WaterChunkInfo grid(float x0, float y0, float z) {
    std::vector<glm::vec3> v;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) v.emplace_back(x0 + float(c), y0 + float(r), z);
    return liquid::WaterChunkInfo::make(std::nullopt, liquid::LiquidKind::Still, 3, 3, std::move(v), {true, true, true, false});
}

struct Waters {
    std::map<engine::Entity, liquid::WaterChunkInfo> chunks;
    std::map<engine::Entity, bool> foam;
    liquid::WaterIndex index;
    void add(engine::Entity e, liquid::WaterChunkInfo c, bool foams) {
        index.insert(e, c.min_x, c.max_x, c.min_y, c.max_y);
        chunks.emplace(e, std::move(c));
        foam[e] = foams;
    }
    FoamWater water() {
        return index_water(
            index,
            [this](engine::Entity e) -> const liquid::WaterChunkInfo* {
                auto it = chunks.find(e);
                return it == chunks.end() ? nullptr : &it->second;
            },
            [this](engine::Entity e) { return foam[e]; });
    }
};

TEST(WaterFoamIndex, SurfaceAndCellsFromTheLiquidRecords) {
    Waters ws;
    const engine::Entity a{1, 0}, b{2, 0}, plain{3, 0};
    ws.add(plain, grid(0, 0, 9), false);  // a surface without foam (listed first in the index)
    ws.add(a, grid(0, 0, 5), true);
    ws.add(b, grid(2, 0, 5), true);  // the neighbour east
    const FoamWater w = ws.water();

    const auto at = w.surface({0.5f, 0.5f});
    ASSERT_TRUE(at);
    EXPECT_EQ(at->chunk, plain) << "the first chunk with a surface there";
    EXPECT_FLOAT_EQ(at->height, 9);
    EXPECT_FALSE(w.surface({1.5f, 1.5f})) << "a dry cell has no surface";
    EXPECT_FALSE(w.surface({50, 50}));

    // A patch of radius 0.4 at (0.5, 0.5): only chunk a's cell (0, 0), as two engine-axis triangles.
    std::vector<glm::vec3> cells;
    EXPECT_EQ(w.cells({0.5f, 0.5f}, 0.4f, cells), std::optional(a));
    ASSERT_EQ(cells.size(), 6u);
    for (const glm::vec3& v : cells) {
        EXPECT_FLOAT_EQ(v.y, 5);  // served z is engine y
        EXPECT_LE(-v.z, 1.0f);    // served x = -engine z within the cell
        EXPECT_LE(-v.x, 1.0f);
    }
    EXPECT_EQ(cells[0], glm::vec3(-0, 5, -0));
    // Reaching over the edge: a's three wet cells and b's cells within the square; a holds the centre.
    cells.clear();
    EXPECT_EQ(w.cells({1.9f, 0.4f}, 0.5f, cells), std::optional(a));
    EXPECT_EQ(cells.size(), 6u * 2);  // a's cell (1, 0) and b's cell (0, 0)
    cells.clear();
    EXPECT_FALSE(w.cells({40, 40}, 1, cells));
    EXPECT_TRUE(cells.empty());
}

TEST(WaterFoamIndex, MotionRules) {
    // Units: above 0.5 yd/s moving along served heading; a fast yaw turns; else still.
    const auto m = unit_motion({0, 0, -2}, std::nullopt, 0, 0.1f);  // served +x
    EXPECT_EQ(m.kind, FoamMotion::Moving);
    EXPECT_FLOAT_EQ(m.speed, 2);
    EXPECT_NEAR(m.heading, 0, 1e-6f);
    EXPECT_NEAR(unit_motion({-1, 0, 0}, std::nullopt, 0, 0.1f).heading, 1.5707964f, 1e-6f);  // served +y
    EXPECT_EQ(unit_motion({0.3f, 0, 0}, 0.0f, 0.1f, 0.1f).kind, FoamMotion::Turning);       // 1 rad/s
    EXPECT_EQ(unit_motion({0.3f, 0, 0}, 0.0f, 0.02f, 0.1f).kind, FoamMotion::Still);        // 0.2 rad/s
    EXPECT_EQ(unit_motion({}, 3.1f, -3.1f, 0.1f).kind, FoamMotion::Turning) << "the yaw step wraps through pi";
    EXPECT_EQ(unit_motion({}, 3.14f, -3.14f, 1.0f).kind, FoamMotion::Still);
    EXPECT_EQ(unit_motion({}, std::nullopt, 2, 0.1f).kind, FoamMotion::Still) << "no yaw known yet";
    // The viewer goes by its movement flags.
    EXPECT_EQ(viewer_motion(0x4, {0, 0, -7}).kind, FoamMotion::Moving);
    EXPECT_FLOAT_EQ(viewer_motion(0x4, {0, 0, -7}).speed, 7);
    EXPECT_EQ(viewer_motion(0x20, {0, 0, -7}).kind, FoamMotion::Turning);
    EXPECT_EQ(viewer_motion(0x40, {0, 0, -7}).kind, FoamMotion::Still);
    EXPECT_NEAR(yaw_of(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))), 0.7f, 1e-5f);
}

TEST(WaterFoamIndex, DrawGroupsPerChunkAndTextureAndSkipsLostChunks) {
    WaterFoam foam;
    const engine::Entity a{1, 0}, b{2, 0}, gone{9, 0};
    const auto record = [](engine::Entity chunk, bool splash, float x) {
        FoamRecord r;
        r.cells = {{x, 1, 0}, {x + 1, 1, 0}, {x, 1, 1}};
        r.chunk = chunk;
        r.size = 1, r.growth = 1, r.life = 1, r.alpha = 1;
        r.splash = splash;
        return r;
    };
    foam.put_viewer(record(a, true, 0));
    foam.put_unit(record(a, true, 2));
    foam.put_unit(record(a, false, 4));
    foam.put_unit(record(b, true, 6));
    foam.put_unit(record(gone, true, 8));
    FoamAssets assets{engine::Handle<engine::Image>::fixed(1), engine::Handle<engine::Image>::fixed(2)};
    lane::EffectQuads q;
    const engine::Entity camera{7, 0};
    draw_foam(foam, assets, [&](engine::Entity e) { return e != gone; }, camera, 0.2f, q);
    ASSERT_EQ(q.draws.size(), 3u);
    std::map<std::pair<uint32_t, bool>, const lane::EffectDraw*> by;
    for (const auto& d : q.draws) {
        EXPECT_TRUE(d.tris);
        EXPECT_EQ(d.view, camera);
        EXPECT_EQ(d.sort_bias, -10000.0f);
        EXPECT_EQ(d.depth_bias, lane::kFoamDepthBias);
        EXPECT_EQ(d.blend, lane::EffectBlend::Add);
        EXPECT_EQ(d.fog, lane::EffectFog::Off);
        by[{q.vertices[d.start].position.x < 5 ? 0u : 1u, d.texture == assets.splash.id()}] = &d;
    }
    const auto* splashes_a = by[std::pair{0u, true}];
    ASSERT_TRUE(splashes_a);
    EXPECT_EQ(splashes_a->end - splashes_a->start, 6u) << "the viewer's and a unit's splash on chunk a";
    EXPECT_LT(glm::distance(splashes_a->anchor, glm::vec3(4.0f / 3, 1, 1.0f / 3)), 1e-6f);  // the mean of the six
    EXPECT_EQ(q.vertices[splashes_a->start].color.a, 0.5f) << "x = 0.2 of the life: half the alpha";
    const auto* wakes_a = by[std::pair{0u, false}];
    ASSERT_TRUE(wakes_a);
    EXPECT_EQ(wakes_a->texture, assets.wake.id());
    EXPECT_TRUE((by[{1, true}]));
}

// The foam's size factor and height come from each unit's WorldUnit (the viewer's height from the
// viewer itself): a unit standing 0.5 yd deep in a 2 x 2-cell pond lays one still patch this frame,
// none when it is no creature or player or when the water is past twice its height.
TEST(WaterFoamEmit, SizeAndHeightComeFromTheUnitsOwnRecord) {
    namespace wu = quarnel_world::world_unit;
    struct Case {
        const char* what;
        bool viewer;
        wu::WorldUnit body;
        bool viewer_unit;       // the viewer has a unit of its own
        float viewer_height;    // the body height the viewer is published with
        float depth;
        std::optional<std::pair<float, float>> size;  // none: no patch
    };
    const auto body = [](float scale, float height, bool unit = true) {
        wu::WorldUnit u;
        u.scale = scale;
        u.height = height;
        u.is_unit = unit;
        return u;
    };
    const Case cases[] = {
        {"a creature of size 1", false, body(1, 2), false, 0, 0.5f, std::pair{0.2f, 0.22f}},
        {"a creature of size 3", false, body(3, 2), false, 0, 0.5f, std::pair{0.54f, 0.66f}},
        {"no creature or player", false, body(1, 2, false), false, 0, 0.5f, std::nullopt},
        {"a short creature out of its depth", false, body(1, 0.2f), false, 0, 1.5f, std::nullopt},
        {"the viewer's unit of size 3", true, body(3, 0.2f), true, 2, 0.5f, std::pair{0.54f, 0.66f}},
        {"a viewer without a unit", true, {}, false, 2, 0.5f, std::pair{0.2f, 0.22f}},
        {"a short viewer out of its depth", true, body(1, 2), true, 0.2f, 1.5f, std::nullopt},
    };
    constexpr float kSurface = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::App app;
        engine::World& w = app.world();
        w.init_resource<engine::FrameTime>();
        app.add_plugin(std::make_unique<WaterFxPlugin>());
        w.insert_resource(FoamAssets{engine::Handle<engine::Image>::fixed(1), engine::Handle<engine::Image>::fixed(2)});
        const engine::Entity pond = w.spawn(grid(0, 0, kSurface), liquid::FoamPatch{});
        liquid::WaterIndex index;
        const auto& info = *w.get<liquid::WaterChunkInfo>(pond);
        index.insert(pond, info.min_x, info.max_x, info.min_y, info.max_y);
        w.insert_resource(std::move(index));
        // Served (0.5, 0.5), in the pond's first wet cell.
        const glm::vec3 at{-0.5f, kSurface - c.depth, -0.5f};
        auto& viewer = w.init_resource<quarnel_world::view::Viewer>();
        if (c.viewer) {
            viewer.position = at;
            viewer.control_value = c.viewer_height;
            if (c.viewer_unit) w.spawn(c.body, wu::ViewerUnit{});
        } else {
            const auto place = engine::Transform::from_translation(at);
            w.spawn(c.body, place, engine::GlobalTransform::from(place));
        }
        app.update();
        const auto& records = w.res<WaterFoam>()->records;
        std::vector<FoamRecord> laid;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i]) {
                EXPECT_EQ(i < kViewerSlots, c.viewer) << "the viewer's patches in its own slots";
                laid.push_back(*records[i]);
            }
        if (!c.size) {
            EXPECT_TRUE(laid.empty());
            continue;
        }
        ASSERT_EQ(laid.size(), 1u);
        EXPECT_GE(laid[0].size, c.size->first);
        EXPECT_LE(laid[0].size, c.size->second);
        EXPECT_EQ(laid[0].chunk, pond);
    }
}

}  // namespace
