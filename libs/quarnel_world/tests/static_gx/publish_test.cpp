/*
 * Checks that publishing from the store to GxWorld reports a change only when there is one. Draw
 * records are compared by pointer, visibility entries by content. The second test changes one
 * store step by step and publishes after each step, so its steps build on each other.
 */
#include <gtest/gtest.h>

#include "quarnel_world/static_gx/publish.hpp"
#include "quarnel_world/static_gx/store.hpp"

namespace gx = quarnel_world::static_gx;

TEST(StaticGxPublish, SameArcsComparesIdentity) {
    auto a = std::make_shared<gx::GxCellDraw>(), b = std::make_shared<gx::GxCellDraw>();
    gx::GridDraws x{{{0, 0}, a}}, y{{{0, 0}, a}}, z{{{0, 0}, b}}, w{{{1, 0}, a}};
    EXPECT_TRUE(gx::same_arcs(x, y));
    EXPECT_FALSE(gx::same_arcs(x, z));  // equal content, other record
    EXPECT_FALSE(gx::same_arcs(x, w));
    EXPECT_FALSE(gx::same_arcs(x, gx::GridDraws{}));
}

TEST(StaticGxPublish, MarksChangedOnlyWhenSomethingDiffers) {
    gx::StaticGx s;
    gx::GxWorld out;
    auto kept = std::make_shared<gx::GxCellDraw>();
    s.grid_draws[{0, 0}] = kept;
    s.grid_draws[{1, 0}] = std::make_shared<gx::GxCellDraw>();
    // Cell {2, 0} is listed as visible though it has no draw.
    s.doodad_vis = {gx::GxGridVis{{0, 0}}, gx::GxGridVis{{1, 0}}, gx::GxGridVis{{2, 0}}};
    EXPECT_TRUE(gx::publish_gx_world(s, out));
    EXPECT_FALSE(gx::publish_gx_world(s, out));

    s.grid_draws[{1, 0}] = std::make_shared<gx::GxCellDraw>();  // a re-bake
    EXPECT_TRUE(gx::publish_gx_world(s, out));
    EXPECT_EQ(out.grid_draws.at({0, 0}), kept);
    EXPECT_EQ(out.grid_draws.at({1, 0}), s.grid_draws.at({1, 0}));

    s.doodad_vis.resize(1);
    EXPECT_TRUE(gx::publish_gx_world(s, out));
    EXPECT_EQ(out.doodad_vis, s.doodad_vis);
    s.doodad_vis = {gx::GxPropVis{engine::Entity{4, 0}, {1}, {0}}};
    EXPECT_TRUE(gx::publish_gx_world(s, out));
    // Edited in place: entity and groups stay the same, so only a comparison that includes the fog
    // list notices.
    std::get<gx::GxPropVis>(s.doodad_vis[0]).interior_fog = {1};
    EXPECT_TRUE(gx::publish_gx_world(s, out));
    EXPECT_EQ(out.doodad_vis, s.doodad_vis);
}
