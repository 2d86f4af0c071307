// The world map functions through a full host: the catalogue readers, the selection with its
// clamps and its update events, the map info of zones and direct areas, the change-only feeds of
// explored words and landmarks, the landmark and overlay readers, the unit positions, the
// world-location projector and the map point under a screen point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_ui/tests/worldmap/map_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using worldmap::CatalogPlace;
using worldmap::MapPoint;
using worldmap::WorldMapLandmarkView;
using worldmap::WorldMapSelection;
using worldmap::WorldMapZoneView;

// The empty third member of a selection: no direct area is shown. It is a typed constant so that
// the selections in the tables below read as three plain values, such as {2, 5, kNoKey} for the
// fifth zone of the second continent.
constexpr std::optional<uint32_t> kNoKey = std::nullopt;

TEST(WorldMapApi, AnEmptyCatalogueAnswersNothingAndTheWorldView) {
    // A bare SheetHost is used here, not MapHost, so no catalogue has been set. Functions that
    // return a list answer no value at all, while those with a fixed shape answer nil or zeros,
    // and none of them raises an error.
    SheetHost t;
    const Call cases[] = {
        {"GetMapContinents()", ""},
        {"GetMapZones(1)", ""},
        {"GetMapInfo()", "nil,0,0"},
        {"GetCurrentMapContinent()", "0"},
        {"GetCurrentMapZone()", "0"},
        {"GetNumMapLandmarks()", "0"},
        {"GetMapLandmarkInfo(1)", "nil"},
        {"GetNumMapOverlays()", "0"},
        {"GetMapOverlayInfo(1)", "nil"},
        {"GetCorpseMapPosition()", "0,0"},
        {"GetPlayerMapPosition('player')", "0,0"},
        {"GetWorldLocMapPosition(0, 10, 20)", "0,0"},
        {"UpdateMapHighlight(0.5, 0.5)", "nil,nil,0,0,0,0,0,0"},
    };
    for (const Call& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // With no continents both arguments clamp to 0, so the selection ends where it began.
    EXPECT_EQ(t.eval("SetMapZoom(3, 2)"), "");
    EXPECT_EQ(t.host.world_map_selection(), (WorldMapSelection{0, 0, kNoKey}));
    // The count covers the whole queue, not just map updates, so an event left there by one of the
    // reads above would fail it too.
    EXPECT_EQ(t.host.model_mut()->queued_events.size(), 1u) << "the world view is still a new selection";
}

// The continent is clamped first, and the zone is then clamped to the zones of that continent.
// SetMapZoom(9, 1) becomes continent 2, zone 1, and SetMapZoom(2, 99) becomes zone 5, the last of
// Kalimdor's five. The world view has no zones, so (0, 4) loses its zone. Numeric strings are
// converted and fractions cut off, so '3.7' selects zone 3.
TEST(WorldMapApi, SetMapZoomClampsToTheCatalogueAndAlwaysQueuesAnUpdate) {
    struct Case {
        const char* call;
        WorldMapSelection want;
    };
    const Case cases[] = {
        {"SetMapZoom(2, 99)", {2, 5, kNoKey}},  {"SetMapZoom(-3)", {0, 0, kNoKey}},
        {"SetMapZoom(2)", {2, 0, kNoKey}},      {"SetMapZoom(2, nil)", {2, 0, kNoKey}},
        {"SetMapZoom(9, 1)", {2, 1, kNoKey}},   {"SetMapZoom(0, 4)", {0, 0, kNoKey}},
        {"SetMapZoom(1, -1)", {1, 0, kNoKey}},  {"SetMapZoom('2', '3.7')", {2, 3, kNoKey}},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps one selection from passing as the result of the next, and
        // lets the update count start afresh.
        MapHost t;
        EXPECT_EQ(t.eval(c.call), "") << c.call;
        EXPECT_EQ(t.selection(), c.want) << c.call;
        EXPECT_EQ(t.take_updates(), 1u) << c.call;
    }

    MapHost t;
    // Both zooms run in one script, so the two events have to wait in the queue side by side; they
    // are not merged into one.
    t.eval("SetMapZoom(2, 5) SetMapZoom(2, 5)");
    EXPECT_EQ(t.take_updates(), 2u) << "selecting what is shown queues the event again";
    EXPECT_EQ(t.eval("SetMapZoom()"), "error: runtime error: bad argument #1 (number expected, got nil)");
    // The first argument is valid here and would select continent 1. Both arguments are checked
    // before anything is stored, so the failed call leaves {2, 5} in place and queues no event, as
    // the two checks below confirm.
    EXPECT_EQ(t.eval("SetMapZoom(1, {})"), "error: runtime error: bad argument #2 (number expected, got table)");
    EXPECT_EQ(t.take_updates(), 0u);
    EXPECT_EQ(t.selection(), (WorldMapSelection{2, 5, kNoKey}));
}

// The selection is stored as plain numbers and checked against the catalogue again when a reader
// runs. A catalogue may therefore shrink under a selection without the numbers being changed.
TEST(WorldMapApi, ReadersFollowTheSelectionAndSurviveAStaleOne) {
    MapHost t;
    // These run in the world view. GetMapZones goes by its own argument and not by the selection,
    // and an index outside 1 to 2 gives an empty list, where a missing index is an error.
    const Call world[] = {
        {"GetMapContinents()", "Eastern Kingdoms,Kalimdor"},
        {"GetMapZones(2)", "Durotar,Mulgore,The Barrens,Ashenvale,Tanaris"},
        {"GetMapZones('1')", "Elwynn Forest,Westfall"},
        {"GetMapZones(0)", ""},
        {"GetMapZones(3)", ""},
        {"GetMapInfo()", "nil,0,0"},
    };
    for (const Call& c : world) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_EQ(t.answer("GetMapZones()"), "error: runtime error: bad argument #1 (number expected, got nil)");

    struct Shown {
        const char* zoom;
        // GetMapInfo answers the file name of the shown map, which differs from its display name:
        // "Azeroth" for the continent listed as Eastern Kingdoms.
        const char* info;
        const char* continent;
        const char* zone;
    };
    const Shown shown[] = {
        {"SetMapZoom(1)", "Azeroth,0,0", "1", "0"},
        {"SetMapZoom(1, 1)", "Elwynn,0,0", "1", "1"},
        {"SetMapZoom(2, 4)", "Ashenvale,0,0", "2", "4"},
    };
    // The cases share one host and run in order. The last one leaves {2, 4} selected, and the
    // catalogue changes below depend on that.
    for (const Shown& s : shown) {
        t.eval(s.zoom);
        EXPECT_EQ(t.answer("GetMapInfo()"), s.info) << s.zoom;
        EXPECT_EQ(t.answer("GetCurrentMapContinent()"), s.continent) << s.zoom;
        EXPECT_EQ(t.answer("GetCurrentMapZone()"), s.zone) << s.zoom;
    }

    // Kalimdor loses zones under the shown one: the continent's own map is shown.
    worldmap::WorldMapContinentView smaller = kalimdor();
    // Two zones are left, so the selected zone 4 now points past the end of the list.
    smaller.zones.resize(2);
    t.host.set_world_map_catalog({eastern(), smaller});
    EXPECT_EQ(t.answer("GetMapInfo()"), "Kalimdor,0,0");
    // Only the map info falls back to the continent; the zone reader still answers the stored
    // number. Code that compares the two must expect them to disagree after a catalogue change.
    EXPECT_EQ(t.answer("GetCurrentMapZone()"), "4") << "the selection is kept as it was";
    // Kalimdor goes altogether: nothing is shown until the selection changes.
    t.host.set_world_map_catalog({eastern()});
    EXPECT_EQ(t.answer("GetMapInfo()"), "nil,0,0");
    // The same holds for the continent: 2 is still answered although the catalogue now has one
    // continent.
    EXPECT_EQ(t.answer("GetCurrentMapContinent()"), "2");
    EXPECT_EQ(t.answer("UpdateMapHighlight(0.5, 0.5)"), "nil,nil,0,0,0,0,0,0");
    // This is the first take in the test, so it counts everything since the host was set up: 3 + 2
    // = 5. The readers and the failed call to GetMapZones() add nothing.
    EXPECT_EQ(t.take_updates(), 5u) << "three zooms and two catalogues";
}

WorldMapZoneView deadmines() {
    WorldMapZoneView area{.name = "The Deadmines", .file = "Deadmines"};
    // The third argument is the explored bit. The fixture's single word has bit 3 set, so Mast is
    // revealed. Bit 99 would be bit 3 of the fourth 32-bit word (99 = 3 * 32 + 3); a lookup that
    // ignored the missing words and wrapped around would reveal Hold by mistake.
    area.overlays = {overlay("Mast", "Mast", 3, {0, 0, 10, 10}), overlay("Hold", "Hold", 99, {0, 0, 10, 10})};
    return area;
}

// A direct area is selected by key and replaces the continent and zone, which are both stored as
// 0. Scripts see continent -1 in that state, which tells it apart from the world view with its 0.
TEST(WorldMapApi, ADirectAreaIsShownOutsideTheContinents) {
    MapHost t;
    WorldMapZoneView shadow{.name = "Shadow", .file = "Shadow"};
    // Key 40 appears twice on purpose: the list is searched from the front, and the first match,
    // Deadmines, is the one shown.
    t.host.set_world_map_direct_areas({{40, deadmines()}, {40, shadow}, {41, shadow}});
    EXPECT_EQ(t.take_updates(), 1u);
    // The place (1, 1) is valid in the catalogue, yet the key wins and the place is dropped.
    t.host.sync_world_map_to_player_zone(1, 1, 40);
    EXPECT_EQ(t.selection(), (WorldMapSelection{0, 0, 40}));
    EXPECT_EQ(t.take_updates(), 1u);
    // The overlay's texture path comes with the overlay itself, which is why it names Elwynn while
    // the area's file is Deadmines.
    const Call cases[] = {
        {"GetCurrentMapContinent()", "-1"},
        {"GetCurrentMapZone()", "0"},
        {"GetMapInfo()", "Deadmines,0,0"},  // the first pair of the key
        {"GetNumMapOverlays()", "1"},        // bit 99 is not explored
        {"GetMapOverlayInfo(1)", "Interface\\WorldMap\\Elwynn\\Mast,256,128,0,0,0,0"},
        {"GetMapOverlayInfo(2)", "nil"},
    };
    for (const Call& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // An unknown key is accepted as a selection. The readers then find no area and answer as if no
    // map were shown, without falling back to the world view's continents.
    t.host.sync_world_map_to_player_zone(0, 0, 42);
    EXPECT_EQ(t.answer("GetMapInfo()"), "nil,0,0") << "no pair has the key";
    EXPECT_EQ(t.answer("GetNumMapOverlays()"), "0");
    // Without a key the game side's choice is capped at the catalogue.
    t.host.sync_world_map_to_player_zone(7, 9, std::nullopt);
    // Continent 7 is capped at 2 and zone 9 at Kalimdor's five zones, the same rule SetMapZoom
    // follows.
    EXPECT_EQ(t.selection(), (WorldMapSelection{2, 5, kNoKey}));
    t.host.sync_world_map_to_player_zone(0, 9, std::nullopt);
    EXPECT_EQ(t.selection(), (WorldMapSelection{0, 0, kNoKey}));
    // One update for each of the three syncs since the last take, the one with the unknown key
    // included.
    EXPECT_EQ(t.take_updates(), 3u);
}

TEST(WorldMapApi, SetMapToCurrentZoneShowsThePlayersMap) {
    struct Case {
        const char* what;
        std::optional<CatalogPlace> zone;
        std::optional<uint32_t> direct;
        WorldMapSelection want;
    };
    // Clamping goes by the chosen continent: {1, 9} stops at 2 because Eastern Kingdoms has two
    // zones, while {9, 9} first becomes continent 2 and then stops at 5.
    const Case cases[] = {
        {"nothing known", std::nullopt, std::nullopt, {0, 0, kNoKey}},
        {"a zone", CatalogPlace{1, 2}, std::nullopt, {1, 2, kNoKey}},
        {"a zone past the catalogue", CatalogPlace{9, 9}, std::nullopt, {2, 5, kNoKey}},
        {"a zone past its continent", CatalogPlace{1, 9}, std::nullopt, {1, 2, kNoKey}},
        {"a direct area before the zone", CatalogPlace{1, 2}, 40u, {0, 0, 40u}},
    };
    for (const Case& c : cases) {
        MapHost t;
        // Starting from a zone that no case expects proves that SetMapToCurrentZone() itself set
        // the selection, even where the answer is the world view. The take below then removes this
        // zoom's own update from the count.
        t.eval("SetMapZoom(1, 1)");
        t.take_updates();
        // Only the player's zone matters here. The remaining arguments, in order, are the player's
        // position, the facing, the corpse's position, and the party and raid positions.
        t.host.set_world_map_feed(c.zone, std::nullopt, 0, std::nullopt, {}, {});
        t.host.set_world_map_player_direct_area(c.direct);
        EXPECT_EQ(t.take_updates(), 0u) << c.what << ": the feed queues nothing";
        EXPECT_EQ(t.eval("SetMapToCurrentZone()"), "") << c.what;
        EXPECT_EQ(t.selection(), c.want) << c.what;
        EXPECT_EQ(t.take_updates(), 1u) << c.what;
    }
}

TEST(WorldMapApi, ExploredWordsAndLandmarksQueueAnUpdateOnlyWhenChanged) {
    MapHost t;
    // The fixture already holds exactly this word, so the call changes nothing.
    t.host.set_world_map_explored({1u << 3});
    EXPECT_EQ(t.take_updates(), 0u) << "the same words";
    // The added word is zero and reveals no overlay. The lists are still compared as a whole,
    // length included, so it counts as a change.
    t.host.set_world_map_explored({1u << 3, 0});
    EXPECT_EQ(t.take_updates(), 1u) << "one more word";

    const WorldMapLandmarkView inn{.name = "Inn", .description = "Rest", .texture_index = 6, .x = 0.25f, .y = 0.5f};
    t.host.set_world_map_landmarks({inn});
    EXPECT_EQ(t.take_updates(), 1u);
    t.host.set_world_map_landmarks({inn});
    EXPECT_EQ(t.take_updates(), 0u) << "an equal list";
    WorldMapLandmarkView changed = inn;
    changed.description = "Rest well";
    t.host.set_world_map_landmarks({changed});
    EXPECT_EQ(t.take_updates(), 1u) << "a changed description";
    WorldMapLandmarkView lost = inn;
    lost.x = std::numeric_limits<float>::quiet_NaN();
    // The first pass differs from the stored list in any case. The second hands over the very same
    // list and still queues an update, because NaN compares unequal to itself. A feed that keeps
    // sending a NaN coordinate therefore queues an event with each call.
    for (int i = 0; i < 2; ++i) {
        t.host.set_world_map_landmarks({lost});
        EXPECT_EQ(t.take_updates(), 1u) << "a NaN coordinate never equals itself";
    }

    // The catalogue and the direct areas are not compared.
    t.host.set_world_map_catalog({eastern(), kalimdor()});
    // Each of these two calls queues its update without looking at what was stored before.
    t.host.set_world_map_direct_areas({});
    EXPECT_EQ(t.take_updates(), 2u);
}

// Indices are 1-based, and one outside the list answers a single nil. An empty description is also
// answered as nil, while the landmark's other values stay in place.
TEST(WorldMapApi, LandmarksAndRevealedOverlaysAreReadByIndex) {
    MapHost t;
    t.host.set_world_map_landmarks({
        {.name = "Inn", .description = "", .texture_index = 6, .x = 0.25f, .y = 0.5f},
        {.name = "Tower", .description = "Mage tower", .texture_index = 9, .x = 0.75f, .y = 0.125f},
    });
    // Overlays belong to the shown zone, so Elwynn has to be selected before they can be read. The
    // landmarks above need no selection.
    t.eval("SetMapZoom(1, 1)");
    // The overlay index runs over the revealed overlays only. Three of four are revealed, so index
    // 4 answers nil although the zone's own list has a fourth entry.
    const Call cases[] = {
        {"GetNumMapLandmarks()", "2"},
        {"GetMapLandmarkInfo(1)", "Inn,nil,6,0.25,0.5"},
        {"GetMapLandmarkInfo(2)", "Tower,Mage tower,9,0.75,0.125"},
        {"GetMapLandmarkInfo(0)", "nil"},
        {"GetMapLandmarkInfo(3)", "nil"},
        {"GetMapLandmarkInfo()", "error: runtime error: bad argument #1 (number expected, got nil)"},
        // Bit 3 reveals three of Elwynn's four overlays; bit 40 lies past the one explored word.
        {"GetNumMapOverlays()", "3"},
        {"GetMapOverlayInfo(2)", "Interface\\WorldMap\\Elwynn\\Goldshire,256,128,501,334,0,0"},
        {"GetMapOverlayInfo(3)", "Interface\\WorldMap\\Elwynn\\Flat,256,128,0,100,0,0"},
        {"GetMapOverlayInfo(GetNumMapOverlays() + 1)", "nil"},
        {"GetMapOverlayInfo(-1)", "nil"},
    };
    for (const Call& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.eval("SetMapZoom(1)");
    EXPECT_EQ(t.answer("GetNumMapOverlays()"), "0") << "a whole continent shows no overlays";
}

TEST(WorldMapApi, UnitPositionsMatchTheirTokensExactly) {
    MapHost t;
    // The empty second party slot must keep its place: party3 reads the third entry, not the
    // second one that has a position.
    t.host.set_world_map_feed(CatalogPlace{1, 1}, MapPoint{0.25f, 0.75f}, 1.5f, MapPoint{0.5f, 0.125f},
                              {MapPoint{0.125f, 0.375f}, std::nullopt, MapPoint{0.625f, 0.875f}},
                              {MapPoint{0.5f, 0.5f}});
    // After "party" or "raid" the rest must be one whole number, with leading zeros and a single
    // plus sign allowed. The 20-digit number is 2^64 + 1, which would name party1 if it were left
    // to wrap around. An unknown or empty unit answers 0,0, the same as a position in the map's
    // corner.
    const Call cases[] = {
        {"GetPlayerMapPosition('player')", "0.25,0.75"},
        {"GetPlayerMapPosition('Player')", "0,0"},
        {"GetPlayerMapPosition('party1')", "0.125,0.375"},
        {"GetPlayerMapPosition('party+1')", "0.125,0.375"},
        {"GetPlayerMapPosition('party01')", "0.125,0.375"},
        {"GetPlayerMapPosition('party3')", "0.625,0.875"},
        {"GetPlayerMapPosition('party2')", "0,0"},  // no stored position
        {"GetPlayerMapPosition('party4')", "0,0"},
        {"GetPlayerMapPosition('party-1')", "0,0"},
        {"GetPlayerMapPosition('party++1')", "0,0"},
        {"GetPlayerMapPosition('party 1')", "0,0"},
        {"GetPlayerMapPosition('party')", "0,0"},
        {"GetPlayerMapPosition('party18446744073709551617')", "0,0"},  // past 64 bits
        {"GetPlayerMapPosition('raid1')", "0.5,0.5"},
        {"GetPlayerMapPosition('raid0')", "0,0"},
        {"GetPlayerMapPosition('raid')", "0,0"},
        {"GetPlayerMapPosition('raid1 ')", "0,0"},
        {"GetPlayerMapPosition('target')", "0,0"},
        {"GetPlayerMapPosition()", "error: runtime error: bad argument #1 (string expected, got no value)"},
        {"GetCorpseMapPosition()", "0.5,0.125"},
    };
    for (const Call& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_EQ(t.take_updates(), 0u);
}

// What the projector was last asked.
struct ProjectorAsk {
    // The selection as it stood when the projector was called, so that the test can see that it is
    // passed along.
    WorldMapSelection selection{};
    uint32_t map_id = 0;
    float x = 0;
    float y = 0;
};

TEST(WorldMapApi, WorldLocationsGoThroughTheGameSidesProjector) {
    MapHost t;
    EXPECT_EQ(t.answer("GetWorldLocMapPosition(1, 250, 500)"), "0,0") << "no projector";

    // The record is shared between the test, which reads it after each call, and the projector,
    // which writes it. The shared ownership also serves the release check at the end.
    auto asked = std::make_shared<ProjectorAsk>();
    t.host.set_world_loc_projector([asked](const WorldMapSelection& selection, uint32_t map_id, float x,
                                           float y) -> std::optional<MapPoint> {
        *asked = ProjectorAsk{selection, map_id, x, y};
        // An empty answer from the projector reaches the script as 0,0, just like having no
        // projector.
        if (x < 0) return std::nullopt;
        return MapPoint{x / 1000, y / 1000};
    });
    t.eval("SetMapZoom(1, 2)");
    struct Case {
        const char* call;
        const char* want;
        uint32_t map_id;
        float x;
    };
    // The map id is cut to a whole number and then reduced to 32 bits: 1.9 becomes 1, -1 becomes
    // 0xFFFFFFFF, and 4294967297, which is 2^32 + 1, becomes 1. The coordinates are passed on
    // unrounded and unclamped, so -5 arrives as it is.
    const Case cases[] = {
        {"GetWorldLocMapPosition(1, 250, 500)", "0.25,0.5", 1, 250},
        {"GetWorldLocMapPosition('1', '250', 500)", "0.25,0.5", 1, 250},
        {"GetWorldLocMapPosition(1.9, 125, 500)", "0.125,0.5", 1, 125},
        {"GetWorldLocMapPosition(-1, 250, 500)", "0.25,0.5", 0xFFFF'FFFFu, 250},
        {"GetWorldLocMapPosition(4294967297, 250, 500)", "0.25,0.5", 1, 250},
        {"GetWorldLocMapPosition(0, -5, 500)", "0,0", 0, -5},  // the projector answers nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.answer(c.call), c.want) << c.call;
        EXPECT_EQ(asked->selection, (WorldMapSelection{1, 2, kNoKey})) << c.call;
        EXPECT_EQ(asked->map_id, c.map_id) << c.call;
        EXPECT_EQ(asked->x, c.x) << c.call;
        EXPECT_EQ(asked->y, 500) << c.call;
    }
    // A wrong type, a missing coordinate and a string that is no number all end in the same usage
    // text.
    for (const char* call : {"GetWorldLocMapPosition(1, {}, 500)", "GetWorldLocMapPosition(1, 250)",
                             "GetWorldLocMapPosition('one', 250, 500)"})
        EXPECT_EQ(t.answer(call), "error: runtime error: Usage: GetWorldLocMapPosition(continent, x, y)") << call;

    // Removing the projector releases it.
    const std::weak_ptr<ProjectorAsk> held = asked;
    // The test's own reference has to go first; after that the copy captured by the projector is
    // the last one, and the weak pointer expires only if the host really destroys the projector.
    asked.reset();
    t.host.set_world_loc_projector({});
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(t.answer("GetWorldLocMapPosition(1, 250, 500)"), "0,0");
    EXPECT_EQ(t.take_updates(), 1u) << "only the zoom";
}

TEST(WorldMapApiDeathTest, AProjectorThatReachesTheMapAgainStopsTheProgram) {
    // EXPECT_DEATH runs the block in a child process and passes only if that process dies with
    // "re-entered" in its error output, so the test run itself goes on.
    EXPECT_DEATH(
        {
            MapHost t;
            UiScript* host = &t.host;
            t.host.set_world_loc_projector([host](const WorldMapSelection&, uint32_t, float, float) {
                // The nested call arrives while the outer one is still inside the projector. The
                // program is stopped at that point instead of raising a script error that a script
                // could catch.
                static_cast<void>(host->eval("GetWorldLocMapPosition(1, 2, 3)"));
                return std::optional<MapPoint>{};
            });
            static_cast<void>(t.eval("GetWorldLocMapPosition(1, 2, 3)"));
        },
        "re-entered");
}

TEST(WorldMapApi, ScreenPointsArePlacedOnTheMapButton) {
    SheetHost t;
    // The button covers x 100 … 356 and y 100 … 228; its child sticks out past the right edge.
    EXPECT_EQ(t.eval(R"(
        local button = CreateFrame("Frame", "WorldMapButton")
        button:SetWidth(256) button:SetHeight(128)
        button:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 100, 100)
        button:EnableMouse(true)
        local child = CreateFrame("Button", "WorldMapPin", button)
        child:SetWidth(50) child:SetHeight(50)
        child:SetPoint("BOTTOMLEFT", button, "BOTTOMLEFT", 240, 10)
        child:EnableMouse(true)
        local other = CreateFrame("Frame", "Elsewhere")
        other:SetWidth(50) other:SetHeight(50)
        other:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 600, 600)
        other:EnableMouse(true)
    )"),
              "");
    // The layout is resolved after the frames are sized and anchored and before the first point is
    // looked up, so that the lookups work on the new rectangles.
    t.host.resolve();
    struct Case {
        float x, y;
        std::optional<MapPoint> want;
    };
    // The point is measured from the button's top left corner, with y turned around: u = (x - 100)
    // / 256 and v = (228 - y) / 128. For (164, 196) that is 64 / 256 = 0.25 and 32 / 128 = 0.25. A
    // hit on the child still uses the button's rectangle and is not clamped, so x = 388 gives 288
    // / 256 = 1.125.
    const Case cases[] = {
        {164, 196, MapPoint{0.25f, 0.25f}},    // on the button
        {348, 132, MapPoint{0.96875f, 0.75f}},  // on the child, inside the button
        {388, 132, MapPoint{1.125f, 0.75f}},    // on the child, past the button's edge
        {620, 620, std::nullopt},               // another frame
        {900, 50, std::nullopt},                // no frame at all
    };
    // Exact comparison works because both sizes are powers of two, which makes these fractions
    // exact as floats.
    for (const Case& c : cases) EXPECT_EQ(t.host.world_map_uv_at(c.x, c.y), c.want) << c.x << "," << c.y;
}

}  // namespace
}  // namespace quarnel_ui::script::testing
