// The honour feed over a real script host: the player's own statistics with their kills and rank
// events, the inspected player's answer shown while the inspect token names its player, and the
// interface's requests sent once per frame for the resolved target.
#include "quarnel_app/interface/ui_honor/feed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_honor {
namespace {

namespace qnet = ::quarnel_app::net;
namespace msg = quarnel_protocol::messages::pvp;
using Strings = std::vector<std::string>;
using ::quarnel_app::ui_pet::testing::Registered;

// Runs the honour feed against a hand-built world with a real script host. A test changes the
// player's fields, the selected target or the inspect record, calls frame to run the feed once,
// and then compares the event names fired, the values Lua reads back and the commands queued.
// Reading events or commands also removes them, so each check sees only what happened since the
// one before.
constexpr uint64_t kMe = 0x1, kRival = 0x42, kOther = 0x43;
constexpr uint16_t kSessionKills = 1250, kThisWeekContribution = 1254, kPvpRank = 195, kRankBar = 1260;

// The world is declared before the feed, which is registered on it while the members are built.
// The resources are inserted only afterwards, in the constructor body, which is early enough
// because the feed first runs in frame().
struct HonorWorld {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;
    Registered feed{w, &feed_honor};

    HonorWorld() {
        reload();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(target::Selection{});
        w.insert_resource(ui_inspect::InspectTarget{});
        w.init_resource<InspectHonor>();
        w.init_resource<HonorFeedState>();
        // The kill fields pack two counts into one word, low half first: 3 | (1 << 16) is read
        // back in Lua as 3,1. The rank values differ in their top byte.
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19},
                                                                       {kPvpRank, 0x05000000},
                                                                       {kSessionKills, 3 | (1u << 16)},
                                                                       {1251, 7 | (2u << 16)},
                                                                       {1255, 900},
                                                                       {kRankBar, 128}})});
    }
    // Replaces the script host and leaves the rest of the world alone. The event tap belongs to
    // the host, so it is set again each time; frame() reads the fired events through it.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        w.insert_non_send_resource(std::move(*vm));
    }
    // Looked up on each call, because reload() replaces the host; do not keep the reference across
    // a reload.
    quarnel_ui::script::UiScript& host() { return *w.non_send_mut<quarnel_ui::script::UiScript>(); }
    // A script error comes back as text, so a failing call shows its message in the comparison.
    std::string lua(const std::string& code) {
        const auto text = host().eval_string(code);
        return text ? *text : "error: " + text.error().message;
    }
    qnet::ObjectFields& fields() { return w.get_mut<qnet::ObjectStore>(me)->fields; }
    // Event arguments are dropped; names keep the order in which they fired, which the comparisons
    // rely on.
    Strings frame() {
        feed.run();
        Strings out;
        for (auto& [name, args] : host().take_tapped_events()) out.push_back(name);
        return out;
    }
    Strings sent() {
        Strings out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    // Both parts are needed: the token says whom to inspect, and "target" leads to the player in
    // the selection.
    void inspect(uint64_t guid) {
        w.res_mut<target::Selection>()->target = guid;
        w.res_mut<ui_inspect::InspectTarget>()->token = "target";
    }
    // Puts the record where the feed looks for it, without a network message. The values are
    // distinct so that the Lua result shows which part landed where.
    void answer(uint64_t guid) {
        msg::InspectHonorStats r;
        r.player = guid;
        r.first_byte = 9;
        r.first_word = 4 | (2u << 16);
        r.shorts = {11, 1, 22, 2, 33, 3};
        r.words = {1000, 10, 500, 600, 700, 12};
        r.last_byte = 64;
        w.res_mut<InspectHonor>()->record = r;
    }
};

const Strings kBoth{"PLAYER_PVP_KILLS_CHANGED", "PLAYER_PVP_RANK_CHANGED"};

TEST(HonorFeed, OwnStatisticsFireOnlyTheEventsOfWhatChanged) {
    HonorWorld t;
    EXPECT_EQ(t.frame(), kBoth);
    EXPECT_EQ(t.lua("return table.concat({GetPVPSessionStats()}, ',')"), "3,1");
    EXPECT_EQ(t.lua("return table.concat({GetPVPYesterdayStats()}, ',')"), "7,2,0");
    EXPECT_EQ(t.frame(), Strings{});

    struct Case {
        const char* what;
        uint16_t field;
        uint32_t value;
        Strings events;
    };
    // The cases run in order on one world and their changes stay, so each frame differs from the
    // last by one field. In the first, the low half goes from 3 to 4 and the high half stays 1.
    const Case cases[] = {
        {"a kill today", kSessionKills, 4 | (1u << 16), {"PLAYER_PVP_KILLS_CHANGED"}},
        {"rank progress", kRankBar, 129, {"PLAYER_PVP_RANK_CHANGED"}},
        {"a new PvP rank", kPvpRank, 0x06000000, {"PLAYER_PVP_RANK_CHANGED"}},
        {"honour earned this week: pushed, no event", kThisWeekContribution, 250, {}},
    };
    for (const Case& c : cases) {
        t.fields().insert(c.field, c.value);
        EXPECT_EQ(t.frame(), c.events) << c.what;
    }
    EXPECT_EQ(t.lua("local _, honour = GetPVPThisWeekStats() return tostring(honour)"), "250");

    // No field has changed here; the new host alone makes the feed push and fire everything again.
    t.reload();
    EXPECT_EQ(t.frame(), kBoth) << "a reloaded interface is told again";

    HonorWorld unknown;
    // Replaces all the fields, leaving out the kills; even the rank event then waits.
    unknown.fields() = qnet::ObjectFields::from_pairs({{2, 0x19}});
    EXPECT_EQ(unknown.frame(), Strings{}) << "nothing before today's kills are known";
}

TEST(HonorFeed, TheInspectedPlayersAnswerShowsWhileTheTokenNamesHim) {
    HonorWorld t;
    (void)t.frame();
    t.inspect(kRival);
    t.answer(kRival);
    EXPECT_EQ(t.frame(), Strings{"INSPECT_HONOR_UPDATE"});
    // 4,2 are the halves of first_word. Then come three pairs of a short and a word: 11,500,
    // 33,700 and 22,600. After them follow words 12, 1000 and 10, and first_byte 9. The shorts 1,
    // 2 and 3 and last_byte are not among these values.
    EXPECT_EQ(t.lua("return table.concat({GetInspectHonorData()}, ',')"), "4,2,11,500,33,700,22,600,12,1000,10,9");
    EXPECT_EQ(t.frame(), Strings{}) << "shown once";

    // The record still holds kRival while the target is now kOther. The feed drops it and fires
    // once, since the interface was showing it.
    t.inspect(kOther);
    EXPECT_EQ(t.frame(), Strings{"INSPECT_HONOR_UPDATE"}) << "another player: the stale answer goes";
    EXPECT_FALSE(t.w.res<InspectHonor>()->record);
    EXPECT_EQ(t.lua("return tostring(HasInspectHonorData())"), "nil");
    EXPECT_EQ(t.frame(), Strings{});

    // Nothing is on show now, so dropping this late answer fires no event.
    t.answer(kRival);
    EXPECT_EQ(t.frame(), Strings{}) << "an answer for someone no longer inspected is dropped unseen";
    EXPECT_FALSE(t.w.res<InspectHonor>()->record);
}

TEST(HonorFeed, RequestsAreSentOncePerFrameForAResolvedTarget) {
    HonorWorld t;
    t.inspect(kRival);
    quarnel_fixtures::DebugLines lines;
    ASSERT_EQ(t.lua("RequestInspectHonorData() RequestInspectHonorData() RequestInspectHonorData() return 'ok'"),
              "ok");
    (void)t.frame();
    // Three requests in one frame leave one command; 66 is 0x42, kRival.
    EXPECT_EQ(t.sent(), Strings{"InspectHonorStats { target: 66 }"});
    EXPECT_EQ(quarnel_fixtures::log_lines_with("honor: inspect-honor request -> 0x42"), 1u);

    HonorWorld lost;
    // This world has no party, so the token leads to no player: the request is logged and dropped.
    lost.w.res_mut<ui_inspect::InspectTarget>()->token = "party2";
    ASSERT_EQ(lost.lua("RequestInspectHonorData() return 'ok'"), "ok");
    (void)lost.frame();
    EXPECT_EQ(lost.sent(), Strings{});
    EXPECT_EQ(quarnel_fixtures::log_lines_with("honor: inspect-honor request with no resolvable target — not sent"),
              1u);
    // A request that went nowhere does not hold back the next one.
    lost.inspect(kRival);
    ASSERT_EQ(lost.lua("RequestInspectHonorData() return 'ok'"), "ok");
    (void)lost.frame();
    EXPECT_EQ(lost.sent(), Strings{"InspectHonorStats { target: 66 }"});
}

}  // namespace
}  // namespace quarnel_app::ui_honor
