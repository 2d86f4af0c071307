// The instance notices and the reset offer over a real script host: the server's messages as chat
// lines filled from the interface's strings, the dungeon left last (seen or reported), the instance
// type and the offer the interface reads, and its reset requests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_instance/lines.hpp"
#include "quarnel_app/interface/ui_instance/plugin.hpp"
#include "quarnel_app/interface/ui_instance/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_instance {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

// A continent, a named party dungeon, an unnamed one and a raid.
constexpr uint32_t kIsles = 0, kHollow = 33, kNameless = 34, kDepths = 409, kUnknownMap = 777;

// Type 0 is no instance, 1 a party dungeon and 2 a raid; only type 1 can lead to a reset offer.
// kNameless has an entry with an empty name and kUnknownMap has no entry, so the two ways to fall
// back to the map's number can be told apart.
std::shared_ptr<const quarnel_formats::maps::MapCatalog> catalog() {
    auto c = std::make_shared<quarnel_formats::maps::MapCatalog>();
    c->names = {{kIsles, "Green Isles"}, {kHollow, "Fang Hollow"}, {kNameless, ""}, {kDepths, "Ember Depths"}};
    c->instance_types = {{kIsles, 0}, {kHollow, 1}, {kNameless, 1}, {kDepths, 2}};
    return c;
}

// Plural texts carry the suffix _P1. RAID_INSTANCE_WARNING_MIN_P1 is left empty on purpose, so
// that a count of 5 minutes has to use the singular text.
constexpr const char* kStrings = R"lua(
RAID_INSTANCE_WARNING_HOURS = "%s resets in %d hour."
RAID_INSTANCE_WARNING_HOURS_P1 = "%s resets in %d hours."
RAID_INSTANCE_WARNING_MIN = "%s resets in %d minute."
RAID_INSTANCE_WARNING_MIN_P1 = ""
RAID_INSTANCE_WARNING_MIN_SOON = "%s resets in %d minute soon."
RAID_INSTANCE_WARNING_MIN_SOON_P1 = "%s resets in %d minutes soon."
RAID_INSTANCE_WELCOME = "Welcome to %s: %d d %d h %d m left."
INSTANCE_SAVED = "You are now saved."
INSTANCE_RESET_SUCCESS = "%s has been reset."
INSTANCE_RESET_FAILED = "%s cannot be reset: players inside."
INSTANCE_RESET_FAILED_OFFLINE = "%s cannot be reset: someone is offline."
INSTANCE_RESET_FAILED_ZONING = "%s cannot be reset: someone is zoning."
)lua";

// Loads the real plugin but runs its systems by hand, so a test decides what has happened before
// each frame. The usual course is to set map and clock, deliver events, call frame() and read the
// chat or the Lua side. The order of the members matters: w refers into app, and systems is built
// from w.
struct InstanceWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    // Kept for the life of the world so that each clock built by at() counts from the same
    // instant.
    engine::Instant start = engine::SteadyClock::now();

    // Without a catalogue the resource is left out altogether, not inserted empty. The clock is
    // set here so that a test which never calls at() still has one in its first frame.
    explicit InstanceWorld(bool with_catalog = true) {
        app.add_plugin(UiInstancePlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        if (with_catalog) w.insert_resource(quarnel_world::terrain::MapCatalogRes{catalog()});
        at(0);
        install();
    }
    // Also used to bring up a second host after the first was dropped. A new host knows none of
    // the strings, so they are evaluated again each time, and only after install_vm, because ui()
    // looks up the installed host.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        ui_script::install_vm(w, std::move(*vm));
        ::quarnel_app::testing::expect_eval(ui(), kStrings);
    }
    // Needs an installed host, so after drop_installed it must not be called until install() has
    // run again.
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    // The real clock `secs` seconds after start-up.
    void at(uint64_t secs) {
        // The seconds are absolute, not added to the previous call: at(10) followed by at(20)
        // gives 20. Each call builds a new clock, brings it to the start and then to start + secs,
        // and replaces the old one.
        engine::RealTime clock(start);
        clock.update(start);
        clock.update(start + std::chrono::seconds(secs));
        w.insert_resource(std::move(clock));
    }
    // No map means that the resource is absent. Map id 0 cannot stand for it, since kIsles is 0
    // and a real map.
    void on_map(std::optional<uint32_t> map) {
        if (map)
            w.insert_resource(quarnel_world::terrain::CurrentMap{*map});
        else
            w.remove_resource<quarnel_world::terrain::CurrentMap>();
    }
    // The vector is filled with push_back because an initializer list would copy the event instead
    // of moving it. The handlers run right here, before any system of the next frame.
    void deliver(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    void frame() {
        // The systems run once each in this fixed order, so a logout, a map change or a report set
        // up beforehand already shows in offered() after a single frame.
        systems.run<&clear_witness_on_logout>("clear_witness_on_logout");
        systems.run<&track_instance_state>("track_instance_state");
        systems.run<&feed_instance>("feed_instance");
        systems.run<&drain_instance>("drain_instance");
    }
    // The chat lines written since the last look, each with the check that it is a system line.
    Lines lines() {
        Lines out;
        auto& log = *w.res_mut<ui_chat::feed::ChatLog>();
        for (const auto& p : log.pending) {
            const auto* line = std::get_if<ui_chat::feed::pending::Event>(&p);
            // EXPECT_NE does not stop the test, so the check after it is needed to keep a pending
            // entry of another kind from being read through a null pointer.
            EXPECT_NE(line, nullptr);
            if (!line) continue;
            EXPECT_EQ(line->event.kind, ui_chat::event::ChatEventKind::System) << line->event.text;
            out.push_back(line->event.text);
        }
        // Clearing the log makes the next call return only newer lines.
        log.pending.clear();
        return out;
    }
    // Asks through Lua, as the interface would, so it shows what the last frame handed to the
    // host. The and/or form turns false and nil alike into 'false'.
    std::string offered() { return ::quarnel_app::testing::eval_text(ui(), "return CanShowResetInstances() and 'true' or 'false'"); }
    // Joins both return values into one text such as "true party". Lua cannot join nil to a
    // string, so a missing type would fail the evaluation.
    std::string inside() {
        return ::quarnel_app::testing::eval_text(ui(), "local a, b = IsInInstance(); return (a and 'true' or 'false') .. ' ' .. b");
    }
    const InstanceState& state() { return *w.res<InstanceState>(); }
};

// Time is in seconds; the type picks the wording: 1 hours, 2 minutes, 3 minutes soon and 4 the
// welcome.
ev::SessionEvent raid(uint32_t type, uint32_t map, uint32_t time) {
    return ev::SessionEvent(K::RaidInstanceMessage, msg::progression::RaidInstanceMessage{type, map, time});
}

TEST(InstancePlugin, RegistersTheTablesHandlers) {
    // Building the world adds the plugin, which is what registers the handlers. The list names the
    // six kinds of event that the other tests deliver.
    InstanceWorld t;
    quarnel_app::testing::expect_table_handlers(t.w,
                                                {K::RaidInstanceMessage, K::InstanceSaveCreated, K::InstanceReset,
                                                 K::InstanceResetFailed, K::UpdateLastInstance, K::UpdateInstanceOwnership},
                                                "UiInstancePlugin");
}

// Each server message as the chat line it makes (none for the unknown values and the keys that
// resolve to nothing), with the map's name, or its number when the catalogue has no name for it.
TEST(InstanceLines, ServerMessagesBecomeSystemChatLines) {
    struct Case {
        const char* what;
        ev::SessionEvent event;
        Lines shown;
        bool with_catalog = true;
    };
    // Times are rounded down: 7199 / 3600 is 1 hour, 179 / 60 is 2 minutes and 59 / 60 is 0. Only
    // a count of exactly 1 takes the singular, so 0 is plural. The welcome splits 90061 s into
    // 86400 + 3600 + 60 and drops the last second.
    Case cases[] = {
        {"7199 s is one hour, singular", raid(1, kDepths, 7199), {"Ember Depths resets in 1 hour."}},
        {"7200 s is two hours, plural", raid(1, kDepths, 7200), {"Ember Depths resets in 2 hours."}},
        {"an empty plural falls back to the key", raid(2, kDepths, 300), {"Ember Depths resets in 5 minute."}},
        {"minutes soon, plural", raid(3, kDepths, 179), {"Ember Depths resets in 2 minutes soon."}},
        {"minutes soon, 59 s is zero minutes, plural", raid(3, kDepths, 59), {"Ember Depths resets in 0 minutes soon."}},
        {"the welcome splits days, hours and minutes", raid(4, kDepths, 90061), {"Welcome to Ember Depths: 1 d 1 h 1 m left."}},
        {"an unknown type", raid(5, kDepths, 60), {}},
        {"a map without a name is its number", raid(1, kNameless, 3600), {"34 resets in 1 hour."}},
        {"a map the catalogue lacks is its number", raid(1, kUnknownMap, 3600), {"777 resets in 1 hour."}},
        {"no catalogue: the number", raid(1, kDepths, 3600), {"409 resets in 1 hour."}, false},
        {"saved", ev::SessionEvent(K::InstanceSaveCreated, msg::InstanceSaveCreated{0}), {"You are now saved."}},
        {"saved, debug notice", ev::SessionEvent(K::InstanceSaveCreated, msg::InstanceSaveCreated{1}),
         {"(Debug-Only Lock Notice) You are now saved."}},
        {"saved, unknown flag", ev::SessionEvent(K::InstanceSaveCreated, msg::InstanceSaveCreated{2}), {}},
        {"reset", ev::SessionEvent(K::InstanceReset, msg::InstanceReset{kHollow}), {"Fang Hollow has been reset."}},
        {"reset failed", ev::SessionEvent(K::InstanceResetFailed, msg::InstanceResetFailed{0, kHollow}),
         {"Fang Hollow cannot be reset: players inside."}},
        {"reset failed, offline", ev::SessionEvent(K::InstanceResetFailed, msg::InstanceResetFailed{1, kHollow}),
         {"Fang Hollow cannot be reset: someone is offline."}},
        {"reset failed, zoning", ev::SessionEvent(K::InstanceResetFailed, msg::InstanceResetFailed{2, kHollow}),
         {"Fang Hollow cannot be reset: someone is zoning."}},
        {"reset failed silently", ev::SessionEvent(K::InstanceResetFailed, msg::InstanceResetFailed{3, kHollow}), {}},
    };
    // The cases are not const because each event is moved out of its case, so a case can be played
    // only once.
    for (Case& c : cases) {
        InstanceWorld t(c.with_catalog);
        t.deliver(std::move(c.event));
        t.frame();
        EXPECT_EQ(t.lines(), c.shown) << c.what;
        // The queue has to be empty even where no chat line came out, or the entry would turn up
        // in a later frame.
        EXPECT_TRUE(t.state().lines.empty()) << c.what;
    }

    // A key the interface lacks makes no line; the next line still goes out.
    InstanceWorld t;
    ::quarnel_app::testing::expect_eval(t.ui(), "INSTANCE_SAVED = nil");
    // Both events wait for the same frame, with the one that cannot be resolved in front, so the
    // second shows that a missing string skips one line and does not end the run.
    t.deliver(ev::SessionEvent(K::InstanceSaveCreated, msg::InstanceSaveCreated{0}));
    t.deliver(ev::SessionEvent(K::InstanceReset, msg::InstanceReset{kHollow}));
    t.frame();
    EXPECT_EQ(t.lines(), (Lines{"Fang Hollow has been reset."}));
}

// The values that make no line say so in the debug log.
TEST(InstanceLines, UnknownValuesAreLoggedAsMakingNoLine) {
    struct Case {
        ev::SessionEvent event;
        const char* logged;
    };
    // Flag 2 and reason 3 are the first values past those that make a line, which are flags 0 and
    // 1 and reasons 0 to 2.
    Case cases[] = {
        {ev::SessionEvent(K::InstanceSaveCreated, msg::InstanceSaveCreated{2}),
         "ui_instance: SMSG_INSTANCE_SAVE_CREATED flag 2 has no arm — no line"},
        {ev::SessionEvent(K::InstanceResetFailed, msg::InstanceResetFailed{3, kHollow}),
         "ui_instance: SMSG_INSTANCE_RESET_FAILED reason 3 is INSTANCERESET_FAIL_SILENTLY or above — no line"},
    };
    for (Case& c : cases) {
        // Opened before the world and the delivery, so the message is caught whether the handler
        // or a later system writes it.
        quarnel_fixtures::DebugLines debug;
        InstanceWorld t;
        t.deliver(std::move(c.event));
        t.frame();
        EXPECT_EQ(quarnel_fixtures::log_lines_with(c.logged), 1u) << c.logged;
    }
}

// Lines that arrive while no interface exists are lost, not kept for the next one.
TEST(InstanceLines, LinesWithoutAnInterfaceAreLost) {
    InstanceWorld t;
    // The constructor has already installed a host, so it is taken out again before the event
    // arrives.
    ui_script::drop_installed(t.w);
    t.deliver(ev::SessionEvent(K::InstanceSaveCreated, msg::InstanceSaveCreated{0}));
    t.frame();
    // The frame without a host must empty the queue itself; a line left here would reach the chat
    // after the install below.
    EXPECT_TRUE(t.state().lines.empty());
    t.install();
    t.frame();
    EXPECT_EQ(t.lines(), Lines{});
}

// The reset offer over a course of map changes, server messages and time.
TEST(InstanceReset, TheOfferFollowsTheDungeonLeftLast) {
    // A step is one frame: the map and the time in force, then an event or a logout if there is
    // one. The offer is read after each step, so a case needs as many expected values as steps.
    struct Step {
        std::optional<uint32_t> map;
        uint64_t secs;
        std::optional<ev::SessionEvent> event = std::nullopt;
        bool logged_out = false;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> offered;  // after each step
        bool with_catalog = true;
    };
    // Ownership and reports of a last dungeon come from the server, while a leave seen by the
    // client comes from two steps with different maps. The cases below combine these sources.
    const auto owned = [](bool on) {
        return std::optional(ev::SessionEvent(K::UpdateInstanceOwnership, ev::UpdateInstanceOwnership{on}));
    };
    const auto reported = [](uint32_t map) {
        return std::optional(ev::SessionEvent(K::UpdateLastInstance, msg::UpdateLastInstance{map}));
    };
    const auto reset = [](uint32_t map) { return std::optional(ev::SessionEvent(K::InstanceReset, msg::InstanceReset{map})); };
    // The limit is inclusive: the leave is seen at 100 s, so the offer holds at 90100 and is gone
    // at 90101. A seen leave needs no ownership, but a reported dungeon does. A logout ends the
    // first kind of offer and leaves the second. Reports that come without a map are held, so the
    // offer appears only at 6 s, once kIsles is known.
    Case cases[] = {
        {"leaving a dungeon offers the reset for 90000 s",
         {{kHollow, 0}, {kIsles, 100}, {kIsles, 90100}, {kIsles, 90101}},
         {"false", "true", "true", "false"}},
        {"never inside a dungeon", {{kIsles, 0}, {kIsles, 10}}, {"false", "false"}},
        {"leaving a raid offers nothing", {{kDepths, 0}, {kIsles, 10}}, {"false", "false"}},
        {"back inside a dungeon the offer goes", {{kHollow, 0}, {kIsles, 10}, {kNameless, 20}}, {"false", "true", "false"}},
        {"a successful reset ends the offer", {{kHollow, 0}, {kIsles, 10}, {kIsles, 20, reset(kHollow)}}, {"false", "true", "false"}},
        {"a logout confirmation forgets the leave the client saw",
         {{kHollow, 0}, {kIsles, 10}, {kIsles, 20, std::nullopt, true}},
         {"false", "true", "false"}},
        {"a reported dungeon needs the ownership",
         {{kIsles, 0, reported(kHollow)}, {kIsles, 10, owned(true)}, {kIsles, 20, owned(false)}},
         {"false", "true", "false"}},
        {"the ownership outlives a logout",
         {{kIsles, 0, owned(true)}, {kIsles, 5, reported(kHollow)}, {kIsles, 10, std::nullopt, true}},
         {"false", "true", "true"}},
        {"a report of a raid is passed over", {{kIsles, 0, owned(true)}, {kIsles, 5, reported(kDepths)}}, {"false", "false"}},
        {"reports wait for a map", {{std::nullopt, 0, owned(true)}, {std::nullopt, 5, reported(kHollow)}, {kIsles, 6}},
         {"false", "false", "true"}},
        {"without a catalogue no dungeon is known", {{kHollow, 0, owned(true)}, {kIsles, 10, reported(kHollow)}}, {"false", "false"},
         false},
    };
    for (Case& c : cases) {
        InstanceWorld t(c.with_catalog);
        std::vector<std::string> offered;
        for (Step& s : c.steps) {
            // Map, clock and messages are all in place before the frame, so the systems judge them
            // together. The time set here becomes the leave time when this step is the one that
            // leaves.
            t.on_map(s.map);
            t.at(s.secs);
            if (s.event) t.deliver(std::move(*s.event));
            // The logout is written to the world as a message for the systems to read in the
            // frame, not sent through the session handlers like the events.
            if (s.logged_out) t.w.write(qnet::LoggedOutMessage{});
            t.frame();
            offered.push_back(t.offered());
        }
        EXPECT_EQ(offered, c.offered) << c.what;
    }
}

// A report of the dungeon the player is in is passed over; one of another dungeon is taken without
// counting as a leave the client saw.
TEST(InstanceReset, AReportOfTheMapThePlayerIsOnIsPassedOver) {
    InstanceWorld t;
    t.on_map(kHollow);
    t.deliver(ev::SessionEvent(K::UpdateLastInstance, msg::UpdateLastInstance{kHollow}));
    t.frame();
    // The report is dropped, not put off: neither the last dungeon nor the list of waiting reports
    // holds it, so it cannot come back once the player leaves.
    EXPECT_EQ(t.state().last_instance, std::nullopt);
    EXPECT_TRUE(t.state().reported_maps.empty());
    t.at(40);
    t.deliver(ev::SessionEvent(K::UpdateLastInstance, msg::UpdateLastInstance{kNameless}));
    t.frame();
    EXPECT_EQ(t.state().last_instance, std::optional<uint32_t>(kNameless));
    // For a reported dungeon the time starts when the report is taken, here 40 s, although the
    // player is still inside kHollow. With witnessed_leave false, an offer for it would rest on
    // ownership.
    EXPECT_EQ(t.state().left_at_secs, 40u);
    EXPECT_FALSE(t.state().witnessed_leave);
}

// The reset offer is kept once the player's map is gone; a clock earlier than the leave counts as
// no time passed.
TEST(InstanceReset, TheOfferRulesWithoutAMapOrWithAnEarlierClock) {
    // Calls the rule directly, with the state, the current map, the catalogue and the time in
    // seconds, so that combinations can be tried which are awkward to reach through frames. The
    // local pointer keeps the catalogue alive for the calls.
    const auto maps = catalog();
    InstanceState s;
    // Ownership is granted so that a refusal below must come from the map, the time or the kind of
    // dungeon.
    s.owns_instance = true;
    s.last_instance = kHollow;
    s.left_at_secs = 500;
    EXPECT_TRUE(can_reset_instances(s, std::nullopt, maps.get(), 10));
    // 90500 - 500 is exactly 90000 s, the last second of the offer, and 90501 below is one too
    // many. With no current map, even a missing catalogue does not end the offer.
    EXPECT_TRUE(can_reset_instances(s, std::nullopt, nullptr, 90500));
    EXPECT_FALSE(can_reset_instances(s, kIsles, nullptr, 600)) << "on a map the catalogue cannot judge";
    EXPECT_FALSE(can_reset_instances(s, std::nullopt, maps.get(), 90501));
    // Only 100 s have passed at 600, so this refusal is due to the raid type and not to the time.
    s.last_instance = kDepths;
    EXPECT_FALSE(can_reset_instances(s, std::nullopt, maps.get(), 600));
}

// The interface's instance type follows the current map; a map the catalogue lacks and no map are
// no instance.
TEST(InstanceReset, TheInstanceTypeFollowsTheMap) {
    struct Case {
        std::optional<uint32_t> map;
        bool with_catalog;
        const char* inside;
    };
    const Case cases[] = {
        {kHollow, true, "true party"},  {kDepths, true, "true raid"},   {kIsles, true, "false none"},
        {kUnknownMap, true, "false none"}, {std::nullopt, true, "false none"}, {kHollow, false, "false none"},
    };
    for (const Case& c : cases) {
        InstanceWorld t(c.with_catalog);
        // Each case first spends a frame in the raid. With a catalogue the host then holds "true
        // raid", so "false none" has to be written by the second frame and cannot be a leftover
        // default.
        t.on_map(kDepths);
        t.frame();
        t.on_map(c.map);
        t.frame();
        // The failure text prints 0 for no map, the same number as kIsles.
        EXPECT_EQ(t.inside(), c.inside) << (c.map ? *c.map : 0u) << " catalogue " << c.with_catalog;
    }
}

// Each ResetInstances call sends one request.
TEST(InstanceReset, EachResetCallIsSent) {
    InstanceWorld t;
    ::quarnel_app::testing::expect_eval(t.ui(), "ResetInstances() ResetInstances()");
    // Both calls wait in the host until this frame, which sends two commands and does not merge
    // them into one.
    t.frame();
    EXPECT_EQ(app_test::take_sent_kinds(t.channel.second),
              (std::vector<qnet::ClientCommandKind>{qnet::ClientCommandKind::ResetInstances, qnet::ClientCommandKind::ResetInstances}));
    // The commands were taken from the channel above, so an empty result here shows that a later
    // frame does not send the requests again.
    t.frame();
    EXPECT_TRUE(app_test::take_sent_kinds(t.channel.second).empty());
}

}  // namespace
}  // namespace quarnel_app::ui_instance
