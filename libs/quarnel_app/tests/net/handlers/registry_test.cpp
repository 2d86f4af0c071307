/*
 * Tests how queued session events reach the handlers registered for their kind, and what the full
 * registration table holds. The delivery tests register small handlers on a private world, send
 * events into its channel, call apply_net_updates once and read back the lines the handlers left
 * in the Trail resource. Handlers must be registered and events sent before that call, as it is
 * what runs them. The table test needs no world: it counts the rows and checks their order against
 * the list of game plug-ins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"

namespace net_handlers_registry_test_file {

namespace {

using namespace quarnel_app::net;
using handlers::NetHandlers;
using quarnel_protocol::events::SessionEvent;
using quarnel_protocol::events::SessionEventKind;
using K = SessionEventKind;

// The handlers' shared record; the order of its lines is the order in which they ran.
struct Trail {
    std::vector<std::string> lines;
};
// Never inserted into a world here, so a handler that asks for it cannot run.
struct Missing {};

// An ECS world joined to the channel that feeds it: the receiving end goes into NetEvents, and the
// test keeps the sending end.
struct World {
    engine::World w;
    std::pair<engine::Sender<SessionEvent>, engine::Receiver<SessionEvent>> channel = engine::unbounded<SessionEvent>();
    // Refers to this object's own channel, so it must be declared after it, and a copied World
    // would still send through the source's channel.
    engine::Sender<SessionEvent>& tx = channel.first;
    World() {
        w.insert_resource(NetEvents{channel.second});
        w.insert_resource(Trail{});
    }
    std::vector<std::string>& trail() { return w.res_mut<Trail>()->lines; }
};

SessionEvent disconnected(std::string text) {
    return SessionEvent(K::Disconnected, quarnel_protocol::events::Disconnected{std::move(text)});
}

TEST(HandlerRegistry, DeliversInArrivalOrderWithCommandsAppliedBetweenEvents) {
    World t;
    // The spawn goes through Commands and is therefore deferred; the counting handler below sees
    // the entity only if the commands are applied before the next event is delivered.
    handlers::net_handler(t.w, K::ObjectDestroyed, "t::spawn",
                          [](engine::In<SessionEvent> e, engine::Commands c, engine::ResMut<Trail> trail) {
                              const uint64_t g = e->get<quarnel_protocol::events::ObjectDestroyed>()->guid;
                              c.spawn(Guid{g});
                              trail->lines.push_back("spawn " + std::to_string(g));
                          });
    handlers::net_handler(t.w, K::Disconnected, "t::count",
                          [](engine::In<SessionEvent> e, engine::Query<const Guid&> q, engine::ResMut<Trail> trail) {
                              trail->lines.push_back(e->get<quarnel_protocol::events::Disconnected>()->text + " sees " +
                                                     std::to_string(q.count()));
                          });
    t.tx.send(SessionEvent(K::ObjectDestroyed, quarnel_protocol::events::ObjectDestroyed{1}));
    t.tx.send(disconnected("a"));
    t.tx.send(SessionEvent(K::ObjectDestroyed, quarnel_protocol::events::ObjectDestroyed{2}));
    t.tx.send(disconnected("b"));
    t.tx.send(SessionEvent(K::LoginStage));  // no handler: dropped without a word
    apply::apply_net_updates(t.w);
    // If the commands waited until the whole queue was done, both counts would read 0 instead of 1
    // and 2.
    EXPECT_EQ(t.trail(), (std::vector<std::string>{"spawn 1", "a sees 1", "spawn 2", "b sees 2"}));
    EXPECT_TRUE(t.w.has_resource<NetHandlers>());

    t.trail().clear();
    apply::apply_net_updates(t.w);  // nothing queued: nothing runs, the registry stays
    EXPECT_TRUE(t.trail().empty());
    // Two kinds have handlers, ObjectDestroyed and Disconnected; the unhandled LoginStage event
    // added no entry.
    EXPECT_EQ(t.w.res<NetHandlers>()->by_kind.size(), 2u);
}

TEST(HandlerRegistry, TwoHandlersSeeTheSameContentAndKindsKeepSeparateLocals) {
    World t;
    // One lambda serves three registrations, so the number after # shows whether they share the
    // Local. An event without a Disconnected payload prints "-".
    auto counting = [](engine::In<SessionEvent> e, engine::Local<int> seen, engine::ResMut<Trail> trail) {
        ++*seen;
        const auto* d = e->get<quarnel_protocol::events::Disconnected>();
        trail->lines.push_back(std::string(to_string(e->kind())) + " " + (d ? d->text : "-") + " #" +
                               std::to_string(*seen));
    };
    handlers::net_handler(t.w, K::Disconnected, "t::first", counting);
    handlers::net_handler(t.w, K::Disconnected, "t::second", counting);
    handlers::net_handler(t.w, K::LoggedOut, "t::first", counting);
    t.tx.send(disconnected("x"));
    t.tx.send(SessionEvent(K::LoggedOut));
    t.tx.send(disconnected("y"));
    apply::apply_net_updates(t.w);
    // Both handlers print x, so the first does not use up the event's content. LoggedOut starts at
    // #1 although t::first has already run once for Disconnected: the counter belongs to the
    // registration, not to the name.
    EXPECT_EQ(t.trail(), (std::vector<std::string>{"Disconnected x #1", "Disconnected x #1", "LoggedOut - #1",
                                                   "Disconnected y #2", "Disconnected y #2"}));
}

TEST(HandlerRegistry, AHandlerThatCannotRunIsLoggedEveryTimeAndOthersStillRun) {
    World t;
    handlers::net_handler(t.w, K::Disconnected, "quarnel_app::t::needs_missing",
                          [](engine::In<SessionEvent>, engine::Res<Missing>) {});
    handlers::net_handler(t.w, K::Disconnected, "t::after",
                          [](engine::In<SessionEvent>, engine::ResMut<Trail> trail) { trail->lines.push_back("ran"); });
    // The recent log lines are shared by the whole process, so older ones are cleared before
    // counting.
    engine::log::clear_recent();
    t.tx.send(disconnected("1"));
    t.tx.send(disconnected("2"));
    apply::apply_net_updates(t.w);
    EXPECT_EQ(t.trail().size(), 2u);
    size_t lines = 0;
    for (const std::string& l : engine::log::recent())
        if (l.find("net: handler `quarnel_app::t::needs_missing` did not run: ") != std::string::npos) ++lines;
    // One line for each of the two events: a failure is not reported just the first time, and it
    // does not keep t::after from running.
    EXPECT_EQ(lines, 2u);
}

TEST(TagSelfPlayer, MarksEveryEntityWithTheGuidOnce) {
    engine::World w;
    w.insert_resource(SelfGuid{});
    // Two entities carry the same GUID on purpose: the tag must reach both, not just the first
    // match.
    const engine::Entity a = w.spawn(Guid{5});
    const engine::Entity b = w.spawn(Guid{5});
    const engine::Entity other = w.spawn(Guid{6});
    const engine::SystemId id = w.register_system("tag", &apply::tag_self_player);
    ASSERT_TRUE(w.run_system(id));
    EXPECT_FALSE(w.has<SelfPlayer>(a));  // no GUID known yet
    // The same registered system runs again, so entities spawned before the GUID was known are
    // still tagged.
    w.res_mut<SelfGuid>()->guid = 5;
    ASSERT_TRUE(w.run_system(id));
    EXPECT_TRUE(w.has<SelfPlayer>(a));
    EXPECT_TRUE(w.has<SelfPlayer>(b));
    EXPECT_FALSE(w.has<SelfPlayer>(other));
}

// The registration table: coverage of every kind, the counts, and the orders the kinds with several
// handlers depend on.
TEST(RegistrationTable, CoversEveryKindInTheFixedOrders) {
    const auto table = handlers::registration_table();
    EXPECT_EQ(table.size(), 313u);
    std::set<std::string_view> handler_names, plugins;
    std::map<uint16_t, int> per_kind;
    for (const auto& r : table) {
        // Sets drop repeats, so their sizes count distinct names: 313 rows share 264 handler
        // names, which means some handlers serve several kinds.
        handler_names.insert(r.handler);
        plugins.insert(r.plugin);
        ++per_kind[r.kind];
        EXPECT_TRUE(r.handler.starts_with("quarnel_app::")) << r.handler;
        EXPECT_NE(r.handler.rfind("::on_"), std::string_view::npos) << r.handler;
    }
    EXPECT_EQ(handler_names.size(), 264u);
    EXPECT_EQ(plugins.size(), 49u);
    // Compared before the indexing below, because operator[] on a map would add an absent kind and
    // change the size.
    EXPECT_EQ(per_kind.size(), size_t(quarnel_protocol::events::kSessionEventKindCount));
    int single = 0, two = 0;
    for (auto [kind, n] : per_kind) {
        if (n == 1) ++single;
        if (n == 2) ++two;
    }
    EXPECT_EQ(single, 265);
    EXPECT_EQ(two, 9);
    // These counts account for the whole table: 265 * 1 + 9 * 2 + 30 = 313, so no other kind has
    // three or more handlers. A new registration shifts the total and at least one of these
    // numbers.
    EXPECT_EQ(per_kind[uint16_t(K::Disconnected)], 30);

    // The list keeps registration order, which is what the checks on its front, second and last
    // entries rely on.
    const auto disc = handlers::handlers_of(uint16_t(K::Disconnected));
    EXPECT_EQ(disc.front(), "quarnel_app::net::session::on_disconnected");
    EXPECT_EQ(disc[1], "quarnel_app::death::net::on_session_end");
    EXPECT_EQ(disc.back(), "quarnel_app::ui_chat::net::on_session_end");
    EXPECT_EQ(handlers::handlers_of(uint16_t(K::Connected)),
              (std::vector<std::string_view>{"quarnel_app::net::session::on_connected",
                                             "quarnel_app::ui_quest::net::on_login"}));
    EXPECT_EQ(handlers::handlers_of(uint16_t(K::AttackerState)).front(), "quarnel_app::combat_log::on_attacker_state");
    EXPECT_EQ(handlers::handlers_of(uint16_t(K::SpellLearned)).back(),
              "quarnel_app::ui_trainer::net::on_spell_learned");

    // The plug-ins register in the game group's order.
    const auto& members = quarnel_app::game_plugins::members();
    // A plug-in's index in the group, or members.size() when the name is not in it, which the
    // ASSERT_LT below turns into a failure.
    auto position = [&](std::string_view plugin) {
        return std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.name == plugin; }) -
               members.begin();
    };
    // Starts below index 0 so that the first row passes. Equal positions are allowed because one
    // plug-in may own many rows, but a row may not go back to an earlier plug-in: positions 0, 0,
    // 2 pass, 0, 2, 1 fail.
    ptrdiff_t last = -1;
    for (const auto& r : table) {
        const ptrdiff_t p = position(r.plugin);
        ASSERT_LT(p, ptrdiff_t(members.size())) << r.plugin;
        EXPECT_GE(p, last) << r.plugin;
        last = p;
    }
    EXPECT_EQ(handlers::registrations_of("NetPlugin").size(), 50u);
    EXPECT_EQ(handlers::registrations_of("NetPlugin").front().handler, "quarnel_app::net::world::on_weather");
}

}  // namespace
}  // namespace net_handlers_registry_test_file
