// The world map's feed: the player's place in the catalogue, the landmark rules per page, and the
// per-frame system over a real script host: explored words and landmarks pushed only on change,
// the page synced to the player's zone once per interface, the positions of the player, his
// corpse and his raid on the shown page.
#include "quarnel_app/interface/ui_world_map/feed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/world_state.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_world_map {
namespace feed_test {
namespace {

using quarnel_formats::area_poi::AreaPoi;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;
using quarnel_ui::script::worldmap::CatalogPlace;

constexpr uint32_t kEast = 0, kGulch = 489, kNowhere = 77;
constexpr uint32_t kHollow = 1, kPond = 2, kMarsh = 3, kLoneArea = 9;
constexpr uint16_t kFirstExploredField = 1111;

// Continent 1 on map 0 (world-view placed) with the zones Hollow (game x and y from -100 to 100)
// and Marsh; the gulch's page of its own as row 30.
WorldMapUiData catalogue() {
    ContinentEntry east;
    east.map_id = kEast;
    east.bounds = {1000, -1000, 1000, -1000};
    east.zones = {{.bounds = {100, -100, 100, -100}, .area_id = kHollow}, {.bounds = {900, 800, 900, 800}, .area_id = kMarsh}};
    east.has_placement = true;
    east.scale = 1.0f;
    WorldMapUiData data;
    data.continents = {east};
    DirectAreaEntry gulch;
    gulch.row_id = 30;
    gulch.map_id = kGulch;
    gulch.bounds = {50, -50, 50, -50};
    data.direct_areas = {gulch};
    return data;
}

AreaTableCatalog areas() {
    const auto row = [](uint32_t parent, uint32_t bit, int32_t level) {
        return AreaTableRow{.name = "", .map_id = kEast, .parent_id = parent, .explore_bit = bit, .area_level = level};
    };
    return AreaTableCatalog::from_rows({{kHollow, row(0, 5, 1)},
                                        {kPond, row(kHollow, 37, 1)},
                                        {kMarsh, row(0, 6, 1)},
                                        {kLoneArea, row(0, 8, -1)}});
}

TEST(WorldMapPlayerPlace, ContinentZoneAndDirectArea) {
    const WorldMapUiData data = catalogue();
    const AreaTableCatalog table = areas();
    struct Case {
        const char* what;
        uint32_t map;
        std::optional<uint32_t> area;
        uint32_t continent, zone;
        std::optional<uint32_t> top, direct;
    };
    const Case cases[] = {
        {"a zone", kEast, kMarsh, 1, 2, kMarsh, {}},
        {"a sub-zone: its top-level zone", kEast, kPond, 1, 1, kHollow, {}},
        {"a zone the continent does not list", kEast, kLoneArea, 1, 0, kLoneArea, {}},
        {"no area yet", kEast, {}, 1, 0, {}, {}},
        {"a map of its own", kGulch, kMarsh, 0, 0, kMarsh, 30},
        {"a map the catalogue lacks", kNowhere, kMarsh, 0, 0, kMarsh, {}},
    };
    for (const Case& c : cases) {
        const PlayerPlace got = player_place(data, c.map, c.area, table);
        EXPECT_EQ(got.continent, c.continent) << c.what;
        EXPECT_EQ(got.zone, c.zone) << c.what;
        EXPECT_EQ(got.top_zone, c.top) << c.what;
        EXPECT_EQ(got.direct, c.direct) << c.what;
    }
}

AreaPoi poi(std::string name, uint32_t flags, float x, float y, uint32_t area = 0, uint32_t state = 0) {
    AreaPoi p;
    p.name = std::move(name);
    p.description = "about " + p.name;
    p.icon = 6;
    p.x = x, p.y = y;
    p.continent_id = kEast;
    p.flags = flags;
    p.area_id = area;
    p.world_state_id = state;
    return p;
}

std::vector<std::string> landmark_lines(const std::vector<WorldMapLandmarkView>& list) {
    std::vector<std::string> out;
    for (const auto& l : list) out.push_back(l.name + " " + std::to_string(l.texture_index) + " " +
                                             std::to_string(l.x).substr(0, 5) + "," + std::to_string(l.y).substr(0, 5));
    return out;
}

TEST(WorldMapLandmarks, RulesPerPage) {
    const WorldMapUiData data = catalogue();
    const AreaTableCatalog table = areas();
    quarnel_formats::area_poi::AreaPoiCatalog pois;
    pois.add(1, poi("Mill", 0x4, 0, 50));                          // a zone-page dot
    pois.add(2, poi("Town", 0x4 | 0x8 | 0x80, 50, 0));             // a town: its own icon
    pois.add(3, poi("Pond Camp", 0x4, -50, 0, kPond));             // in the pond area: bit 37
    pois.add(4, poi("Banner", 0x4, 0, -50, 0, 40));                // world state 40
    pois.add(5, poi("Far", 0x4 | 0x8, 500, 500));                  // off the zone's page
    pois.add(6, poi("Capital", 0x8 | 0x10, 0, 0));                 // the world page too
    pois.add(7, poi("Lonely", 0x4, 10, 10, kLoneArea));            // an area without exploration level
    pois.add(8, poi("Continent only", 0x10, 0, 0));                // world flag without continent flag
    world_state::WorldStates states;
    states.values = {{40, 0}};
    std::vector<uint32_t> unexplored(64, 0), explored(64, 0);
    explored[1] = 1u << 5;  // bit 37
    AreaPoi gossip = poi("Gossip", 0, -100, 0);
    gossip.icon = 7;

    struct Case {
        const char* what;
        WorldMapSelection selection;
        const std::vector<uint32_t>* words;
        uint32_t banner_state;
        const AreaPoi* gossip;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"zone page, nothing explored", {.continent = 1, .zone = 1}, &unexplored, 0, nullptr,
         {"Mill 15 0.250,0.500", "Town 6 0.500,0.250", "Lonely 15 0.450,0.450"}},
        {"zone page, the pond explored, the banner raised, the gossip point on the page's edge",
         {.continent = 1, .zone = 1}, &explored, 1, &gossip,
         {"Mill 15 0.250,0.500", "Town 6 0.500,0.250", "Pond Camp 15 0.500,0.750", "Banner 15 0.750,0.500",
          "Lonely 15 0.450,0.450", "Gossip 7 0.500,1.000"}},
        {"zone page without explored words", {.continent = 1, .zone = 1}, nullptr, 0, nullptr,
         {"Mill 15 0.250,0.500", "Town 6 0.500,0.250", "Lonely 15 0.450,0.450"}},
        {"continent page", {.continent = 1}, &unexplored, 0, nullptr,
         {"Town 6 0.500,0.475", "Far 6 0.250,0.250", "Capital 6 0.500,0.500"}},
        {"world page", {.continent = 0}, &unexplored, 0, nullptr, {"Capital 6 0.500,0.500"}},
    };
    for (const Case& c : cases) {
        states.values[40] = c.banner_state;
        const LandmarkSources sources{.data = &data,
                                      .selection = c.selection,
                                      .map_id = kEast,
                                      .explored = c.words,
                                      .area_table = &table,
                                      .pois = &pois,
                                      .world_states = &states,
                                      .gossip = c.gossip};
        EXPECT_EQ(landmark_lines(build_landmarks(sources)), c.expected) << c.what;
    }
    // Without the AreaPOI table, only the gossip point.
    const LandmarkSources bare{.data = &data, .selection = {.continent = 1, .zone = 1}, .map_id = kEast,
                               .area_table = &table, .gossip = &gossip};
    EXPECT_EQ(landmark_lines(build_landmarks(bare)), (std::vector<std::string>{"Gossip 7 0.500,1.000"}));
}

// ---- the system over a real script host ---------------------------------------------------------

struct FeedWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};

    FeedWorld() {
        w.insert_resource(catalogue());
        w.insert_resource(quarnel_world::terrain::CurrentMap{kEast});
        w.insert_resource(quarnel_world::terrain::CurrentArea{kPond});
        w.insert_resource(area::AreaTableRes{areas()});
        area_poi::AreaPoiRes pois;
        pois.catalog.add(3, poi("Pond Camp", 0x4, -50, 0, kPond));
        w.insert_resource(std::move(pois));
        w.init_resource<player::Player>();
        reload();
    }
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        // What the catalogue's seeding hands every interface: the continent with its two zones.
        quarnel_ui::script::worldmap::WorldMapContinentView east{.name = "East", .file = "East"};
        east.zones = {{.name = "Hollow", .file = "Hollow"}, {.name = "Marsh", .file = "Marsh"}};
        ui().set_world_map_catalog({east});
        updates();
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    std::string lua(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    void frame() { systems.run<&feed_world_map>("feed_world_map"); }
    size_t updates() {
        auto& queued = ui().model_mut()->queued_events;
        const size_t n = size_t(std::ranges::count_if(queued, [](const auto& e) { return e.first == "WORLD_MAP_UPDATE"; }));
        queued.clear();
        return n;
    }
    // The player stands at game (x, y): engine (-y, 0, -x).
    void stand_at(float x, float y) { w.res_mut<player::Player>()->position = {-y, 0.0f, -x}; }
    engine::Entity own_fields(uint32_t second_word) {
        return w.spawn(net::ObjectStore{quarnel_protocol::messages::update_object::fields::ObjectFields::from_pairs(
                           {{kFirstExploredField, 1u}, {uint16_t(kFirstExploredField + 1), second_word}})},
                       net::SelfPlayer{});
    }
};

TEST(FeedWorldMap, ExploredWordsAndLandmarksArePushedOnlyWhenTheyChange) {
    FeedWorld f;
    f.frame();
    // No player object yet: no explored words, and the pond's camp stays hidden.
    EXPECT_EQ(f.lua("return GetNumMapLandmarks()"), "0");
    const engine::Entity me = f.own_fields(0);
    f.updates();
    f.frame();
    EXPECT_EQ(f.updates(), 1u) << "the explored words arrive: one update (the unchanged landmarks add none)";
    EXPECT_EQ(f.lua("return GetNumMapLandmarks()"), "0");
    for (int i = 0; i < 3; ++i) f.frame();
    EXPECT_EQ(f.updates(), 0u) << "nothing changed";

    // The pond's bit (37: bit 5 of the second word) is explored: the camp shows.
    f.w.get_mut<net::ObjectStore>(me)->fields = quarnel_protocol::messages::update_object::fields::ObjectFields::from_pairs(
        {{kFirstExploredField, 1u}, {uint16_t(kFirstExploredField + 1), 1u << 5}});
    f.frame();
    EXPECT_EQ(f.updates(), 2u) << "the words and the landmarks";
    EXPECT_EQ(f.lua("return GetNumMapLandmarks()"), "1");
    EXPECT_EQ(f.lua("local name, _, icon, x, y = GetMapLandmarkInfo(1) return string.format('%s %d %.3f %.3f', name, icon, x, y)"),
              "Pond Camp 15 0.500 0.750");

    // A new row in the table is not one of the list's inputs: it shows only once an input changes
    // (here the world states' change counter).
    f.w.res_mut<area_poi::AreaPoiRes>()->catalog.add(4, poi("Mill", 0x4, 0, 50));
    for (int i = 0; i < 3; ++i) f.frame();
    EXPECT_EQ(f.lua("return GetNumMapLandmarks()"), "1") << "the list was rebuilt with nothing of its inputs changed";
    world_state::WorldStates states;
    states.revision = 1;
    f.w.insert_resource(std::move(states));
    f.frame();
    EXPECT_EQ(f.lua("return GetNumMapLandmarks()"), "2");
}

TEST(FeedWorldMap, SyncsThePageToThePlayersZoneOncePerInterface) {
    FeedWorld f;
    f.stand_at(-50, 50);
    f.frame();
    EXPECT_EQ(f.ui().world_map_selection(), (WorldMapSelection{.continent = 1, .zone = 1}));
    EXPECT_EQ(f.lua("local x, y = GetPlayerMapPosition('player') return string.format('%.3f %.3f', x, y)"),
              "0.250 0.750");
    // The player's own choice stands.
    f.ui().model_mut()->world_map->selection = {.continent = 1, .zone = 2};
    f.frame();
    EXPECT_EQ(f.ui().world_map_selection(), (WorldMapSelection{.continent = 1, .zone = 2}));
    EXPECT_EQ(f.lua("local x, y = GetPlayerMapPosition('player') return string.format('%.3f %.3f', x, y)"),
              "0.000 0.000")
        << "off the shown zone's page";
    // A reloaded interface is synced again, and gets a projector of its own.
    f.reload();
    f.frame();
    EXPECT_EQ(f.ui().world_map_selection(), (WorldMapSelection{.continent = 1, .zone = 1}));
    EXPECT_EQ(f.ui().model_mut()->world_map->player_zone, (CatalogPlace{1, 1}));
    ASSERT_TRUE(f.ui().model_mut()->world_loc_projector);
    const auto& projector = f.ui().model_mut()->world_loc_projector->projector;
    ASSERT_TRUE(projector);
    const auto at = projector({.continent = 1, .zone = 1}, kEast, 0, 0);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, (MapPoint{0.5f, 0.5f}));
}

TEST(FeedWorldMap, CorpseAndRaidPositions) {
    FeedWorld f;
    f.ui().model_mut()->world_map->selection = {.continent = 1, .zone = 1};
    f.stand_at(500, 500);  // off the zone's page
    death::DeathNet death;
    death.corpse_found = true;
    death.corpse_map = kEast;
    death.corpse_position = {0.0f, 50.0f, 0.0f};
    f.w.insert_resource(death);
    ui_party::GroupState group;
    group.in_group = true;
    group.group_type = 1;
    group.roster = {{.name = "Near", .guid = 0x21, .online = 1, .flags = 1}, {.name = "Gone", .guid = 0x22, .online = 1, .flags = 0}};
    group.member_stats[0x21].position = {uint16_t(int16_t(-50)), uint16_t(int16_t(0))};
    f.w.insert_resource(std::move(group));
    f.w.insert_resource(net::GuidIndex{});
    f.frame();
    const auto& state = *f.ui().model_mut()->world_map;
    EXPECT_EQ(state.corpse_position, (MapPoint{0.25f, 0.5f}));
    EXPECT_EQ(state.player_position, (MapPoint{0.0f, 0.0f}));
    // The raid list starts with the player's own position, then the roster in order; a member
    // without a position is an empty slot.
    ASSERT_EQ(state.raid_positions.size(), 3u);
    EXPECT_EQ(state.raid_positions[0], (MapPoint{0.0f, 0.0f}));
    EXPECT_EQ(state.raid_positions[1], (MapPoint{0.5f, 0.75f}));
    EXPECT_EQ(state.raid_positions[2], std::nullopt);
    // The party: the player's sub-group only.
    EXPECT_EQ(state.party_positions, (std::vector<std::optional<MapPoint>>{std::nullopt}));

    // A page of another map: the player's own place is absent and still heads the raid list.
    f.ui().model_mut()->world_map->selection = {.direct = 30};
    f.frame();
    EXPECT_EQ(f.ui().model_mut()->world_map->player_position, std::nullopt);
    EXPECT_EQ(f.ui().model_mut()->world_map->raid_positions,
              (std::vector<std::optional<MapPoint>>{std::nullopt, std::nullopt, std::nullopt}));

    // A corpse on a negative map id is never placed.
    f.w.res_mut<death::DeathNet>()->corpse_map = uint32_t(-3);
    f.frame();
    EXPECT_EQ(f.ui().model_mut()->world_map->corpse_position, std::nullopt);
}

}  // namespace
}  // namespace feed_test
}  // namespace quarnel_app::ui_world_map
