// The camera's interior: entering and leaving the fixture's hut, moving between its rooms, the
// default row filling what a group row leaves empty, and leaving the world.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/sound/interior.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_sound_interior_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
using quarnel_app::sound::interior::CurrentInterior;
using quarnel_app::sound::interior::InteriorSounds;
using quarnel_formats::wmo_area::WmoArea;
using quarnel_world::wmo_portal::interior::CurrentWmoInterior;
using quarnel_world::wmo_portal::interior::WmoAreas;
using quarnel_world::wmo_portal::interior::WmoInteriorKeys;

// Only the name, provider and ambience are set; the other fields keep what a default WmoArea
// holds. In an InteriorSounds the provider lands in the first place and the ambience in the third,
// so row("Great Hall", 2, 3) matches {2, 0, 3, 0, 0}.
WmoArea row(std::string name, uint32_t provider, uint32_t ambience = 0) {
    WmoArea a;
    a.name = std::move(name);
    a.sound_provider_pref = provider;
    a.ambience_id = ambience;
    return a;
}

// next_interior returns nullopt when nothing has to change, which is not the same as returning the
// outside value: leaving the hall yields a CurrentInterior that is outside. The name takes no part
// in the comparison, so moving from Great Hall to Side Hall with the same 2 and 3 gives no new
// interior and no log line.
TEST(CurrentInterior, ChangesOnlyWhenTheSoundFieldsDo) {
    const CurrentInterior outside{};
    const CurrentInterior hall{InteriorSounds{2, 0, 3, 0, 0}};
    struct Case {
        const char* what;
        CurrentInterior current;
        std::optional<WmoArea> row;
        std::optional<CurrentInterior> next;
        const char* logged;  // nullptr: nothing
    };
    const std::vector<Case> cases{
        {"outside stays outside", outside, std::nullopt, std::nullopt, nullptr},
        {"entering", outside, row("Great Hall", 2, 3), hall, "interior: Great Hall"},
        {"the same fields under another name", hall, row("Side Hall", 2, 3), std::nullopt, nullptr},
        {"other fields", hall, row("Cellar", 0), CurrentInterior{InteriorSounds{}}, "interior: Cellar"},
        {"an unnamed row", outside, row("", 2, 3), hall, "interior: (unnamed)"},
        {"leaving", hall, std::nullopt, outside, "interior: outside"},
    };
    for (const Case& c : cases) {
        // The log is shared by the whole run, so it is emptied per case; otherwise the counts
        // below would include lines of earlier cases.
        engine::log::clear_recent();
        EXPECT_EQ(quarnel_app::sound::interior::next_interior(c.current, c.row), c.next) << c.what;
        // The prefix count rules out a second interior line, and the check below it then pins the
        // text of the single one. Both are needed, since either alone would let a wrong or an
        // extra line through.
        EXPECT_EQ(quarnel_fixtures::log_lines_with("interior: "), c.logged ? 1u : 0u) << c.what;
        if (c.logged) {
            EXPECT_EQ(quarnel_fixtures::log_lines_with(c.logged), 1u) << c.what;
        }
    }
}

// The fixture's WMO area table, and the camera's room.
struct Hut {
    engine::World w;
    Hut() {
        // Built once and shared by each Hut, because the archives need not be searched again. The
        // catalog is loaded anew from it for every Hut, so a test may add rows to its own catalog
        // without changing another test's.
        static quarnel_fixtures::MemoryChain tables = [] {
            std::vector<quarnel_fixtures::NamedBytes> files;
            for (auto& a : inst::archives())
                if (a.name == "dbc.MPQ")
                    for (auto& f : a.files)
                        if (f.name == "DBFilesClient\\WMOAreaTable.dbc") files.emplace_back(f.name, f.data);
            return quarnel_fixtures::MemoryChain(std::move(files));
        }();
        auto catalog = quarnel_formats::wmo_area::load_wmo_area_catalog(tables.chain());
        EXPECT_TRUE(catalog) << catalog.error().to_string();
        w.insert_resource(WmoAreas{std::move(*catalog)});
        w.insert_resource(CurrentWmoInterior{});
        w.insert_resource(CurrentInterior{});
    }
    // Puts the camera in the given room, or in none for nullopt, and resolves once.
    // CurrentInterior carries over from step to step, so the order of calls matters. The reference
    // points at the world's own resource: compare it before stepping again.
    const CurrentInterior& step(std::optional<WmoInteriorKeys> room) {
        w.res_mut<CurrentWmoInterior>()->keys = room;
        quarnel_app::sound::interior::resolve_interior(w);
        return *w.res<CurrentInterior>();
    }
};

TEST(CurrentInterior, FollowsTheCameraThroughTheFixtureHut) {
    Hut t;
    EXPECT_EQ(t.step(std::nullopt), CurrentInterior{});
    const InteriorSounds room{inst::kHutPreset, 0, inst::kHutAmbience, 0, 0};
    EXPECT_EQ(t.step(WmoInteriorKeys{inst::kWmoId, 0, 100}), (CurrentInterior{room}));
    // The cellar's row gives no sounds: an interior all the same, whose every field is left to the zone.
    EXPECT_EQ(t.step(WmoInteriorKeys{inst::kWmoId, 0, 101}), (CurrentInterior{InteriorSounds{}}));
    // A group the table has no row for counts as outside.
    EXPECT_EQ(t.step(WmoInteriorKeys{inst::kWmoId, 0, 7}), (CurrentInterior{}));
    // Coming back from a group without a row must give the full room again, so nothing of the
    // outside state may stick.
    EXPECT_EQ(t.step(WmoInteriorKeys{inst::kWmoId, 0, 100}), (CurrentInterior{room}));
    EXPECT_EQ(t.step(std::nullopt), CurrentInterior{});
}

TEST(CurrentInterior, TheDefaultRowFillsWhatTheGroupLeavesEmpty) {
    Hut t;
    auto& catalog = t.w.res_mut<WmoAreas>()->catalog;
    // The group row has provider 0 and ambience 9, the default row 7 and 4. The fill works field
    // by field: the 0 is replaced by 7, the 9 stays, and the empty name becomes Inn, which the log
    // line shows.
    catalog.add(50, 0, quarnel_formats::wmo_area::kDefaultGroup, row("Inn", 7, 4));
    catalog.add(50, 0, 3, row("", 0, 9));
    engine::log::clear_recent();
    EXPECT_EQ(t.step(WmoInteriorKeys{50, 0, 3}), (CurrentInterior{InteriorSounds{7, 0, 9, 0, 0}}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("interior: Inn"), 1u);
    // Without a WMO area table the camera is never inside.
    t.w.remove_resource<WmoAreas>();
    // These are the keys that gave an interior a moment ago, so the missing table alone makes the
    // difference, and the interior held until now has to be dropped.
    EXPECT_EQ(t.step(WmoInteriorKeys{50, 0, 3}), CurrentInterior{});
}

}  // namespace
}  // namespace game_sound_interior_test_file
