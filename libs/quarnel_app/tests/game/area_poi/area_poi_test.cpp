// The AreaPOI landmarks are published once at start-up when the table reads, and only then.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_app/game/area_poi/area_poi.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_area_poi_area_poi_test_file {

namespace {

using namespace quarnel_app::area_poi;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using quarnel_fixtures::log_lines_with;

// Feeds the AreaPOI loader tables built in memory and checks both what lands in the world and what
// is logged. Two tests run the loader by hand through a shared helper; the last one goes through
// the plugin and an app update instead. Log checks count recent lines, so the tests that make them
// clear that log first.
constexpr std::string_view kFailed = "area_poi: AreaPOI.dbc failed — no map/minimap landmarks: ";

// A null chain leaves WorldAssets out of the world, which is how the no-installation case is made.
// The result is null when the loader published nothing.
const AreaPoiRes* load(quarnel_fixtures::MemoryChain* chain, engine::World& w) {
    if (chain) w.insert_resource(quarnel_assets::WorldAssets(chain->shared()));
    const auto id = w.register_system("load", &load_area_poi);
    EXPECT_TRUE(w.run_system(id));
    return w.res<AreaPoiRes>();
}

TEST(AreaPoiLoad, PublishesEveryReadableRowInTableOrder) {
    DbcWriter rows(29);
    rows.row({7, 1, 4, 0, 100.0f, -20.0f, 3.0f, 0, 0x3, 12, loc("Inn")});
    rows.row({8, 0, 0, 0, 1.0f, 5.0f, 5.0f, 0, 0, 0, 0xFFFFFFu});  // its name lies past the strings
    rows.row({9, 0, 6, 0, -1.0f, 2.0f, 0.0f, 1, 0x1, 0, loc("Bridge")});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\AreaPOI.dbc", rows.bytes()}});
    engine::log::clear_recent();
    engine::World w;
    const AreaPoiRes* res = load(&data, w);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->catalog.rows().size(), 3u);
    // rows() goes by position and get() by id: position 2 is the third row written, whose id is 9.
    EXPECT_EQ(res->catalog.rows()[2].second.name, "Bridge");
    ASSERT_TRUE(res->catalog.get(7));
    EXPECT_EQ(res->catalog.get(7)->icon, 4u);
    EXPECT_FLOAT_EQ(res->catalog.get(7)->y, -20.0f);
    ASSERT_TRUE(res->catalog.get(8));
    EXPECT_EQ(res->catalog.get(8)->name, "") << "a broken name reads as none, the row stays";
    EXPECT_EQ(res->catalog.get(3), nullptr);
    EXPECT_EQ(log_lines_with("area_poi: 3 rows in the shared AreaPOI catalog"), 1u);
}

TEST(AreaPoiLoad, WithoutInstallationOrTableNothingIsPublished) {
    engine::log::clear_recent();
    {
        engine::World w;
        EXPECT_EQ(load(nullptr, w), nullptr);
        EXPECT_EQ(log_lines_with("area_poi: "), 0u) << "no installation says nothing";
    }
    // A header cut short: the table is there but does not parse.
    quarnel_fixtures::MemoryChain other({{"DBFilesClient\\AreaPOI.dbc", {'W', 'D', 'B', 'C', 1, 0}}});
    engine::World w;
    EXPECT_EQ(load(&other, w), nullptr);
    // The log is not cleared between the two halves. The count of one still holds because the
    // first half logged nothing under this prefix.
    EXPECT_EQ(log_lines_with(kFailed), 1u);
    EXPECT_EQ(log_lines_with("parsing AreaPOI header"), 1u) << "the warning carries its cause";
}

TEST(AreaPoiLoad, PluginRunsTheLoaderAtStartUp) {
    DbcWriter rows(29);
    rows.row({1, 0, 0, 0, 1.0f, 2.0f, 3.0f, 0, 1, 0, loc("Well")});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\AreaPOI.dbc", rows.bytes()}});
    engine::App app;
    // The assets must be in the world before the first update, because the loader runs at start-up
    // and needs them then.
    app.world().insert_resource(quarnel_assets::WorldAssets(data.shared()));
    app.add_plugin(AreaPoiPlugin{});
    app.update();
    ASSERT_TRUE(app.world().res<AreaPoiRes>());
    EXPECT_EQ(app.world().res<AreaPoiRes>()->catalog.get(1)->name, "Well");
}

}  // namespace
}  // namespace game_area_poi_area_poi_test_file
