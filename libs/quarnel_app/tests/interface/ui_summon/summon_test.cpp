// The summon offer over a real script host on a real-time clock the test steps: the latch and its
// countdown, the one "CONFIRM_SUMMON" per offer, the requests dropped while dead or a ghost, the
// answers to the server and the end of the session.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_summon/feed.hpp"
#include "quarnel_app/interface/ui_summon/plugin.hpp"
#include "quarnel_app/interface/ui_summon/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_summon {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

// Only kWarlock is put in the name cache and only kIronforge has an area row, so kPriest and
// kNowhere stand for a summoner and an area the client cannot name.
constexpr uint64_t kMe = 0x11, kWarlock = 0x22, kPriest = 0x33;
constexpr uint32_t kIronforge = 1537, kNowhere = 4444;

area::AreaTableRes areas() {
    AreaTableRow r;
    r.name = "Ironforge";
    return {AreaTableCatalog::from_rows({{kIronforge, r}})};
}

// Members are built in declaration order: `w` is bound to the world of `app`, and `systems` is
// built on `w`, so `app` has to stay first.
struct SummonWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    // The sender goes into NetCommands and the receiver stays here, so a test can read back what
    // the systems sent.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    explicit SummonWorld(std::optional<ObjectFields> me = ObjectFields::from_pairs({{22, 100}, {28, 100}})) {
        // The plugin comes first because the name cache filled below is never inserted by this
        // constructor and must already exist.
        app.add_plugin(UiSummonPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(engine::RealTime{});
        // With a clock starting at 0 a deadline would equal the plain delay, and a mix-up of the
        // two would go unseen.
        w.res_mut<engine::RealTime>()->update_with_duration(std::chrono::seconds(40));  // the clock is not at 0
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(areas());
        w.res_mut<names::NameCache>()->insert_player(kWarlock, "Morvena", std::nullopt);
        // Without `me` the index gets no entry for kMe, which is how a test makes the own player
        // invisible to the client.
        if (me) w.res_mut<qnet::GuidIndex>()->map[kMe] = w.spawn(qnet::ObjectStore{*me});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        // The tap is switched on before the host enters the world, so no event fired later can be
        // missed.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    std::string eval(std::string_view code) { return quarnel_app::testing::eval_text(ui(), code); }
    // What the interface's summon functions read: summoner, area, seconds left.
    std::string shown() {
        // Joining nil with `..` raises an error in Lua, so an unknown name or area must come back
        // as an empty string, as in "||30".
        return eval("return GetSummonConfirmSummoner() .. '|' .. GetSummonConfirmAreaName() .. '|' .. "
                    "GetSummonConfirmTimeLeft()");
    }
    void request(uint64_t summoner, uint32_t area, uint32_t delay_ms) {
        quarnel_app::testing::dispatch_event(w, K::SummonRequest,
                                             quarnel_protocol::messages::progression::SummonRequest{summoner, area, delay_ms});
    }
    // One frame, `ms` after the last one on the real clock.
    void frame(uint32_t ms) {
        // The clock moves before the systems run, so they count with the new time; `frame(0)` runs
        // them with no time passed.
        w.res_mut<engine::RealTime>()->update_with_duration(std::chrono::milliseconds(ms));
        // The systems are called by hand, not through the app's schedule, so this order must match
        // the one the plugin test checks. Ending the session first keeps the feed from working on
        // an offer a disconnect has just ended.
        systems.run<&end_session_summon>("end_session_summon");
        systems.run<&feed_summon>("feed_summon");
        systems.run<&drain_summon>("drain_summon");
    }
    // Reading takes the events away, so each call returns only those fired since the previous one.
    Lines events() { return app_test::tapped_lines(ui()); }
    std::vector<uint64_t> answered() {
        std::vector<uint64_t> out;
        // This empties the channel: commands of other kinds are taken too, but only summon answers
        // are returned.
        for (const auto& c : app_test::take_sent(channel.second))
            if (const auto* f = c.get<qnet::ClientCommandKind::SummonResponse>()) out.push_back(std::get<0>(*f));
        return out;
    }
};

TEST(SummonPlugin, RegistersItsHandlerAndEndsTheSessionBeforeTheFeed) {
    SummonWorld t;
    quarnel_app::testing::expect_table_handlers(t.w, {K::SummonRequest}, "UiSummonPlugin");
    quarnel_app::testing::expect_walk_away_before_feed(t.w, "quarnel_app::ui_summon::end_session_summon",
                                                       "quarnel_app::ui_summon::feed_summon",
                                                       "quarnel_app::ui_summon::drain_summon");
}

TEST(SummonFeed, TheTimeLeftCountsDownInRealTimeAndStaysAtZeroAfterExpiry) {
    SummonWorld t;
    t.request(kWarlock, kIronforge, 120000);
    t.frame(0);
    EXPECT_EQ(t.events(), Lines{"CONFIRM_SUMMON"});
    EXPECT_EQ(t.shown(), "Morvena|Ironforge|120");
    // Each step adds to the ones before. After 0.5 s, 119.5 s are left and 119 is shown; at 30 s
    // it is 90; at 119.999 s the last millisecond shows as 0, and the count never goes below that.
    const std::pair<uint32_t, const char*> steps[] = {
        {500, "Morvena|Ironforge|119"}, {29500, "Morvena|Ironforge|90"}, {89999, "Morvena|Ironforge|0"},
        {1, "Morvena|Ironforge|0"},     {60000, "Morvena|Ironforge|0"},
    };
    for (const auto& [ms, shown] : steps) {
        t.frame(ms);
        EXPECT_EQ(t.shown(), shown) << ms;
    }
    EXPECT_TRUE(t.events().empty());  // one event per offer
    EXPECT_EQ(t.w.res<SummonState>()->summoner, kWarlock);  // latched after expiry

    // The expired offer is still latched here; a new request replaces it and fires its own event.
    t.request(kPriest, kNowhere, 30000);
    t.frame(0);
    EXPECT_EQ(t.events(), Lines{"CONFIRM_SUMMON"});
    EXPECT_EQ(t.shown(), "||30");  // the name is asked for, the area unknown
}

TEST(SummonFeed, TimeLeftIsWholeMillisecondsClampedToTheU32Range) {
    const double kNan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> expires_at;
        double now;
        uint32_t left;
    };
    // No deadline, a past one and NaN all give 0. From 9.9996 to 10.0 there is 0.4 ms, less than a
    // whole one, so 0 as well. A deadline 1e7 s ahead is 1e10 ms, more than a uint32_t holds, and
    // is clamped to its maximum.
    const Case cases[] = {
        {std::nullopt, 5.0, 0},      {10.0, 12.0, 0},         {10.0, 10.0, 0},
        {10.0, 9.9996, 0},           {11.5, 10.0, 1500},      {10.0 + 1e7, 10.0, std::numeric_limits<uint32_t>::max()},
        {kNan, 10.0, 0},             {130.0, 10.0, 120000},
    };
    // A missing deadline is printed as -1 in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(time_left_ms(c.expires_at, c.now), c.left) << c.expires_at.value_or(-1) << " at " << c.now;
}

// While dead or a ghost the offer is dropped; a player the client cannot see counts as alive.
TEST(SummonRequest, AnOfferWhileDeadOrAGhostIsDropped) {
    struct Case {
        const char* what;
        // Empty fields mean a player object that carries no values; nullopt means no object at
        // all.
        std::optional<ObjectFields> me;
        bool latched;
    };
    // The ghost has 1 in field 22, so a test for zero alone would let it through; field 190
    // decides. A field 22 that was never sent must not be read as 0, or a living player would lose
    // the offer.
    const Case cases[] = {
        {"alive", ObjectFields::from_pairs({{22, 100}, {28, 100}}), true},
        {"dead", ObjectFields::from_pairs({{22, 0}, {28, 100}}), false},
        {"a ghost", ObjectFields::from_pairs({{22, 1}, {28, 100}, {190, 0x10}}), false},
        {"no health sent", ObjectFields{}, true},
        {"not in sight", std::nullopt, true},
    };
    for (const Case& c : cases) {
        // The log capture has to exist before the request, since the dropped offer is checked by
        // its log line.
        quarnel_fixtures::DebugLines debug;
        SummonWorld t(c.me);
        t.request(kWarlock, kIronforge, 60000);
        t.frame(0);
        EXPECT_EQ(t.events(), c.latched ? Lines{"CONFIRM_SUMMON"} : Lines{}) << c.what;
        EXPECT_EQ(t.w.res<SummonState>()->summoner, c.latched ? kWarlock : 0u) << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_summon: summon request from 0x22 dropped — we are dead or a ghost"),
                  c.latched ? 0u : 1u)
            << c.what;
    }
}

// Each ConfirmSummon call is one answer; the offer stays latched and can be answered again.
TEST(SummonAnswers, EveryConfirmationSendsOneAnswer) {
    SummonWorld t;
    t.request(kWarlock, kIronforge, 60000);
    t.frame(0);
    // Both calls wait for the drain of the next frame and are not merged into one answer.
    quarnel_app::testing::expect_eval(t.ui(), "ConfirmSummon(); ConfirmSummon()");
    t.frame(16);
    EXPECT_EQ(t.answered(), (std::vector<uint64_t>{kWarlock, kWarlock}));
    // Calls already answered are used up, so a further frame sends nothing.
    t.frame(16);
    EXPECT_TRUE(t.answered().empty());
    quarnel_app::testing::expect_eval(t.ui(), "ConfirmSummon()");
    t.frame(16);
    EXPECT_EQ(t.answered(), std::vector<uint64_t>{kWarlock});
}

// With no summoner to name, the call is used up without a command and leaves one log line.
TEST(SummonAnswers, AConfirmationWithNothingLatchedIsOnlyLogged) {
    quarnel_fixtures::DebugLines debug;
    SummonWorld t;
    quarnel_app::testing::expect_eval(t.ui(), "ConfirmSummon()");
    t.frame(16);
    EXPECT_TRUE(t.answered().empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_summon: ConfirmSummon() with nothing latched — nothing to answer with"),
              1u);
}

// A disconnect clears the offer; the interface keeps what it was last told, which stops counting.
TEST(SummonSession, ADisconnectClearsTheOfferAndTheFeedFallsSilent) {
    SummonWorld t;
    t.request(kWarlock, kIronforge, 60000);
    t.frame(0);
    t.frame(10000);
    EXPECT_EQ(t.shown(), "Morvena|Ironforge|50");
    // The message is only written here; the next frame handles it, ending the session before the
    // feed runs.
    t.w.write(qnet::DisconnectedMessage{"gone", false, false});
    t.frame(5000);
    EXPECT_EQ(*t.w.res<SummonState>(), SummonState{});
    t.frame(5000);
    // 20 s of the 60 have passed, yet the text still says 50 as it did after 10 s: with the offer
    // gone the feed no longer updates it.
    EXPECT_EQ(t.shown(), "Morvena|Ironforge|50");
    quarnel_app::testing::expect_eval(t.ui(), "ConfirmSummon()");
    t.frame(16);
    EXPECT_TRUE(t.answered().empty());
    // The events were not read earlier in this test, so the one line is the offer's own and the
    // disconnect added none.
    EXPECT_EQ(t.events(), Lines{"CONFIRM_SUMMON"});
}

}  // namespace
}  // namespace quarnel_app::ui_summon
