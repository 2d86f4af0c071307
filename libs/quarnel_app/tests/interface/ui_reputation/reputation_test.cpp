// The reputation panel: the standing levels and their bars, the rows built from the faction table
// and the server's standings, the feed's pushes and events over a real script host (a changed
// watch, a reloaded interface, unchanged rows), and the interface's changes sent to the server.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_reputation/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_reputation {
namespace {

namespace qnet = ::quarnel_app::net;
namespace fc = quarnel_formats::factions;
using Lines = std::vector<std::string>;

// Race and class ids. A race mask has bit id - 1 set, which gives 2 for orcs and 1 for humans.
constexpr uint8_t kOrc = 2, kWarrior = 1, kHuman = 1;

TEST(ReputationLevels, EachStandingValueFallsInOneLevelWithItsBar) {
    struct Case {
        int64_t value;
        uint8_t standing_id;
        int32_t lower, upper;
    };
    // The values sit on both sides of each boundary. The lower bound belongs to the level and the
    // upper one to the next: -6001 is level 1 and -6000 is level 2. The top level has no upper
    // limit, so 999999 still gets the bar 42000 to 43000.
    const std::vector<Case> cases = {
        {-42000, 1, -42000, -6000}, {-6001, 1, -42000, -6000}, {-6000, 2, -6000, -3000}, {-3001, 2, -6000, -3000},
        {-3000, 3, -3000, 0},       {-1, 3, -3000, 0},          {0, 4, 0, 3000},         {2999, 4, 0, 3000},
        {3000, 5, 3000, 9000},      {8999, 5, 3000, 9000},      {9000, 6, 9000, 21000},  {20999, 6, 9000, 21000},
        {21000, 7, 21000, 42000},   {41999, 7, 21000, 42000},   {42000, 8, 42000, 43000}, {999999, 8, 42000, 43000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const StandingLevel level = standing_level(c.value);
        EXPECT_EQ(level.standing_id, c.standing_id);
        // The level counts from 0 and the standing id from 1, so the two always differ by one.
        EXPECT_EQ(level.level + 1, c.standing_id);
        EXPECT_EQ(level.bar_lower, c.lower);
        EXPECT_EQ(level.bar_upper, c.upper);
    }
}

// A faction of the table for orcs (base standing `base`), or for humans only.
void add_faction(fc::FactionCatalog& catalog, uint32_t id, int32_t list_id, int32_t base, std::optional<std::string> name,
                 bool orcs = true, uint32_t team = 0) {
    fc::FactionInfo info;
    info.reputation_index = list_id;
    // The mask and the base standing are set at the same index, 1, since a base applies to the
    // races of the mask beside it. The other places keep their defaults.
    info.race_masks[1] = orcs ? (1u << (kOrc - 1)) : (1u << (kHuman - 1));
    info.base[1] = base;
    info.team = team;
    catalog.factions[id] = info;
    // Without a name the faction is in the table but has no entry among the names, which is how
    // the nameless case is made.
    if (name) catalog.faction_names[id] = std::move(*name);
}

// Each faction stands for one rule of reputation_rows. The list id, the third argument, is the
// index of its entry in standings(), and -1 means it has none.
fc::FactionCatalog table() {
    fc::FactionCatalog catalog;
    add_faction(catalog, 76, 0, 3100, "Ashgate", true, 67);
    add_faction(catalog, 72, 1, -42000, "Tidehold", false);  // not for orcs
    add_faction(catalog, 369, 3, 0, "Saltmarsh", true, 169);
    add_faction(catalog, 21, 9, 0, "Ironreach");             // nothing sent for list id 9
    add_faction(catalog, 47, 5, -2500, "Thornvale");
    add_faction(catalog, 48, 6, -2500, "Duskfen");
    add_faction(catalog, 500, 2, 0, std::nullopt);           // nameless
    add_faction(catalog, 67, -1, 0, "Banner");               // no reputation list id
    catalog.faction_descriptions[76] = "The city's guard.";
    return catalog;
}

// The position of an entry is its list id. The standing sent is added to the faction's base:
// Ashgate has 3100 + 6000 = 9100 and Duskfen -2500 - 501 = -3001. Of the flag bits, 0x01 is shown,
// 0x02 at war, 0x08 header and 0x20 inactive.
qnet::Reputations standings() {
    qnet::Reputations reps;
    reps.entries = {
        {0x01, 6000},                // Ashgate: 9100, honoured
        {0x01 | 0x02, 0},            // Tidehold: never shown to an orc
        {0x01, 100},                 // the nameless faction
        {0x01 | 0x08 | 0x20, 50000}, // Saltmarsh: header bit, inactive, past the top
        {0x01, 0},                   // list id 4: no faction of the table
        {0x01 | 0x02, -500},         // Thornvale: -3000, at war, may make peace
        {0x01 | 0x02, -501},         // Duskfen: -3001, too low to make peace
    };
    return reps;
}

TEST(ReputationRows, OnlyTheFactionsOfThePlayerAreListedByFactionIdWithTheirStandingsAndFlags) {
    const ReputationState rows = reputation_rows(standings(), table(), kOrc, kWarrior, 3);
    // The watched list id is passed through as given.
    EXPECT_EQ(rows.watched, 3);
    struct Expect {
        std::string name;
        uint32_t faction;
        int32_t list_id;
        uint32_t team;
        int32_t value, lower, upper;
        uint8_t standing;
        bool shown, header, at_war, inactive, can_toggle;
    };
    // Rows come in order of faction id, not list id. Ironreach has no entry in the standings, so
    // it is listed with value 0 and not shown. Left out are Tidehold (not for orcs), faction 500
    // (no name) and Banner (no list id). Thornvale at -3000 can still make peace, while Duskfen
    // one point lower cannot. Saltmarsh keeps its value of 50000 although its bar ends at 43000.
    const std::vector<Expect> expected = {
        {"Ironreach", 21, 9, 0, 0, 0, 3000, 4, false, false, false, false, true},
        {"Thornvale", 47, 5, 0, -3000, -3000, 0, 3, true, false, true, false, true},
        {"Duskfen", 48, 6, 0, -3001, -6000, -3000, 2, true, false, true, false, false},
        {"Ashgate", 76, 0, 67, 9100, 9000, 21000, 6, true, false, false, false, true},
        {"Saltmarsh", 369, 3, 169, 50000, 42000, 43000, 8, true, true, false, true, true},
    };
    ASSERT_EQ(rows.factions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& row = rows.factions[i];
        const Expect& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(row.name, e.name);
        EXPECT_EQ(row.faction_id, e.faction);
        EXPECT_EQ(row.rep_list_id, e.list_id);
        EXPECT_EQ(row.parent_id, e.team);
        EXPECT_EQ(row.bar_value, e.value);
        EXPECT_EQ(row.bar_min, e.lower);
        EXPECT_EQ(row.bar_max, e.upper);
        EXPECT_EQ(row.standing_id, e.standing);
        EXPECT_EQ(row.visible, e.shown);
        EXPECT_EQ(row.is_header, e.header);
        EXPECT_EQ(row.at_war, e.at_war);
        EXPECT_EQ(row.inactive, e.inactive);
        EXPECT_EQ(row.can_toggle_at_war, e.can_toggle);
    }
    // Row 3 is Ashgate, the one faction with a description. A missing description gives an empty
    // string.
    EXPECT_EQ(rows.factions[3].description, "The city's guard.");
    EXPECT_EQ(rows.factions[0].description, "");

    // The peace-forced bit fixes the at-war state at any standing.
    qnet::Reputations forced = standings();
    // Entry 0 is Ashgate, which could be toggled before. Its standing is unchanged, so the result
    // depends on the new bit alone.
    forced.entries[0].flags |= 0x10;
    for (const auto& row : reputation_rows(forced, table(), kOrc, kWarrior, std::nullopt).factions) {
        if (row.faction_id == 76) {
            EXPECT_FALSE(row.can_toggle_at_war);
        }
    }
    // A human sees only the faction that applies to humans.
    const ReputationState human = reputation_rows(standings(), table(), kHuman, kWarrior, std::nullopt);
    // Tidehold has the human mask and the rest have the orc mask, so the same standings give a
    // different list for another race.
    ASSERT_EQ(human.factions.size(), 1u);
    EXPECT_EQ(human.factions[0].name, "Tidehold");
    EXPECT_TRUE(human.factions[0].at_war);
}

// A world with the faction table, the standings, a player object and a script host. Tests change
// one of these, run the feed, and look at the events that fired. The drain is run separately, as
// it works in the other direction, from the interface to the server.
struct ReputationWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    ReputationWorld() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(standings());
        w.insert_resource(target::relations::Factions{table()});
        install();
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{0x10}, qnet::ObjectStore{player_fields(std::nullopt)});
    }
    // Field 36 packs the race into its lowest byte and the class into the next, giving 0x102 for
    // an orc warrior. Field 1261 is the watched list id, with all bits set for no watch, because 0
    // is a valid list id.
    static qnet::ObjectFields player_fields(std::optional<uint32_t> watched) {
        return qnet::ObjectFields::from_pairs({{2, 0x19}, {36, uint32_t(kOrc) | (uint32_t(kWarrior) << 8)},
                                               {1261, watched.value_or(0xFFFFFFFFu)}});
    }
    // Replaces the player's whole object, so the race and class are written again with the watch.
    void watch(std::optional<uint32_t> list_id) { *w.get_mut<qnet::ObjectStore>(me) = {player_fields(list_id)}; }
    // Also used in the middle of a test to stand for a reloaded interface. It has to return void,
    // as ASSERT_TRUE returns from the function when it fails, and so cannot be used directly in
    // the constructor.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    std::string text(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    void feed() { systems.run<&feed_reputation>("feed_reputation"); }
    void drain() { systems.run<&drain_reputation_sends>("drain_reputation_sends"); }
    Lines events() { return app_test::tapped_lines(ui()); }
    // Takes the commands off the channel, so a second call returns just what was sent in between.
    Lines sent() {
        Lines out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    // The panel's row index of a faction by name, as the interface lists it.
    std::string row_of(std::string_view name) {
        // Row indexes in the interface count from 1 and need not match those of reputation_rows,
        // so tests look them up by name. The name goes into a quoted Lua string and must not
        // contain an apostrophe.
        return text(std::string("for i = 1, GetNumFactions() do if GetFactionInfo(i) == '") + std::string(name) +
                    "' then return tostring(i) end end return 'none'");
    }
};

TEST(ReputationFeed, PushesOnceWithUpdateFactionAndAgainOnlyForAChangeOrANewInterface) {
    ReputationWorld t;
    {
        const quarnel_fixtures::DebugLines debug;
        t.feed();
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_reputation:"), 0u) << "pushed without a word";
    }
    EXPECT_EQ(t.events(), Lines{"UPDATE_FACTION"});
    EXPECT_NE(t.row_of("Ashgate"), "none") << "the rows reached the panel";
    // The feed compares with what it pushed last, so further frames with the same rows and watch
    // fire no event.
    t.feed();
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "nothing changed";

    // List id 0 is Ashgate. It must count as a real watch and not be mistaken for none.
    t.watch(0);
    t.feed();
    EXPECT_EQ(t.events(), Lines{"UPDATE_FACTION"}) << "the watch alone";
    EXPECT_EQ(t.text("return tostring(GetWatchedFactionInfo())"), "Ashgate");
    t.feed();
    EXPECT_EQ(t.events(), Lines{});

    // New standings that leave every row as it was: rebuilt, not pushed.
    t.w.res_mut<qnet::Reputations>()->entries.push_back({0x01, 10});
    // The added entry gets index 7, and no faction in the table has that list id.
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
    // Ashgate goes from 9100 to 15100. That is still level 6 with the bar 9000 to 21000, so a
    // changed value alone is enough for a push.
    t.w.res_mut<qnet::Reputations>()->entries[0].standing = 12000;
    t.feed();
    EXPECT_EQ(t.events(), Lines{"UPDATE_FACTION"}) << "a changed standing";

    // The new script host starts with an empty panel. The rows are the same as at the last push,
    // so comparing them alone would wrongly keep the feed silent.
    t.install();
    t.feed();
    EXPECT_EQ(t.events(), Lines{"UPDATE_FACTION"}) << "a reloaded interface is told everything on its first frame";
    EXPECT_EQ(t.text("return tostring(GetWatchedFactionInfo())"), "Ashgate");
}

TEST(ReputationFeed, WaitsForTheFactionTableAndThePlayerAndThenTellsWhatChangedMeanwhile) {
    ReputationWorld t;
    // Without the table no rows can be built. The feed must not remember this frame as pushed, or
    // the update after the table returns would be lost.
    t.w.remove_resource<target::relations::Factions>();
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "no table, no rows";
    t.w.insert_resource(target::relations::Factions{table()});
    t.feed();
    EXPECT_EQ(t.events(), Lines{"UPDATE_FACTION"});

    // The player's object goes away while a standing changes; the change is told once it is back.
    const auto store = *t.w.get<qnet::ObjectStore>(t.me);
    t.w.remove<qnet::ObjectStore>(t.me);
    // Changes while the player's race and class cannot be read. The feed stays silent, yet must
    // still notice the difference from its last push once the object is back.
    t.w.res_mut<qnet::Reputations>()->entries[0].standing = 30000;
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
    t.w.insert(t.me, store);
    t.feed();
    EXPECT_EQ(t.events(), Lines{"UPDATE_FACTION"});
}

TEST(ReputationDrain, SendsTheInterfacesChangesInOrderAndNoWatchAsTheAllOnesListId) {
    ReputationWorld t;
    // The panel needs its rows before the script can refer to them by index.
    t.feed();
    const std::string thornvale = t.row_of("Thornvale"), duskfen = t.row_of("Duskfen");
    ASSERT_NE(thornvale, "none");
    ASSERT_NE(duskfen, "none");
    // The five calls are queued in the script host and nothing is sent until the drain.
    const auto queued = t.ui().eval("FactionToggleAtWar(" + thornvale + ") FactionToggleAtWar(" + duskfen + ") SetWatchedFactionIndex(" +
                thornvale + ") SetFactionInactive(" + thornvale + ") SetWatchedFactionIndex(0)");
    ASSERT_TRUE(queued.has_value()) << queued.error().message;
    t.drain();
    using K = qnet::ClientCommandKind;
    // The calls take row indexes, but the commands carry list ids, so Thornvale is 5 in each. It
    // is at war, so toggling sends false. Watching index 0 clears the watch and is sent as -1,
    // which has all bits set.
    const Lines expected = {
        qnet::ClientCommand::make<K::SetFactionAtWar>(5u, false).debug(),
        qnet::ClientCommand::make<K::SetWatchedFaction>(5).debug(),
        qnet::ClientCommand::make<K::SetFactionInactive>(5u, true).debug(),
        qnet::ClientCommand::make<K::SetWatchedFaction>(-1).debug(),
    };
    EXPECT_EQ(t.sent(), expected) << "Duskfen is too low to make peace: no send";
    // The first drain emptied the queue, so running it again must not repeat the commands.
    t.drain();
    EXPECT_EQ(t.sent(), Lines{}) << "each change is sent once";
}

}  // namespace
}  // namespace quarnel_app::ui_reputation
