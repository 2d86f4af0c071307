// The world map end to end: the headless client with the whole game group over the generated
// fixture installation (its world-map tables and the continent's zone bitmap) and a per-user folder
// whose AddOns folder holds FixtureWorldMap.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, in
// Green Hollow on the test map. The map opens on her zone by itself, and GetPlayerMapPosition
// ("player") answers her place projected onto Green Hollow's page; on the world page it answers her
// place by the continent's placement, and on a page of another map nothing. The continent's page
// names Green Hollow under the points its zone bitmap gives to the hollow or its pond shore.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/interface/ui_world_map/catalog.hpp"
#include "tests/fixtures/installation/world_map_addon.hpp"
#include "tests/fixtures/installation/world_map_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_world_map::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace scene = quarnel_app::testing::addon_scene;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;

constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

// The world server after the login: Ann, then the answer to her name query for as long as the
// client holds on.
bool serve(WorldPeer& s, scene::WorldLink& link) {
    if (!scene::enter_as_own_character(s, link, {kAnnX, kAnnY, kAnnZ}, {{34, 20}})) return false;
    const scene::QueryAnswers answers{.self = fx::NameAnswer{.guid = kMe, .name = "Ann"}, .creature = {}, .item = {}};
    scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) { answers.answer(s, op, body); });
    return true;
}

// "<continent> <zone> <file> <x> <y>" as the addon answers it.
struct Shown {
    int continent = -1, zone = -1;
    std::string file;
    float x = -1, y = -1;
};
std::optional<Shown> parse(const std::string& line) {
    Shown s;
    char file[64] = {};
    if (std::sscanf(line.c_str(), "%d %d %63s %f %f", &s.continent, &s.zone, file, &s.x, &s.y) != 5) return std::nullopt;
    s.file = file;
    return s;
}

TEST(WorldMapDone, GetPlayerMapPositionGivesTheProjectedPlaceOnTheShownPage) {
    scene::AddonClient c({.tag = "world-map-done",
                          .write_home = [](const fs::path& home) { return inst::write_world_map_addon(home / "AddOns"); },
                          .world_side = serve});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kWorldMapAddon})) FAIL() << *failed;
    EXPECT_EQ(c.eval("return FixtureWorldMap_Zones()"), "Testland,Green Hollow");
    const auto shown = [&] { return parse(c.eval("return FixtureWorldMap_Shown()")); };
    // Ann's place in the served game's axes, from where she stands.
    const auto ann = [&]() -> std::pair<float, float> {
        const glm::vec3 at = c.w().res<player::Player>()->position;
        return {-at.z, -at.x};
    };

    // The map opens on her zone by itself.
    ASSERT_TRUE(c.frames_until([&] { return shown() && shown()->zone == 1; }, 20s))
        << "the map never opened on her zone: " << c.eval("return FixtureWorldMap_Shown()");
    c.frames(2);
    auto on_zone = shown();
    ASSERT_TRUE(on_zone);
    EXPECT_EQ(on_zone->continent, 1);
    EXPECT_EQ(on_zone->file, inst::kHollowMapFile);
    auto [x, y] = ann();
    EXPECT_NEAR(x, kAnnX, 3.0f);
    EXPECT_NEAR(y, kAnnY, 3.0f);
    // Green Hollow's page: u = (200 - y) / 1600, v = (534 - x) / 1600; here about (0.3125, 0.5).
    EXPECT_NEAR(on_zone->x, (inst::kHollowLeft - y) / (inst::kHollowLeft - inst::kHollowRight), 2e-4);
    EXPECT_NEAR(on_zone->y, (inst::kHollowTop - x) / (inst::kHollowTop - inst::kHollowBottom), 2e-4);

    // The world page places the continent by its placement (scale 0.5, no offset).
    EXPECT_EQ(c.run("SetMapZoom(0)"), "");
    c.frames(2);
    const auto on_world = shown();
    ASSERT_TRUE(on_world);
    EXPECT_EQ(on_world->continent, 0);
    std::tie(x, y) = ann();
    EXPECT_NEAR(on_world->x, 0.5f - 0.5f * y / 33400.0f, 2e-4);
    EXPECT_NEAR(on_world->y, 0.5f - 0.5f * x / 22266.667f, 2e-4);

    // The continent's page names the zone under a point from the continent's zone bitmap: the pond
    // shore's cells (a sub-zone) name Green Hollow, cells outside it none.
    EXPECT_EQ(c.run("SetMapZoom(1)"), "");
    EXPECT_EQ(c.eval("return (UpdateMapHighlight(0.50, 0.49))"), "Green Hollow");
    EXPECT_EQ(c.eval("return (UpdateMapHighlight(0.516, 0.52))"), "Green Hollow");
    EXPECT_EQ(c.eval("local name = UpdateMapHighlight(0.2, 0.2) return name == 'Green Hollow' and 'hollow' or 'elsewhere'"),
              "elsewhere");

    // The gulch's page belongs to another map: no place there.
    const auto* catalogue = c.w().res<WorldMapUiData>();
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->direct_areas.size(), 1u);
    EXPECT_EQ(catalogue->direct_areas[0].row_id, inst::kGulchMapRow);
    c.vm()->sync_world_map_to_player_zone(0, 0, inst::kGulchMapRow);
    c.frames(2);
    EXPECT_EQ(c.eval("local x, y = GetPlayerMapPosition('player') return string.format('%.4f %.4f', x, y)"),
              "0.0000 0.0000");

    // Back on her zone.
    EXPECT_EQ(c.run("SetMapToCurrentZone()"), "");
    c.frames(2);
    on_zone = shown();
    ASSERT_TRUE(on_zone);
    EXPECT_EQ(on_zone->zone, 1);
    EXPECT_NEAR(on_zone->x, 0.3125f, 2e-3);
    EXPECT_NEAR(on_zone->y, 0.5f, 2e-3);
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_world_map::done_test
