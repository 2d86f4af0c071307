#include <gtest/gtest.h>

#include "quarnel_world/static_gx/pick.hpp"

namespace gx = quarnel_world::static_gx;

namespace {

// A wall facing the ray: file-axis square in the file's y-z plane, so engine x-y after the swap.
std::shared_ptr<const gx::RenderSubmesh> wall() {
    auto m = std::make_shared<gx::RenderSubmesh>();
    m->positions = {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

gx::GxItem item(uint32_t uid, float z, bool boxed) {
    gx::GxItem i;
    i.geometry = wall();
    auto o = std::make_shared<gx::WorldObject>();
    o->uid = uid;
    i.world_object = o;
    i.transform.translation = {0, 0, z};
    if (boxed) i.part_box = engine::Aabb{{0, 0, 0}, {1, 1, 0.1f}};
    return i;
}

std::vector<uint32_t> uids(const gx::PickHits& h) {
    std::vector<uint32_t> v;
    for (auto& [o, hit] : h) v.push_back(o->uid);
    return v;
}

}  // namespace

TEST(StaticGxPick, VisibleStaticsOnlyNearestFirst) {
    gx::StaticGx s;
    auto& cell = s.cells[{0, 0}];
    cell.items = {item(1, -20, true), item(2, -6, true), item(3, -30, false), item(4, -3, true)};
    cell.items[3].fader_uid = 4;
    cell.faders[4].state = gx::GxFeather{};
    quarnel_world::wmo_portal::pick::Ray ray{{0, 0, 0}, {0, 0, -1}};
    gx::PickHits hits;
    gx::cast_static(s, ray, false, hits);
    EXPECT_TRUE(hits.empty());  // nothing culled visible yet

    s.doodad_vis = {gx::GxGridVis{{0, 0}}};
    gx::cast_static(s, ray, false, hits);
    // The unboxed item comes first (distance 0), then the box at 6 ends the search before 20.
    EXPECT_EQ(uids(hits), (std::vector<uint32_t>{3, 2}));
    EXPECT_NEAR(hits[1].second.distance, 6.0f, 1e-4f);
    hits.clear();
    gx::cast_static(s, ray, true, hits);
    EXPECT_EQ(uids(hits), (std::vector<uint32_t>{3, 2, 1}));  // the feathering fader never

    auto& props = s.prop_cells[engine::Entity{2, 0}];
    props.items = {item(7, -2, true), item(8, -1, true)};
    props.items[0].prop = gx::GxPropFacts{false, 0, 0};
    props.items[1].prop = gx::GxPropFacts{false, 0, 1};
    s.doodad_vis = {gx::GxPropVis{engine::Entity{2, 0}, {1, 0}, {0, 0}}};
    hits.clear();
    gx::cast_static(s, ray, true, hits);
    EXPECT_EQ(uids(hits), std::vector<uint32_t>{7});
}
