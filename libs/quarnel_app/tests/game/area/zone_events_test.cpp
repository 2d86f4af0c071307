// The zone feed: which event a walk through zones, sub-zones and buildings raises, what the texts
// and ZoneInfo say, the PvP state from the faction tables, the quiet frames that feed nothing (a
// state that changed under unchanged texts waits for the next zone event), the per-VM cache on the
// recording host, and the catalog's start-up load.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/area/plugin.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::area {
namespace zone_events_test {
namespace {

using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;
using quarnel_formats::wmo_area::WmoArea;
using quarnel_world::terrain::AreaInteriorRows;

// kHollow, kShore and kMill form one zone, so moves among them are sub-zone changes. kFar and
// kOrphan each lie in another zone, so going there raises the new-area event.
constexpr uint32_t kHollow = 1, kShore = 2, kMill = 3, kFar = 10, kOrphan = 11;
// The same bits serve as an area's group mask in catalog() and as the friend and enemy groups in
// factions(). PvP results come from matching the two, so they have to agree.
constexpr uint32_t kAllianceBit = 0x2, kHordeBit = 0x4;

// Parent 0 marks a zone of its own. Only kHollow has a group mask and only kMill has flag 0x80, so
// a test can tell whether a value was read from the zone's row or from the area's own.
AreaTableCatalog catalog() {
    auto row = [](std::string name, uint32_t parent, uint32_t flags = 0, uint32_t mask = 0) {
        AreaTableRow r;
        r.name = std::move(name);
        r.parent_id = parent;
        r.flags = flags;
        r.faction_group_mask = mask;
        return r;
    };
    // Parent 99 has no row on purpose: kOrphan's zone has an id but no name.
    return AreaTableCatalog::from_rows({{kHollow, row("Green Hollow", 0, 0, kAllianceBit)},
                                        {kShore, row("Pond Shore", kHollow)},
                                        {kMill, row("Old Mill", kHollow, 0x80)},
                                        {kFar, row("Far Reach", 0)},
                                        {kOrphan, row("Lost Glade", 99)}});
}

// An empty name still gives a row, which is a different case from no row at all: an unnamed
// default row sends the lookup on to area_table_id or to the current area.
std::shared_ptr<const WmoArea> wmo_row(std::string name, uint32_t area_table_id = 0) {
    WmoArea a;
    a.name = std::move(name);
    a.area_table_id = area_table_id;
    return std::make_shared<const WmoArea>(std::move(a));
}

// Inside WMO 42 in a group; each row absent when its name is absent.
AreaInteriorRows inside(uint32_t group, std::optional<std::string> group_name, std::optional<std::string> default_name = {},
                        uint32_t default_area = 0) {
    // The key is always {42, 0, group}, so two calls with different group numbers count as moving
    // to another group of the same building. default_area matters only when default_name is given.
    AreaInteriorRows r;
    r.key = {42, 0, group};
    if (group_name) r.group_row = wmo_row(*group_name);
    if (default_name) r.default_row = wmo_row(*default_name, default_area);
    return r;
}

// Plays one walk through a single cache, so each row's expected event depends on the rows before
// it. Inserting, removing or reordering a row can change what the later rows should raise.
TEST(ZoneStep, AWalkThroughZonesSubZonesAndABuildingRaisesItsEvents) {
    struct Frame {
        const char* what;
        std::optional<uint32_t> area;
        std::optional<AreaInteriorRows> interior;
        std::optional<std::string_view> event;
        bool minimap;
        // Expected texts on a fed frame. The minimap text is the sub-zone when there is one,
        // otherwise the zone. On a nothing_fed row these strings are not compared.
        std::string zone, subzone, minimap_text;
        bool nothing_fed = false;  // skipped, or quiet: no event and the minimap text unchanged
    };
    // Indoors the default row can rename the zone: "Keep" replaces "Green Hollow". It does not
    // when its name equals the terrain's sub-zone: group 101 under "Pond Shore" keeps "Green
    // Hollow" as the zone. Such a renaming raises the indoors event, not the new-area one, because
    // the area's zone id is still kHollow. The last row is the reverse: the zone text is empty,
    // yet going from zone 10 to 99 is a new area.
    const std::vector<Frame> walk{
        {"first frame: the zone is new", kHollow, {}, kZoneChangedNewArea, true, "Green Hollow", "", "Green Hollow"},
        {"the same area again: nothing", kHollow, {}, {}, false, "", "", "", true},
        {"no area: skipped", {}, {}, {}, false, "", "", "", true},
        {"an area the catalog lacks: skipped", 404, {}, {}, false, "", "", "", true},
        {"into a sub-zone", kShore, {}, kZoneChanged, true, "Green Hollow", "Pond Shore", "Pond Shore"},
        {"into a named group of a building", kShore, inside(100, "Hut"), kZoneChangedIndoors, true, "Green Hollow", "Hut",
         "Hut"},
        {"staying in that group", kShore, inside(100, "Hut"), {}, false, "", "", "", true},
        {"a group without a name under a default row named like the sub-zone", kShore,
         inside(101, "", "Pond Shore"), kZoneChangedIndoors, true, "Green Hollow", "Pond Shore", "Pond Shore"},
        {"a default row names the building", kShore, inside(102, std::nullopt, "Keep"), kZoneChangedIndoors, true, "Keep",
         "", "Keep"},
        {"an unnamed default row takes its area's name", kShore, inside(103, std::nullopt, "", kFar),
         kZoneChangedIndoors, true, "Far Reach", "", "Far Reach"},
        {"an unnamed default row of area 0 takes the current area's", kMill, inside(104, "Loft", ""),
         kZoneChangedIndoors, true, "Green Hollow", "Loft", "Loft"},
        {"out to the terrain's sub-zone", kMill, {}, kZoneChanged, true, "Green Hollow", "Old Mill", "Old Mill"},
        {"another zone", kFar, {}, kZoneChangedNewArea, true, "Far Reach", "", "Far Reach"},
        {"a zone missing from the catalog still counts by id", kOrphan, {}, kZoneChangedNewArea, true, "", "Lost Glade",
         "Lost Glade"},
    };
    const AreaTableCatalog areas = catalog();
    ZoneCache cache;
    for (const Frame& f : walk) {
        // A copy taken before the step, so that a frame that feeds nothing can be shown to leave
        // the cache as it was.
        const ZoneCache before = cache;
        // The two null pointers are the faction tables and the player's fields; without them the
        // walk tests events and texts alone.
        const auto step = zone_step({&areas, f.area, f.interior, nullptr, nullptr}, cache);
        ASSERT_EQ(step.has_value(), !f.nothing_fed) << f.what;
        if (!step) {
            EXPECT_EQ(cache.zone_text, before.zone_text) << f.what;
            EXPECT_EQ(cache.indoors, before.indoors) << f.what;
            EXPECT_EQ(cache.pushed, before.pushed) << f.what;
            continue;
        }
        EXPECT_EQ(step->zone_event, f.event) << f.what;
        EXPECT_EQ(step->minimap_changed, f.minimap) << f.what;
        EXPECT_EQ(step->info.zone_text, f.zone) << f.what;
        EXPECT_EQ(step->info.subzone_text, f.subzone) << f.what;
        EXPECT_EQ(step->info.minimap_zone_text, f.minimap_text) << f.what;
        // Being indoors depends on having an interior at all, not on its rows naming anything.
        EXPECT_EQ(step->info.indoors, f.interior.has_value()) << f.what;
        // The texts go out whenever there is an event or a new minimap text, and are absent
        // otherwise.
        EXPECT_EQ(step->push.has_value(), f.event.has_value() || f.minimap) << f.what;
    }
}

TEST(ZoneStep, InfoCarriesTheRealZoneTheZoneIdAndTheAreasFreeForAllFlag) {
    const AreaTableCatalog areas = catalog();
    ZoneCache cache;
    const auto step = zone_step({&areas, kMill, inside(104, std::nullopt, "Keep"), nullptr, nullptr}, cache);
    ASSERT_TRUE(step);
    // The building's default row gives the shown zone "Keep", while the real zone stays "Green
    // Hollow" with id kHollow, the parent of kMill. The free-for-all flag is true because kMill's
    // own row has 0x80; kHollow's flags are 0.
    EXPECT_EQ(step->info, (ZoneInfo{"Keep", "Green Hollow", "", "Keep", "", "", kHollow, true, true}));
    ASSERT_TRUE(step->push);
    // The PvP type and faction are empty strings in ZoneInfo but nullopt in the pushed texts.
    EXPECT_EQ(*step->push, (ZoneTexts{"Keep", "Green Hollow", "", "Keep", std::nullopt, std::nullopt, true}));
}

// Template 1 is a friend of the Alliance group, 2 its enemy, and 3 has no groups, so it matches
// neither way. The group names are set after from_rows and supply the controlling faction's name.
quarnel_formats::factions::FactionCatalog factions() {
    quarnel_formats::factions::FactionTemplate alliance, horde, loner;
    alliance.friend_group = kAllianceBit;
    alliance.enemy_group = kHordeBit;
    horde.friend_group = kHordeBit;
    horde.enemy_group = kAllianceBit;
    auto c = quarnel_formats::factions::FactionCatalog::from_rows({{1, alliance}, {2, horde}, {3, loner}}, {});
    c.group_names = {{kAllianceBit, "Alliance"}, {kHordeBit, "Horde"}};
    return c;
}

// With nullopt the field at index 35 is missing altogether, rather than present with the value
// zero.
net::ObjectFields fields_with_template(std::optional<uint32_t> faction_template) {
    net::ObjectFields f;
    if (faction_template) f.insert(35, *faction_template);
    return f;
}

TEST(ZoneStep, PvpTypeAndControllingFactionFromTheZonesGroupMask) {
    struct Case {
        const char* what;
        uint32_t area;
        std::optional<uint32_t> faction_template;
        bool with_factions;
        std::string pvp, faction;
    };
    // kShore's own mask is 0, so its results come from its zone, kHollow, with mask 0x2. Template
    // 2 has 0x2 as its enemy group, which gives "hostile", and the name of bit 0x2 gives
    // "Alliance". For kFar the mask is 0, so the type is "contested" but there is no faction to
    // name.
    const std::vector<Case> cases{
        {"a friend of the zone's group", kShore, 1, true, "friendly", "Alliance"},
        {"an enemy of it", kShore, 2, true, "hostile", "Alliance"},
        {"neither", kShore, 3, true, "contested", "Alliance"},
        {"a zone with mask 0 is contested for anyone", kFar, 1, true, "contested", ""},
        {"a template the catalog lacks", kShore, 77, true, "", ""},
        {"no faction template", kShore, std::nullopt, true, "", ""},
        {"no faction tables", kShore, 1, false, "", ""},
    };
    const AreaTableCatalog areas = catalog();
    const auto catalog_of_factions = factions();
    for (const Case& c : cases) {
        // A fresh cache makes each case a first frame, which always feeds. With a shared one, the
        // second case in kShore would be a quiet frame and give no step to check.
        ZoneCache cache;
        const net::ObjectFields me = fields_with_template(c.faction_template);
        const auto step = zone_step({&areas, c.area, {}, c.with_factions ? &catalog_of_factions : nullptr, &me}, cache);
        ASSERT_TRUE(step) << c.what;
        EXPECT_EQ(step->info.pvp_type, c.pvp) << c.what;
        EXPECT_EQ(step->info.faction_name, c.faction) << c.what;
        ASSERT_TRUE(step->push) << c.what;
        // An empty string in ZoneInfo has to arrive as nullopt in the push, not as an empty text.
        EXPECT_EQ(step->push->pvp_type, c.pvp.empty() ? std::nullopt : std::optional(c.pvp)) << c.what;
        EXPECT_EQ(step->push->faction, c.faction.empty() ? std::nullopt : std::optional(c.faction)) << c.what;
    }
}

// Frames without a zone event and with the minimap text unchanged feed nothing, whatever else
// changed under the texts (the player's faction, the building around him): the next zone event
// brings it.
TEST(ZoneStep, StateThatChangesUnderUnchangedTextsWaitsForTheNextZoneEvent) {
    const AreaTableCatalog areas = catalog();
    const auto catalog_of_factions = factions();
    ZoneCache cache;
    net::ObjectFields me = fields_with_template(1);
    ASSERT_TRUE(zone_step({&areas, kShore, {}, &catalog_of_factions, &me}, cache));
    const ZoneCache fed = cache;
    // The player's faction template changes, then he enters a building whose rows name nothing.
    me = fields_with_template(2);
    // Template 2 would turn "friendly" into "hostile", but the area and its texts are the same as
    // before, so no step results.
    EXPECT_FALSE(zone_step({&areas, kShore, {}, &catalog_of_factions, &me}, cache));
    // Both rows are null here, so the zone, sub-zone and minimap texts stay those of the terrain.
    EXPECT_FALSE(zone_step({&areas, kShore, inside(0, std::nullopt), &catalog_of_factions, &me}, cache));
    EXPECT_EQ(cache.pushed, fed.pushed);
    // A quiet frame does not record the building either, so the cache still says outdoors although
    // an interior was passed in.
    EXPECT_FALSE(cache.indoors);
    // Into another sub-zone: the event carries the state as it is now.
    auto step = zone_step({&areas, kMill, {}, &catalog_of_factions, &me}, cache);
    ASSERT_TRUE(step);
    // kShore and kMill share the zone kHollow, so this is a sub-zone change and not a new area.
    EXPECT_EQ(step->zone_event, kZoneChanged);
    EXPECT_EQ(step->info.pvp_type, "hostile");
    ASSERT_TRUE(step->push);
    EXPECT_EQ(step->push->pvp_type, "hostile");
    // Standing in one named group feeds nothing either.
    ASSERT_TRUE(zone_step({&areas, kMill, inside(100, "Hut"), &catalog_of_factions, &me}, cache));
    // Template 3 would read "contested" if this frame were fed.
    me = fields_with_template(3);
    EXPECT_FALSE(zone_step({&areas, kMill, inside(100, "Hut"), &catalog_of_factions, &me}, cache));
}

// The host's calls in order: "event NAME" or "texts ZONE/SUB".
struct RecordingHost : quarnel_app_test::QuietScriptHost {
    // Both kinds of call go into one list, so the tests also check that the texts are set before
    // the events fire.
    std::vector<std::string> calls;
    void fire_event(std::string_view name) override { calls.push_back("event " + std::string(name)); }
    void set_zone_texts(const ZoneTexts& t) override { calls.push_back("texts " + t.zone + "/" + t.subzone); }
};

// Frames in which ZoneInfo changed, as its readers after the feed see them.
struct InfoChanges {
    int frames = 0;
};
// Has to run after ZoneFeed, as Feed arranges; otherwise a change would be seen a frame late and
// the counts checked after each frame would be off.
void count_info_changes(engine::Res<ZoneInfo> info, engine::ResMut<InfoChanges> changes) {
    if (info.is_changed()) ++changes->frames;
}

// An app with the area plugin, a ready catalog, the player in kHollow and a recording host. Tests
// change the resources between frames and read what the host was told.
struct Feed {
    engine::App app;
    // Shared with the InstalledHost resource, so a test can still read the calls, or install the
    // same host again, after that resource is replaced or removed.
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    engine::World& w() { return app.world(); }
    Feed() {
        app.add_plugin(AreaPlugin{});
        // The catalog is put in by hand. No WorldAssets is inserted, and without game data the
        // start-up load inserts no catalog of its own.
        w().insert_resource(AreaTableRes{catalog()});
        w().insert_resource(quarnel_world::terrain::CurrentArea{kHollow});
        // The number identifies the VM; installing the same host with another number stands for a
        // reloaded interface.
        w().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        w().init_resource<InfoChanges>();
        app.add_systems(engine::Update, engine::system<&count_info_changes>().after(ZoneFeed));
    }
    std::vector<std::string> frame() {
        // Cleared first, so the result holds the calls of this one frame.
        host->calls.clear();
        app.update();
        return host->calls;
    }
};

TEST(FeedZoneEvents, FiresOnTheHostOncePerChangeAndAgainForANewInterface) {
    using Calls = std::vector<std::string>;
    Feed t;
    EXPECT_EQ(t.frame(), (Calls{"texts Green Hollow/", "event ZONE_CHANGED_NEW_AREA", "event MINIMAP_ZONE_CHANGED"}));
    EXPECT_EQ(t.frame(), Calls{});
    EXPECT_EQ(t.w().res<InfoChanges>()->frames, 1) << "the first frame's zone; not again on a quiet frame";
    t.w().res_mut<quarnel_world::terrain::CurrentArea>()->id = kShore;
    EXPECT_EQ(t.frame(), (Calls{"texts Green Hollow/Pond Shore", "event ZONE_CHANGED", "event MINIMAP_ZONE_CHANGED"}));
    EXPECT_EQ(t.w().res<ZoneInfo>()->subzone_text, "Pond Shore");
    EXPECT_EQ(t.w().res<InfoChanges>()->frames, 2);
    // Entering the hut: the interior row under the player's feet names the room.
    quarnel_formats::wmo_area::WmoAreaCatalog rows;
    // The row's key 42, 0, 100 has to equal the WmoInteriorKeys inserted below, or the hut's name
    // would not be found.
    rows.add(42, 0, 100, *wmo_row("Hut"));
    t.w().insert_resource(quarnel_world::wmo_portal::interior::WmoAreas{std::move(rows)});
    t.w().insert_resource(quarnel_world::wmo_portal::interior::CurrentAreaInterior{quarnel_world::wmo_portal::interior::WmoInteriorKeys{42, 0, 100}});
    EXPECT_EQ(t.frame(), (Calls{"texts Green Hollow/Hut", "event ZONE_CHANGED_INDOORS", "event MINIMAP_ZONE_CHANGED"}));
    EXPECT_TRUE(t.w().res<ZoneInfo>()->indoors);
    EXPECT_EQ(t.frame(), Calls{});
    // A reloaded interface is a new VM: it hears of the zone from the start.
    t.w().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(t.host, 2));
    // The player has not moved and the host object is the same, but the new number starts with an
    // empty cache, so the zone counts as new even though he stands indoors.
    EXPECT_EQ(t.frame(), (Calls{"texts Green Hollow/Hut", "event ZONE_CHANGED_NEW_AREA", "event MINIMAP_ZONE_CHANGED"}));
    // Without the host nothing is fed, and nothing breaks.
    t.w().remove_resource<quarnel_app::ui_script::InstalledHost>();
    // The area moves to another zone while no host is installed; ZoneInfo then keeps the last zone
    // that was fed.
    t.w().res_mut<quarnel_world::terrain::CurrentArea>()->id = kFar;
    EXPECT_EQ(t.frame(), Calls{});
    EXPECT_EQ(t.w().res<ZoneInfo>()->zone_text, "Green Hollow");
}

TEST(FeedZoneEvents, WithoutTheWmoAreaTableABuildingIsStillIndoors) {
    using Calls = std::vector<std::string>;
    Feed t;
    (void)t.frame();
    // Only the interior's keys are set, with no WmoAreas resource, so the texts fall back to the
    // terrain's while the event is still the indoors one. The frame before this used up the first
    // new-area event, which would otherwise hide it.
    t.w().insert_resource(quarnel_world::wmo_portal::interior::CurrentAreaInterior{quarnel_world::wmo_portal::interior::WmoInteriorKeys{42, 0, 100}});
    t.w().res_mut<quarnel_world::terrain::CurrentArea>()->id = kShore;
    EXPECT_EQ(t.frame(), (Calls{"texts Green Hollow/Pond Shore", "event ZONE_CHANGED_INDOORS", "event MINIMAP_ZONE_CHANGED"}));
    EXPECT_TRUE(t.w().res<ZoneInfo>()->indoors);
    // Standing on in the same group feeds nothing, even where the area under the feet changes.
    t.w().res_mut<quarnel_world::terrain::CurrentArea>()->id = kHollow;
    // Outdoors, going from kShore to kHollow would drop the sub-zone text and raise an event;
    // within one group it does not.
    EXPECT_EQ(t.frame(), Calls{});
}

TEST(FeedZoneEvents, UsesThePlayersFieldsOnlyWhenThereIsExactlyOnePlayer) {
    Feed t;
    t.w().insert_resource(target::relations::Factions{factions()});
    const auto me = t.w().spawn(net::ObjectStore{fields_with_template(2)}, net::SelfPlayer{});
    // Each call has to go to a different area: the PvP type is refreshed only with a zone event,
    // so staying put would return the old value.
    auto walk_to = [&](uint32_t area) {
        t.w().res_mut<quarnel_world::terrain::CurrentArea>()->id = area;
        t.app.update();
        return t.w().res<ZoneInfo>()->pvp_type;
    };
    EXPECT_EQ(walk_to(kHollow), "hostile");
    t.w().spawn(net::ObjectStore{fields_with_template(1)}, net::SelfPlayer{});
    // With two SelfPlayer entities neither one's fields are used. Template 2 would have given
    // "hostile" and template 1 "friendly", so the empty type shows that no choice was made.
    EXPECT_EQ(walk_to(kShore), "");
    t.w().despawn(me);
    // Only the second player, with template 1, is left, so his fields count again.
    EXPECT_EQ(walk_to(kMill), "friendly");
}

// Copies the tables of the fixture's dbc.MPQ without its listfile, and leaves out AreaTable.dbc on
// request so that the load fails for that one reason.
std::vector<quarnel_fixtures::NamedBytes> installation_tables(bool with_area_table) {
    std::vector<quarnel_fixtures::NamedBytes> out;
    for (auto& a : quarnel_fixtures::installation::archives())
        if (a.name == "dbc.MPQ")
            for (auto& f : a.files)
                if (f.name != "(listfile)" && (with_area_table || f.name != "DBFilesClient\\AreaTable.dbc"))
                    out.emplace_back(f.name, f.data);
    return out;
}

TEST(LoadAreaTable, InsertsTheCatalogOrWarnsOnceAndInsertsNothing) {
    struct Case {
        const char* what;
        bool game_data, with_table;
        bool loaded;
        std::string line;
    };
    const std::vector<Case> cases{
        {"the installation's table", true, true, true, "area: 4 rows in the shared AreaTable catalog"},
        {"no AreaTable", true, false, false, "area: AreaTable catalog failed to load: "},
        {"no game data", false, false, false, ""},
    };
    for (const Case& c : cases) {
        // Log lines from an earlier case would otherwise be counted in this one.
        engine::log::clear_recent();
        auto data = std::make_shared<quarnel_fixtures::MemoryChain>(installation_tables(c.with_table));
        engine::App app;
        // The pointer handed over refers to the chain inside data but shares ownership of the
        // whole MemoryChain, so the chain stays valid for as long as WorldAssets holds it.
        if (c.game_data)
            app.world().insert_resource(
                quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())));
        app.add_plugin(AreaPlugin{});
        app.update();
        EXPECT_EQ(app.world().res<AreaTableRes>() != nullptr, c.loaded) << c.what;
        // Counts every line with the "area: " prefix, so a repeated warning or an extra message
        // fails the case, and without game data there must be none.
        EXPECT_EQ(quarnel_fixtures::log_lines_with("area: "), c.line.empty() ? 0u : 1u) << c.what;
        if (!c.line.empty()) {
            // The expected failure line stops at the colon, so the reason that follows it is not
            // pinned down.
            EXPECT_EQ(quarnel_fixtures::log_lines_with(c.line), 1u) << c.what;
        }
    }
}

}  // namespace
}  // namespace zone_events_test
}  // namespace quarnel_app::area
