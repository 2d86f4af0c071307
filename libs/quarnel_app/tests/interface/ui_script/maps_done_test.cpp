// The map and battleground functions end to end: the stock interface of the generated fixture
// installation and the user addon FixtureMaps from the AddOns folder, loaded as the interface loads
// them, in the interface host the game side feeds. The test stores what the game side would (the
// world map's catalogue, landmarks and the player's place, the minimap's zoom and ping, the zone
// texts and the instance, the battlemaster's offer, the queue, the scoreboard, the team-mates'
// markers and the world-state rows) and lets the host tick; the world-state rows reach the addon
// through UPDATE_WORLD_STATES, once per real change. ZONE_CHANGED_NEW_AREA then makes the addon
// write down every answer of those functions, one a line, and its lines are compared with
// ui_script/golden/maps_lines.txt. What the addon asked of the game side (the ping, the minimap
// zoom setting, the map selection) is read back on the game side's end.
//
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), read
// libs/quarnel_app/tests/ui_script/golden/maps_lines.txt and commit it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/probes.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/battlefield_positions/state.hpp"
#include "quarnel_ui/script/battlefield_queue/state.hpp"
#include "quarnel_ui/script/battlefield_score/state.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_ui/script/worldstate/state.hpp"
#include "quarnel_ui/script/zone_text/state.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/maps_addon.hpp"

namespace quarnel_app::ui_script::maps_done_test {
namespace {

namespace golden = quarnel_app::testing::golden;
namespace ui_scene = quarnel_app::testing::ui_scene;
namespace inst = quarnel_fixtures::installation;
namespace wm = quarnel_ui::script::worldmap;
namespace bq = quarnel_ui::script::battlefield_queue;
namespace bs = quarnel_ui::script::battlefield_score;
namespace bp = quarnel_ui::script::battlefield_positions;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::worldstate::WorldStateUiView;

// A continent over most of the world. Its zone grid gives columns 0-71 to zone 1 and the rest to
// zone 2, whose own map is the continent's east half: the west edge of zone 2's map shows a strip of
// zone 1. Zone 1 takes the west half's width and 12000 of the 32000 yards of height, 2000 yards
// below the top: its highlight uses three quarters of a 128 side.
wm::WorldMapContinentView green_isles() {
    wm::WorldMapContinentView c;
    c.name = "Green Isles";
    c.file = "GreenIsles";
    c.bounds = {.left = 16000, .right = -16000, .top = 16000, .bottom = -16000};
    c.world_rect = {100, 200, 400, 500};
    c.zone_grid.assign(wm::kZoneGridCells, 0);
    for (size_t row = 0; row < wm::kZoneGridSide; ++row)
        for (size_t column = 0; column < wm::kZoneGridSide; ++column)
            c.zone_grid[row * wm::kZoneGridSide + column] = column < 72 ? 1 : 2;
    c.zones = {{.name = "Green Hollow", .file = "GreenHollow", .bounds = {.left = 16000, .right = 0, .top = 14000, .bottom = 2000}, .area_id = 12},
               {.name = "Dusk Fen", .file = "DuskFen", .bounds = {.left = 0, .right = -16000, .top = 16000, .bottom = -16000}, .area_id = 13}};
    return c;
}

// A second continent without a zone grid and with one zone.
wm::WorldMapContinentView red_reach() {
    wm::WorldMapContinentView c;
    c.name = "Red Reach";
    c.file = "RedReach";
    c.bounds = {.left = 8000, .right = -8000, .top = 8000, .bottom = -8000};
    c.zones = {{.name = "Ash Vale", .file = "AshVale", .bounds = {.left = 8000, .right = 0, .top = 8000, .bottom = 0}, .area_id = 40}};
    return c;
}

std::vector<WorldStateUiView> world_states(int32_t ours, int32_t theirs) {
    return {{.text = fmt::format("Bases: {}/5", ours), .icon = "Interface\\WorldStateFrame\\Banner", .tooltip = "Bases held",
             .state = 1},
            {.text = fmt::format("Their bases: {}/5", theirs), .state = 2, .extended_states = {10, -3, 7}}};
}

// The scoreboard as the server's PvP log would fill it: Cy's two killing blows put her first.
bs::BattlefieldScores scores() {
    bs::BattlefieldScores s;
    s.rows = {{.name = "Ann", .race = "Orc", .class_name = "Warrior", .killing_blows = 1, .honorable_kills = 4, .deaths = 2,
               .bonus_honor = 30, .faction = 0, .rank = 3},
              {.name = "Cy", .race = "Troll", .killing_blows = 2, .honorable_kills = 1, .faction = 0}};
    s.columns = {{.text = "Bases", .icon = "", .tooltip = "Bases taken"}};
    return s;
}

std::array<bq::BattlefieldQueueSlot, 3> queue() {
    std::array<bq::BattlefieldQueueSlot, 3> slots{};
    slots[0] = {.map_name = "Stone Gulch", .map_id = 489, .status = 1, .instance_id = 7, .min_level = 20, .max_level = 29,
                .estimated_wait = 90000, .time_waited_ms = 12000};
    slots[1] = {.map_name = std::nullopt, .map_id = 529, .status = 2, .instance_id = 3, .min_level = 30, .max_level = 39,
                .port_expiration_ms = 60000};
    return slots;
}

// Everything the game side stores before the report: each family as its feed stores it.
void feed(UiScript& host) {
    host.set_world_map_catalog({green_isles(), red_reach()});
    host.set_world_map_landmarks({{.name = "Old Mill", .description = "", .texture_index = 6, .x = 0.25f, .y = 0.75f},
                                  {.name = "Stone Gulch", .description = "Held by the watch", .texture_index = 15, .x = 0.5f, .y = 0.125f}});
    host.set_world_map_feed(wm::CatalogPlace{1, 1}, wm::MapPoint{0.375f, 0.625f}, 1.5f, std::nullopt, {std::nullopt}, {});
    host.set_minimap_zoom(2, 1);
    host.set_minimap_inside(false);
    host.set_minimap_ping(0.5f, -0.25f);
    host.set_zone_texts({.zone = "Green Hollow", .real_zone = "Green Hollow", .subzone = "Old Mill", .minimap_zone = "Old Mill",
                         .pvp_type = "contested", .faction = std::nullopt, .free_for_all = false});
    host.set_instance_type(3);
    host.set_battlefield_list({.instances = {7, 9, 11}, .map = std::nullopt, .can_join_as_group = true});
    host.set_battlefield_queue(queue(), 0);
    host.set_battlefield_scores(scores());
    host.set_battlefield_positions({{.name = "Bo", .x = 0.5f, .y = 0.5f}, {.name = std::nullopt, .x = 0, .y = 0}}, std::nullopt, 1);
    host.set_world_state_ui(world_states(2, 3));
}

TEST(MapsDone, TheAddonWritesDownWhatTheMapZoneBattlegroundAndWorldStateFunctionsAnswer) {
    const bool update = golden::update_requested();
    quarnel_app_test::TempDir root;
    ASSERT_TRUE(inst::write_installation(root.path() / "Data")) << "the fixture installation could not be written";
    ASSERT_TRUE(inst::write_maps_addon(root.path() / "AddOns"));
    auto opened = quarnel_formats::open_chain(root.path() / "Data");
    ASSERT_TRUE(opened.has_value()) << fmt::format("{}", opened.error());
    const ui_scene::InterfaceFiles source{std::make_shared<const quarnel_formats::chain::Chain>(std::move(*opened)),
                                          root.path() / "AddOns"};
    auto created = UiScript::create();
    ASSERT_TRUE(created.has_value()) << created.error().message;
    UiScript& host = *created;
    ui_script::reference_ui::install_addon_asset_resolvers(host, {source.chain, source.addons_root});
    // The minimap zoom settings, as the game's setting table registers them.
    const std::pair<std::string, std::string> zoom_settings[] = {{"minimapZoom", "0"}, {"minimapInsideZoom", "0"}};
    host.register_cvars(zoom_settings);

    const ui_scene::TocReport loaded = ui_scene::load_with_addon(host, source, inst::kMapsAddon);
    EXPECT_EQ(loaded.errors, std::vector<std::string>{});
    EXPECT_EQ(loaded.missing, std::vector<std::string>{});
    ASSERT_EQ(ui_scene::eval_texts(host, "return FixtureMaps_Lines and 'loaded' or 'not loaded'"), std::vector<std::string>{"loaded"});
    const auto lines = [&] { return ui_scene::eval_texts(host, "return FixtureMaps_Lines()").at(0); };
    host.tick(0.05f);
    const std::string before = lines();

    // The stores queue their events for the next tick; the same world states stored again change
    // nothing and are not heard again.
    feed(host);
    EXPECT_EQ(lines(), before) << "a store ran the addon before the host's tick";
    host.tick(0.05f);
    const std::string after_feed = lines();
    EXPECT_NE(after_feed, before) << "the stores' events were never heard";
    host.set_world_state_ui(world_states(2, 3));
    host.tick(0.05f);
    EXPECT_EQ(lines(), after_feed) << "world states stored unchanged were heard again";

    host.fire_event("ZONE_CHANGED_NEW_AREA", {});
    // The selection changes the report made are heard on the next tick.
    host.tick(0.05f);
    // A change of a world state reaches the addon on its own.
    host.set_world_state_ui(world_states(3, 3));
    host.tick(0.05f);
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
    golden::match_golden_text(lines() + "\n", "maps_lines.txt", update, ui_scene::golden_dir("ui_script"));

    // What the addon left for the game side: the last map it showed, the ping and the outdoor
    // minimap zoom setting it wrote.
    EXPECT_EQ(host.world_map_selection(), (wm::WorldMapSelection{.continent = 2, .zone = 1}));
    EXPECT_EQ(host.take_minimap_ping_request(), (std::optional<std::pair<float, float>>{{0.125f, -0.25f}}));
    EXPECT_EQ(host.cvar("minimapZoom"), std::optional<std::string>("5"));
    EXPECT_EQ(host.take_cvar_changes(), (std::vector<std::pair<std::string, std::string>>{{"minimapZoom", "4"}, {"minimapZoom", "5"}}));
}

}  // namespace
}  // namespace quarnel_app::ui_script::maps_done_test
