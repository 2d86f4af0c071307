// The area sound tables' start-up load: both catalogs from the fixture installation, each on its
// own when the other's table is missing or broken, and nothing without game data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/sound/zone/plugin.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_sound_zone_area_sounds_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
using quarnel_app::sound::zone::AreaSounds;
using quarnel_app::sound::zone::ExplorationSounds;
using quarnel_fixtures::NamedBytes;

// The installation's tables, optionally with some files taken out or replaced.
std::vector<NamedBytes> installation_tables(const std::vector<NamedBytes>& replaced = {}) {
    // Read from the fixture archive once and kept for the whole run; callers get filtered copies,
    // so no test can alter another's tables. The archive's own file list is left out because it is
    // not a table.
    static const std::vector<NamedBytes> tables = [] {
        std::vector<NamedBytes> all;
        for (auto& a : inst::archives())
            if (a.name == "dbc.MPQ")
                for (auto& f : a.files)
                    if (f.name != "(listfile)") all.emplace_back(f.name, f.data);
        return all;
    }();
    std::vector<NamedBytes> out;
    for (const auto& f : tables) {
        bool skip = false;
        // A replaced name always drops the original, whether or not new bytes follow.
        for (const auto& r : replaced) skip = skip || r.first == f.first;
        if (!skip) out.push_back(f);
    }
    for (const auto& r : replaced)
        if (!r.second.empty()) out.push_back(r);
    return out;
}

// Runs the zone module's start-up over a chain of these files (no chain: no game data).
struct Loaded {
    engine::App app;
    // The log is cleared before the plugin runs, so the counted lines belong to this start-up
    // alone. The files must be in the world before the update that loads the catalogs.
    explicit Loaded(std::shared_ptr<quarnel_fixtures::MemoryChain> data) {
        engine::log::clear_recent();
        // With a null chain no WorldAssets resource is inserted at all. Otherwise the pointer
        // handed over aims at the chain inside the MemoryChain but shares ownership of the whole
        // object, so the bytes live as long as the assets.
        if (data)
            app.world().insert_resource(quarnel_assets::WorldAssets(
                std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())));
        quarnel_app::sound::zone::plugin(app);
        app.update();
    }
    // Null when the catalog was not loaded, which is what the tests check for.
    const AreaSounds* areas() { return app.world().res<AreaSounds>(); }
    const ExplorationSounds* races() { return app.world().res<ExplorationSounds>(); }
};

std::shared_ptr<quarnel_fixtures::MemoryChain> chain_of(std::vector<NamedBytes> files) {
    return std::make_shared<quarnel_fixtures::MemoryChain>(std::move(files));
}

TEST(AreaSoundsLoad, BothCatalogsFromTheInstallation) {
    Loaded t(chain_of(installation_tables()));
    ASSERT_TRUE(t.areas());
    ASSERT_TRUE(t.races());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 4 areas in the zone-audio catalog"), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 8 races in the exploration-sound catalog"), 1u);
    // The pond shore takes the zone's music and presets and keeps its own bed.
    const auto shore = t.areas()->catalog.resolve(2);
    // Both parts must be present before the lines below dereference them.
    ASSERT_TRUE(shore && shore->zone_music && shore->ambience);
    EXPECT_EQ(shore->zone_music->sound_day, inst::kHollowMusicDayKit);
    // The area's own bed wins over the one it would take from its zone, while the music above is
    // inherited.
    EXPECT_EQ(shore->ambience->day, inst::kPondBedKit);
    EXPECT_EQ(shore->sound_provider_pref, inst::kOutdoorPreset);
    EXPECT_EQ(t.races()->catalog.kit(4), inst::kExplorationKit);
}

// A table the reader refuses: its header promises more records than the file holds.
std::vector<uint8_t> truncated_table(uint32_t fields) {
    quarnel_fixtures::DbcWriter w(fields);
    w.row({1u});
    // The count is raised after the single row is written, so the header claims a million records
    // over the bytes of one.
    w.header.record_count = 1000000;
    return w.bytes();
}

TEST(AreaSoundsLoad, EachCatalogFailsAloneWithItsError) {
    struct Case {
        const char* what;
        std::vector<NamedBytes> replaced;  // empty bytes: the file is missing
        bool areas, races;
        std::string warning;
    };
    // The zone catalog is joined from several tables, so losing any one of the three tried here
    // loses all of it, while the race catalog still loads. The last two cases turn this round.
    const std::vector<Case> cases{
        {"no AreaTable", {{"DBFilesClient\\AreaTable.dbc", {}}}, false, true,
         "sound: zone-audio catalog failed to load: reading DBFilesClient\\AreaTable.dbc"},
        {"no ZoneMusic", {{"DBFilesClient\\ZoneMusic.dbc", {}}}, false, true,
         "sound: zone-audio catalog failed to load: reading DBFilesClient\\ZoneMusic.dbc"},
        {"truncated SoundAmbience", {{"DBFilesClient\\SoundAmbience.dbc", truncated_table(3)}}, false, true,
         "sound: zone-audio catalog failed to load: parsing SoundAmbience header: truncated DBC"},
        {"no ChrRaces", {{"DBFilesClient\\ChrRaces.dbc", {}}}, true, false,
         "sound: exploration-sound catalog failed to load: reading DBFilesClient\\ChrRaces.dbc"},
        {"truncated ChrRaces", {{"DBFilesClient\\ChrRaces.dbc", truncated_table(29)}}, true, false,
         "sound: exploration-sound catalog failed to load: parsing ChrRaces header: truncated DBC"},
    };
    for (const Case& c : cases) {
        Loaded t(chain_of(installation_tables(c.replaced)));
        EXPECT_EQ(t.areas() != nullptr, c.areas) << c.what;
        EXPECT_EQ(t.races() != nullptr, c.races) << c.what;
        // The full text pins the cause: a missing file fails at reading, a damaged one at parsing.
        EXPECT_EQ(quarnel_fixtures::log_lines_with(c.warning), 1u) << c.what;
        // A single failure line in all shows that the other catalog did not fail as well.
        EXPECT_EQ(quarnel_fixtures::log_lines_with("failed to load"), 1u) << c.what;
        // The catalog that survives must also report its full size, so it was loaded whole and not
        // merely left present.
        EXPECT_EQ(quarnel_fixtures::log_lines_with(c.areas ? "sound: 4 areas in the zone-audio catalog"
                                                           : "sound: 8 races in the exploration-sound catalog"),
                  1u)
            << c.what;
    }
}

// Missing game data is not treated as an error: neither a warning nor a count is logged.
TEST(AreaSoundsLoad, NothingWithoutGameData) {
    Loaded t(nullptr);
    EXPECT_FALSE(t.areas());
    EXPECT_FALSE(t.races());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: "), 0u);
}

}  // namespace
}  // namespace game_sound_zone_area_sounds_test_file
