// The world's broadcasts as chat lines: which held defence channels hear defence news, the zone
// under attack, defence, server and restricted-chat broadcasts turned into lines, and the server
// message texts loaded at start-up.
#include "quarnel_app/interface/ui_chat/broadcast_feed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/interface/ui_chat/broadcast.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_chat_broadcast_feed_test_file {

namespace {

namespace bc = quarnel_app::ui_chat::broadcast;
namespace ch = quarnel_app::ui_chat::channels;
using quarnel_app::ui_chat::event::ChatEventKind;
using quarnel_app::ui_chat::feed::ChatLog;
using quarnel_fixtures::log_lines_with;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;
using Names = std::vector<std::string>;

// Held: the zone-based defence channel of Elwynn (12), a custom channel, the general channel and a
// suspended world-wide defence channel.
ch::ChannelState held_channels() {
    ch::ChannelState state;
    // Both defence rows carry 0x10000. The row that also has 0x2 takes a zone name and is bound to
    // that zone, while the one without it is heard everywhere.
    state.channels.rows = {
        {"General - %s", "General", 1, 0x3},
        {"LocalDefense - %s", "LocalDefense", 22, 0x10002},
        {"WorldDefense", "WorldDefense", 23, 0x10000},
    };
    // The claims take slots 1 to 4 in this order, and the expected target lists follow it.
    // "Raiders" matches no row, so it stands for a custom channel.
    state.claim_slot("LocalDefense - Elwynn");
    state.claim_slot("Raiders");
    state.claim_slot("General - Elwynn");
    state.claim_slot("WorldDefense");
    state.suspend_slot("WorldDefense");
    return state;
}

// The attacked zone is compared with the player's zone: 12 against 12 reaches both defence
// channels, 12 against 40 only the world-wide one. An unknown player zone counts as no match.
// WorldDefense is expected in each case although its slot is suspended, so suspension does not
// silence defence news.
TEST(DefenseTargets, WorldWideChannelsAlwaysZoneBasedOnesOnlyInTheirZone) {
    const ch::ChannelState state = held_channels();
    struct Case {
        uint32_t zone;
        std::optional<uint32_t> player_zone;
        Names targets;
    };
    const Case cases[] = {
        {12, 12, {"LocalDefense - Elwynn", "WorldDefense"}},
        {12, 40, {"WorldDefense"}},
        {12, std::nullopt, {"WorldDefense"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bc::defense_targets(state, c.zone, c.player_zone), c.targets)
            << c.zone << " with the player in " << c.player_zone.value_or(0);
    // Equal zones are not enough: with no slot held there is nobody to tell.
    EXPECT_TRUE(bc::defense_targets(ch::ChannelState{}, 12, 12).empty());
}

struct BroadcastWorld : ::testing::Test {
    engine::World w;
    engine::SystemId feed;

    BroadcastWorld() {
        // The log is both ends of the system under test: broadcasts are taken from its
        // `broadcasts` list and the finished lines are put in `pending`.
        w.init_resource<ChatLog>();
        w.insert_resource(held_channels());
        // Elwynn (12) with its village Goldshire (87), and Westfall (40).
        w.insert_resource(quarnel_app::area::AreaTableRes{AreaTableCatalog::from_rows({
            {12, AreaTableRow{.name = "Elwynn"}},
            {87, AreaTableRow{.name = "Goldshire", .parent_id = 12}},
            {40, AreaTableRow{.name = "Westfall"}},
            {41, AreaTableRow{}},
        })});
        // The player starts in the village, not in the zone itself, so a match with zone 12 needs
        // the step from area 87 to its parent.
        w.insert_resource(quarnel_world::terrain::CurrentArea{87});
        w.insert_resource(bc::ServerMessages{{{{3, "Shutdown in %s"}}}});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        // The line texts are globals of the interpreter. They are looked up when a broadcast is
        // handled, so a test can change or remove them between two runs.
        EXPECT_TRUE(vm_().eval("ZONE_UNDER_ATTACK = '%s is under attack!' ERR_CHAT_RESTRICTED = 'Muted.'"));
        feed = w.register_system("feed_broadcasts", &bc::feed_broadcasts);
    }
    // Dereferences without a check, so it must not be called once `drop_installed` has run.
    quarnel_ui::script::UiScript& vm_() { return *quarnel_app::ui_script::installed_vm(w); }
    ChatLog& log() { return *w.res_mut<ChatLog>(); }
    // Each queued line as "channel: text" ("System: text" for a System line), taken off the log.
    Names lines() {
        Names out;
        for (const auto& item : log().pending) {
            const auto* queued = std::get_if<quarnel_app::ui_chat::feed::pending::Event>(&item);
            // Pending items of other kinds are skipped here, yet the `clear` below removes them as
            // well.
            if (!queued) continue;
            const auto& line = queued->event;
            EXPECT_TRUE(line.kind == ChatEventKind::Channel || line.kind == ChatEventKind::System);
            out.push_back((line.kind == ChatEventKind::System ? std::string("System") : line.channel) + ": " + line.text);
        }
        // Emptying the log makes each call report just the lines queued since the previous call.
        log().pending.clear();
        return out;
    }
    // Replaces the waiting broadcasts instead of adding to them, then runs the system once. Lines
    // pile up in the log until `lines()` is called, so one check can cover several sends.
    void send(std::vector<bc::Broadcast> items) {
        log().broadcasts = std::move(items);
        ASSERT_TRUE(w.run_system(feed));
    }
};

TEST_F(BroadcastWorld, DefenceNewsGoesToTheChannelsOfTheAttackedZone) {
    const quarnel_fixtures::DebugLines debug;
    // A sub-area under attack concerns its zone, where the player stands.
    send({bc::ZoneUnderAttack{87}, bc::ZoneUnderAttack{999}, bc::ZoneUnderAttack{41}});
    // The targets come from the parent zone 12, but the text names the area that was reported, so
    // it reads Goldshire and not Elwynn. One broadcast gives one line for each target, in slot
    // order.
    EXPECT_EQ(lines(), (Names{"LocalDefense - Elwynn: Goldshire is under attack!", "WorldDefense: Goldshire is under attack!"}));
    EXPECT_EQ(log_lines_with("chat: ZONE_UNDER_ATTACK for unknown area 999"), 1u);
    // Area 41 has a row with an empty name and is treated just like 999, which has no row at all.
    EXPECT_EQ(log_lines_with("chat: ZONE_UNDER_ATTACK for unknown area 41"), 1u) << "an area without a name";
    // Broadcasts that could not be shown are consumed too, so they are not tried again on the next
    // run.
    EXPECT_TRUE(log().broadcasts.empty());

    // Defence news for Elwynn while the player stands in Westfall: the world-wide channel alone.
    w.res_mut<quarnel_world::terrain::CurrentArea>()->id = 40;
    // The defence text is passed on as it came, without a format. Area 87 again leads to zone 12,
    // which no longer matches the player's 40.
    send({bc::Defense{87, "Help!"}, bc::ZoneUnderAttack{12}});
    EXPECT_EQ(lines(), (Names{"WorldDefense: Help!", "WorldDefense: Elwynn is under attack!"}));

    // Without the interface's text or the area table a zone under attack shows nothing.
    ASSERT_TRUE(vm_().eval("ZONE_UNDER_ATTACK = nil"));
    // The lines of this run are not collected here. The single line expected at the end therefore
    // also proves that this run stayed silent.
    send({bc::ZoneUnderAttack{87}});
    w.remove_resource<quarnel_app::area::AreaTableRes>();
    ASSERT_TRUE(vm_().eval("ZONE_UNDER_ATTACK = '%s!'"));
    // With the area table gone, the world-wide channel still gets defence text, since it needs
    // neither an area name nor a zone match.
    send({bc::ZoneUnderAttack{87}, bc::Defense{12, "Still here"}});
    EXPECT_EQ(lines(), (Names{"WorldDefense: Still here"}));
}

TEST_F(BroadcastWorld, ServerMessagesAndTheRestrictedNoticeAreSystemLines) {
    const quarnel_fixtures::DebugLines debug;
    send({bc::Server{3, "5 minutes"}, bc::Server{3, ""}, bc::Server{77, "hi"}, bc::ChatRestricted{}});
    // Message 3 has its %s filled with the parameter, but an empty parameter leaves the pattern
    // untouched. The unknown id 77 falls back to the number in brackets and the raw text, giving
    // "[77]: hi"; the leading "System: " comes from `lines()`.
    EXPECT_EQ(lines(), (Names{"System: Shutdown in 5 minutes", "System: Shutdown in %s", "System: [77]: hi",
                              "System: Muted."}));

    w.remove_resource<bc::ServerMessages>();
    ASSERT_TRUE(vm_().eval("ERR_CHAT_RESTRICTED = nil"));
    send({bc::Server{3, "later"}, bc::ChatRestricted{}});
    // The missing catalogue and the missing notice text each drop their own broadcast; neither
    // holds up the queue.
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(log_lines_with("chat: SMSG_SERVER_MESSAGE 3 dropped: no catalog"), 1u);

    // Without an interface the broadcasts wait.
    quarnel_app::ui_script::drop_installed(w);
    // The system still reports a successful run without an interpreter, so the check inside `send`
    // passes. Only the untouched queue shows that nothing was handled.
    send({bc::ChatRestricted{}});
    EXPECT_EQ(log().broadcasts.size(), 1u);
}

TEST(ServerMessagesLoading, TheTextsFromTheGameDataOrAWarning) {
    // Ten columns: the id and one localized text, which fills the other nine.
    quarnel_fixtures::DbcWriter table(10);
    table.row({3u, quarnel_fixtures::loc("Shutdown in %s")});
    table.row({4u, quarnel_fixtures::loc("Restart in %s")});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\ServerMessages.dbc", table.bytes()}});
    // This chain holds one unrelated file, so the assets are present but the table cannot be read
    // from them.
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});

    engine::World world;
    const auto load = world.register_system("load", &bc::load_server_messages);
    // Earlier tests in the same process may have logged lines, and the check for an empty log
    // below would count them.
    engine::log::clear_recent();
    ASSERT_TRUE(world.run_system(load));
    EXPECT_EQ(world.res<bc::ServerMessages>(), nullptr) << "no game data: nothing happens";
    EXPECT_TRUE(engine::log::recent().empty());

    world.insert_resource(quarnel_assets::WorldAssets(empty.shared()));
    ASSERT_TRUE(world.run_system(load));
    // After a failed read the resource is left absent, not inserted empty. That is the state in
    // which the feed drops server messages.
    EXPECT_EQ(world.res<bc::ServerMessages>(), nullptr);
    EXPECT_EQ(log_lines_with("chat: ServerMessages.dbc failed to load: reading ServerMessages.dbc"), 1u);

    // Swapping the chain in place lets the same system succeed after its failure, so an earlier
    // warning does not block a later load.
    world.res_mut<quarnel_assets::WorldAssets>()->chain = data.shared();
    ASSERT_TRUE(world.run_system(load));
    // Stops the test here on failure, because the next check dereferences the pointer.
    ASSERT_NE(world.res<bc::ServerMessages>(), nullptr);
    EXPECT_EQ(world.res<bc::ServerMessages>()->catalog.compose(4, "1:00"), "Restart in 1:00");
    EXPECT_EQ(log_lines_with("chat: 2 ServerMessages rows"), 1u);
}

}  // namespace
}  // namespace interface_ui_chat_broadcast_feed_test_file
