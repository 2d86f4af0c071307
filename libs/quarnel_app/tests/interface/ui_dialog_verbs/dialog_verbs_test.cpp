// The small dialogs over a real script host: the battleground queue's slot rules, the instance
// countdown and its stop lines, the interface's answers as client commands, the spirit healer the
// ghost picks and keeps, and the meeting stone's join checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/feed.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/meeting.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/plugin.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/poll.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/session.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace ui_dialog_verbs_test {
namespace {

namespace qnet = ::quarnel_app::net;
namespace dv = quarnel_app::ui_dialog_verbs;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using dv::BattlefieldQueue;
using dv::BattlefieldStatus;
using dv::Clock;

// kSelf is both the player's GUID and, in the group cases, the leader's GUID when the player
// leads; kLeader stands for someone else leading.
constexpr uint64_t kSelf = 0x10, kLeader = 0x20;
// Indices into an entity's ObjectFields, used as the first half of the pairs given to from_pairs.
// A wrong index would make a system read an absent field instead of the one the test sets.
constexpr uint16_t kLevel = 34, kFaction = 35, kUnitFlags = 46, kNpcFlags = 147, kPlayerFlags = 190, kMoney = 1176;
constexpr uint32_t kPlayerTemplate = 1, kFriendTemplate = 2, kFoeTemplate = 3;

// Relations rest on the group numbers alone: the player's faction_group 1 is matched by the
// friendly template's friend_group and by the foe's enemy_group. The spirit healer cases pick
// between guides through these two rows.
quarnel_app::target::relations::Factions factions() {
    using quarnel_formats::factions::FactionTemplate;
    FactionTemplate player, friendly, foe;
    player.faction_group = 1;
    friendly.friend_group = 1;
    foe.enemy_group = 1;
    return {quarnel_formats::factions::FactionCatalog::from_rows(
        {{kPlayerTemplate, player}, {kFriendTemplate, friendly}, {kFoeTemplate, foe}}, {})};
}

// A full app with the plugin, the resources its systems read, a script host and one player entity.
// Member order matters: w refers to the world inside app, and systems takes w, so both have to be
// declared after what they use.
struct DialogApp {
    engine::App app;
    engine::World& w = app.world();
    // Both ends are kept. The systems send through a copy of the first one, held in NetCommands,
    // and sent() reads the second.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    // The default level 20 lies inside the 15 to 25 range of the meeting stone tests, so a test
    // that does not set a level passes the level check.
    explicit DialogApp(uint32_t money = 0, bool ghost = false, uint32_t level = 20) {
        app.add_plugin(dv::UiDialogVerbsPlugin{});
        w.insert_resource(qnet::SelfGuid{kSelf});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<qnet::GuidIndex>();
        w.insert_resource(qnet::Reputations{});
        w.insert_resource(factions());
        w.init_resource<quarnel_app::ui_chat::feed::ChatLog>();
        w.init_resource<quarnel_app::sound::message::MessageSounds>();
        w.add_message<quarnel_app::tutorial::TutorialEvent>();
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        // The tap is a setting of the installed interpreter, so it can only be turned on after
        // install_vm; ui() dereferences the installed host without a check.
        ui().set_event_tap(true);
        // The player's state lives in these fields: money, level, faction and the ghost flag 0x10
        // in the player flags. A test that despawns this entity takes all of them away at once.
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19},
                                                                       {kLevel, level},
                                                                       {kFaction, kPlayerTemplate},
                                                                       {kMoney, money},
                                                                       {kPlayerFlags, ghost ? 0x10u : 0u}})},
                     engine::Transform{});
    }
    // Looked up on every call and not stored, because a test may install a second interpreter and
    // must then reach the new one.
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    quarnel_app::testing::NamedSystems systems{w};
    // Each system is registered once, so that what it keeps between runs is kept.
    template <auto F>
    void run(const char* name) {
        systems.run<F>(name);
    }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string value(std::string_view code) {
        const auto r = ui().eval(code);
        return r && !r->empty() ? r->front() : std::string("<none>");
    }
    // Dispatch runs the handlers at once, so the state is updated when this returns. The matching
    // interface events need a run of the feed as well.
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    // Empties the channel, so each call returns only the commands sent since the one before.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    // The fired events, each as its name with its first text argument.
    std::vector<std::string> events() {
        // Taking the tapped events also clears them. Many tests call this just to drop what the
        // setup raised.
        std::vector<std::string> out;
        for (auto& [name, args] : ui().take_tapped_events()) {
            std::string line = name;
            // A first argument that is not text, such as a number, is left out and the line is the
            // bare event name.
            if (!args.empty())
                if (const auto* text = std::get_if<std::string>(&args.front().value)) line += " " + *text;
            out.push_back(std::move(line));
        }
        return out;
    }
    // The number of system chat lines handed over since the last call.
    size_t chat_lines() { return std::exchange(res<quarnel_app::ui_chat::feed::ChatLog>().pending, {}).size(); }
    template <class R>
    R& res() { return *w.res_mut<R>(); }
    // The roster leaves the player out: four others make a group of five. Type 1 is what the raid
    // case passes; 0 is an ordinary group.
    void in_group(uint64_t leader, size_t others, uint8_t type = 0) {
        auto& g = w.init_resource<quarnel_app::ui_party::GroupState>();
        g.in_group = true;
        g.leader = leader;
        g.group_type = type;
        g.roster.resize(others);
    }
};

// Leaving out the last argument means a status without times, as for a queued slot. When given,
// the pair is the time until the instance expires, then the time it has already run, both in
// milliseconds.
BattlefieldStatus status(uint32_t slot, uint32_t map, uint32_t code,
                         std::optional<std::pair<uint32_t, uint32_t>> running = std::nullopt) {
    BattlefieldStatus s;
    s.queue_slot = slot;
    s.map = map;
    s.status = code;
    s.running_times = running;
    return s;
}

// One queue is carried through all steps, so each block starts from the state the one before it
// left. The order of the calls is part of the test.
TEST(DialogVerbsState, BattlefieldStatusFollowsTheSlotRules) {
    const auto now = Clock::now();
    BattlefieldQueue q;
    q.apply(status(3, 489, 1), now);
    EXPECT_FALSE(q.changed) << "slot 3 is out of range";
    EXPECT_TRUE(q.tutorials.empty());

    // Codes 1 and 2 each raise their own tutorial, 47 and 48, in the order the statuses arrive.
    // Slots 0 to 2 exist, and the untouched slot 2 must stay empty.
    q.apply(status(0, 489, 1), now);
    q.apply(status(1, 529, 2), now);
    EXPECT_EQ(q.tutorials, (std::vector<uint32_t>{47, 48}));
    EXPECT_TRUE(q.changed && q.slots[0] && q.slots[1] && !q.slots[2]);

    // In progress with both times 0: active, yet neither clock runs.
    q.apply(status(1, 529, 3, std::pair{0u, 0u}), now);
    // The active battleground is a pair of queue slot and map, here slot 1 and map 529.
    EXPECT_EQ(q.active, (std::pair{1u, 529u}));
    EXPECT_EQ(q.run_time_ms(now), 0u);
    EXPECT_EQ(q.instance_expiration_ms(now), 0u);

    // The run time is the reported 5000 ms plus what has passed since the status arrived, so 250
    // ms later it reads 5250. Asked for an instant before the arrival, it stays at 5000 and does
    // not go below it.
    q.apply(status(1, 529, 3, std::pair{120000u, 5000u}), now);
    EXPECT_EQ(q.instance_expiration_ms(now), 120000u);
    EXPECT_EQ(q.run_time_ms(now + std::chrono::milliseconds(250)), 5250u);
    EXPECT_EQ(q.run_time_ms(now - std::chrono::seconds(1)), 5000u) << "a start in the future adds nothing";
    EXPECT_TRUE(q.score_refresh);

    // Another slot's queued status stops the running battle's clocks, yet keeps it active.
    q.apply(status(0, 30, 1), now);
    EXPECT_EQ(q.instance_expiration_ms(now), 0u);
    EXPECT_EQ(q.run_time_ms(now), 0u);
    EXPECT_EQ(q.active, (std::pair{1u, 529u}));

    // Map 0 for the active slot stops the clocks but keeps the active battleground.
    q.apply(status(1, 529, 3, std::pair{120000u, 5000u}), now);
    // The status just before started the clocks again; without it this step would find nothing to
    // stop and would prove nothing.
    q.apply(status(1, 0, 0), now);
    EXPECT_FALSE(q.slots[1]);
    EXPECT_FALSE(q.run_clock || q.expires_at);
    EXPECT_EQ(q.active, (std::pair{1u, 529u}));

    // A queued status for the active slot forgets it.
    q.apply(status(1, 529, 1), now);
    // Compare with the map 0 status above, which empties the slot and still leaves the
    // battleground active: a status that names the map with code 1 is what clears it.
    EXPECT_FALSE(q.active);
}

// Times count only for the guide that was clicked last. Neither guide 0xB's time nor a zero time
// from the held guide 0xA may start the countdown.
TEST(DialogVerbsState, SpiritHealerTakesOnlyItsOwnGuidesTime) {
    const auto now = Clock::now();
    dv::AreaSpiritHealer h;
    h.click_guide(0xA);
    h.on_time(0xB, 30000, now);
    h.on_time(0xA, 0, now);
    EXPECT_FALSE(h.resurrect_at) << "another guide's time, or 0, changes nothing";
    h.on_time(0xA, 30000, now);
    EXPECT_TRUE(h.resurrect_at && h.in_range_pending);
    // Clicking a different guide while a countdown runs reports the old one as dropped, holds the
    // new one, and clears both the countdown and the pending in-range event, so that neither
    // carries over to 0xC.
    const auto clicked = h.click_guide(0xC);
    EXPECT_TRUE(clicked.dropped);
    EXPECT_EQ(clicked.held, 0xCu);
    EXPECT_FALSE(h.resurrect_at || h.in_range_pending);
}

// The pet-unlearn offer is an NPC window on its trainer: walking out of reach (or the trainer going
// away) forgets it and tells the server nothing; the check runs before the dialogs' feed.
TEST(DialogVerbsPetUnlearn, WalkingAwayFromTheTrainerForgetsTheOffer) {
    constexpr uint64_t kTrainer = 0xF130000300000003ull;
    struct Case {
        const char* what;
        std::optional<float> yards;  // none: the trainer is not replicated
        bool kept;
    } cases[] = {{"beside the trainer", 3.0f, true}, {"out of reach", 10.0f, false}, {"trainer gone", std::nullopt, false}};
    // A new app for each case, so that an offer or a system's memory from one case cannot reach
    // the next.
    for (const Case& c : cases) {
        DialogApp t;
        // A trainer that went away has neither an entity nor an entry in the GUID index, so the
        // range check has no position to measure.
        if (c.yards) {
            const auto e = t.w.spawn(qnet::Guid{kTrainer}, engine::Transform::from_translation({0.0f, 0.0f, -*c.yards}));
            t.res<qnet::GuidIndex>().map[kTrainer] = e;
        }
        // The offer comes in through the event handler, which stores the trainer and marks the
        // offer fresh. Forgetting it must clear both, or the feed could still announce an offer
        // that no longer exists.
        t.send(ev::SessionEvent(K::PetUnlearnConfirm, quarnel_protocol::messages::PetUnlearnConfirm{kTrainer, 500}));
        t.run<&quarnel_app::ui_session::close_npc_session_out_of_range<dv::PetUnlearnState>>("walk_away");
        EXPECT_EQ(t.res<dv::PetUnlearnState>().trainer.has_value(), c.kept) << c.what;
        EXPECT_EQ(t.res<dv::PetUnlearnState>().fresh, c.kept) << c.what;
        EXPECT_TRUE(t.sent().empty()) << c.what;
    }
    DialogApp t;
    const auto order = t.w.schedules().get(engine::Update)->order(t.w);
    // Returns the system's place in the schedule, or the size of the list when the name is not in
    // it.
    const auto at = [&](std::string_view name) { return std::ranges::find(order, name) - order.begin(); };
    EXPECT_LT(at("quarnel_app::ui_session::close_npc_session_out_of_range<PetUnlearnState>"),
              at("quarnel_app::ui_dialog_verbs::feed_dialog_verbs"));
    // The comparison above would also hold if the feed were not scheduled, since its place would
    // then be the list size. This check rules that out.
    EXPECT_NE(at("quarnel_app::ui_dialog_verbs::feed_dialog_verbs"), std::ptrdiff_t(order.size()));
}

TEST(DialogVerbsFeed, BootCountdownAndItsStopLines) {
    DialogApp t;
    // Only this one text is defined, so of the stop reasons below just number 2 can produce an
    // error line.
    t.eval("ERR_RAID_GROUP_FULL = 'The raid is full'");
    // 2900 ms shows as 2 whole seconds and goes on doing so until 900 ms have passed, which gives
    // the test room to run without a fixed clock.
    t.send({K::RaidGroupOnly, quarnel_protocol::messages::progression::RaidGroupOnly{2900, 1}});
    t.run<&dv::feed_dialog_verbs>("feed");
    EXPECT_EQ(t.value("GetInstanceBootTimeRemaining()"), "2") << "fractions are dropped";
    EXPECT_EQ(t.events(), (std::vector<std::string>{"INSTANCE_BOOT_START"}));

    // Moves the instant into the past instead of waiting; the remaining time must then stop at 0
    // and not wrap around to a huge number.
    t.res<dv::InstanceBoot>().boot_at = Clock::now() - std::chrono::seconds(1);
    t.run<&dv::feed_dialog_verbs>("feed");
    EXPECT_EQ(t.value("GetInstanceBootTimeRemaining()"), "0") << "a passed instant";

    struct Case {
        uint32_t reason;
        std::vector<std::string> events;
    } cases[] = {
        // The interface lacks ERR_RAID_GROUP_ONLY: the stop event only.
        {1, {"INSTANCE_BOOT_STOP"}},
        {2, {"INSTANCE_BOOT_STOP", "UI_ERROR_MESSAGE The raid is full"}},
        {3, {"INSTANCE_BOOT_STOP"}},
    };
    for (const Case& c : cases) {
        t.events();
        // A time of 0 means the countdown is over, and the reason picks the text. The second and
        // third cases arrive when it has already stopped and still raise the stop event, so the
        // event follows the message and not a change of state.
        t.send({K::RaidGroupOnly, quarnel_protocol::messages::progression::RaidGroupOnly{0, c.reason}});
        t.run<&dv::feed_dialog_verbs>("feed");
        EXPECT_EQ(t.events(), c.events) << c.reason;
        EXPECT_EQ(t.value("GetInstanceBootTimeRemaining()"), "0");
    }
}

TEST(DialogVerbsFeed, ANewInterfaceHearsOfOpenDialogsAndTheSessionsEndClosesThem) {
    DialogApp t;
    namespace msg = quarnel_protocol::messages;
    t.send({K::PetUnlearnConfirm, msg::PetUnlearnConfirm{0xF1, 250}});
    t.send({K::RaidGroupOnly, msg::progression::RaidGroupOnly{60000, 0}});
    // The guide has to be held before its time arrives, because a time for any other guide is
    // ignored.
    t.res<dv::AreaSpiritHealer>().guide = 0xAB;
    t.send({K::AreaSpiritHealerTime, msg::AreaSpiritHealerTime{0xAB, 30000}});
    t.send({K::BattlefieldStatus, status(0, 489, 1)});
    const std::vector<std::string> open{"CONFIRM_PET_UNLEARN", "INSTANCE_BOOT_START", "AREA_SPIRIT_HEALER_IN_RANGE",
                                        "UPDATE_BATTLEFIELD_STATUS"};
    t.run<&dv::feed_dialog_verbs>("feed");
    EXPECT_EQ(t.events(), open);
    t.run<&dv::feed_dialog_verbs>("feed");
    EXPECT_TRUE(t.events().empty()) << "each event once per raise";

    // Stands for an interface reload: the dialogs' state stays in the world while the new
    // interpreter knows nothing of it. The feed must notice the change and raise every open dialog
    // again. The tap has to be turned on again for the new interpreter.
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    quarnel_app::ui_script::install_vm(t.w, std::move(*vm));
    t.ui().set_event_tap(true);
    t.run<&dv::feed_dialog_verbs>("feed");
    EXPECT_EQ(t.events(), open) << "the reloaded interface";
    EXPECT_EQ(t.value("CheckPetUntrainerDist() and 1 or 0"), "1");

    // The session's end has to reach all the dialogs: the unlearn offer, the boot countdown and
    // the queue slots are each checked. The feed runs first because the script functions read what
    // it last handed to the host.
    t.send(ev::SessionEvent(K::Disconnected));
    t.run<&dv::feed_dialog_verbs>("feed");
    EXPECT_EQ(t.value("CheckPetUntrainerDist() and 1 or 0"), "0");
    EXPECT_EQ(t.value("GetInstanceBootTimeRemaining()"), "0");
    EXPECT_FALSE(t.res<BattlefieldQueue>().slots[0]);
}

// Each case sets state directly, runs script calls, then drains them and compares both the
// commands and the interface events. GUIDs print in decimal: 0xF1 is 241 and 0xAB is 171. Ports
// count from 1, so index 1 is slots[0] with map 489, while 0 and 4 lie outside the three slots and
// 2 names an empty one.
TEST(DialogVerbsRequests, EachAnswerBecomesItsClientCommand) {
    struct Case {
        const char* what;
        uint32_t money;
        // May be empty; an empty std::function must not be called, which is why the loop tests it
        // first.
        std::function<void(DialogApp&)> before;
        const char* calls;
        std::vector<std::string> sent;
        std::vector<std::string> events;
    } cases[] = {
        {"two confirmations with the money", 500,
         [](DialogApp& t) { t.res<dv::PetUnlearnState>() = {0xF1, 300, false}; },
         "ConfirmPetUnlearn() ConfirmPetUnlearn()", {"PetUnlearn { trainer: 241 }", "PetUnlearn { trainer: 241 }"}, {}},
        {"too poor", 100, [](DialogApp& t) { t.res<dv::PetUnlearnState>() = {0xF1, 300, false}; },
         "ConfirmPetUnlearn()", {}, {"UI_ERROR_MESSAGE You don't have enough money"}},
        {"nothing pending", 500, {}, "ConfirmPetUnlearn()", {}, {}},
        {"a free unlearn without the player's fields", 0,
         [](DialogApp& t) {
             // The values are trainer, cost and the fresh mark. With a cost of 0 there is nothing
             // to compare, so the command must go out even when no money can be read.
             t.res<dv::PetUnlearnState>() = {0xF1, 0, false};
             // Takes away the player's fields, money included, to show that the free unlearn does
             // not depend on them.
             t.w.despawn(t.me);
         },
         "ConfirmPetUnlearn()", {"PetUnlearn { trainer: 241 }"}, {}},
        {"spirit heal at a held guide", 0,
         [](DialogApp& t) {
             t.res<dv::AreaSpiritHealer>().guide = 0xAB;
             // Sets the host's side directly, without a feed. The next case does the same but
             // holds no guide, so the guide alone decides whether a command goes out.
             t.ui().set_area_spirit_healer(true, 0);
         },
         "AcceptAreaSpiritHeal()", {"AreaSpiritHealerQueue { healer: 171 }"}, {}},
        {"spirit heal without a guide", 0, [](DialogApp& t) { t.ui().set_area_spirit_healer(true, 0); },
         "AcceptAreaSpiritHeal()", {}, {}},
        {"ports by queue index", 0,
         [](DialogApp& t) { t.res<BattlefieldQueue>().slots[0] = std::pair{status(0, 489, 2), Clock::now()}; },
         "AcceptBattlefieldPort(1, 1) AcceptBattlefieldPort(0, 1) AcceptBattlefieldPort(4, 1) AcceptBattlefieldPort(2, 1)",
         {"BattlefieldPort { map_id: 489, accept: true }"}, {}},
        {"cancel alone", 0, {}, "CancelMeetingStoneRequest()", {"MeetingStoneLeave"}, {}},
        {"cancel as the leader", 0, [](DialogApp& t) { t.in_group(kSelf, 2); },
         "CancelMeetingStoneRequest() CancelMeetingStoneRequest()", {"MeetingStoneLeave", "MeetingStoneLeave"}, {}},
        {"cancel under another leader", 0, [](DialogApp& t) { t.in_group(kLeader, 2); },
         "CancelMeetingStoneRequest() CancelMeetingStoneRequest()", {},
         {"UI_ERROR_MESSAGE Only the leader may"}},
    };
    for (const Case& c : cases) {
        DialogApp t(c.money);
        t.eval("ERR_NOT_ENOUGH_MONEY = \"You don't have enough money\" ERR_MEETING_STONE_NOT_LEADER = 'Only the leader may'");
        if (c.before) c.before(t);
        // Drops whatever the setup raised, so the comparison below sees only events caused by the
        // calls.
        t.events();
        t.eval(c.calls);
        // The calls are spread over two drains, and both run in every case, so a case need not say
        // which of them serves it. For two cancels under another leader they raise one error line
        // in total, while the player leading sends two leaves.
        t.run<&dv::drain_latch_verbs>("latch");
        t.run<&dv::drain_queue_verbs>("queue");
        EXPECT_EQ(t.sent(), c.sent) << c.what;
        EXPECT_EQ(t.events(), c.events) << c.what;
    }
}

// Taking a guide and keeping one use different limits, so a ghost standing near the edge does not
// take and lose it in turn. At 21 yards the outcome depends on held alone. Both limits are
// inclusive: exactly 20 still picks and exactly 22 still keeps.
TEST(SpiritHealerPoll, PicksWithinTwentyYardsAndKeepsWithinTwentyTwo) {
    constexpr uint64_t kGuide = 0xF130000100000001ull, kFoe = 0xF130000200000002ull;
    struct Case {
        const char* what;
        bool ghost;
        bool held;
        float yards;
        uint32_t faction;
        // The guide expected to be held after one poll; none means it was not picked or was let
        // go.
        std::optional<uint64_t> after;
        std::vector<std::string> sent;
    } cases[] = {
        {"at 20 yards", true, false, 20.0f, kFriendTemplate, kGuide, {"AreaSpiritHealerQuery { healer: 17379390966317711361 }"}},
        {"at 21 yards, not held", true, false, 21.0f, kFriendTemplate, std::nullopt, {}},
        {"at 21 yards, held", true, true, 21.0f, kFriendTemplate, kGuide, {}},
        {"at 22 yards, held", true, true, 22.0f, kFriendTemplate, kGuide, {}},
        {"at 23 yards, held", true, true, 23.0f, kFriendTemplate, std::nullopt, {"CancelAura { spell_id: 2584 }"}},
        {"no longer a ghost", false, true, 5.0f, kFriendTemplate, std::nullopt, {"CancelAura { spell_id: 2584 }"}},
        {"a hostile guide", true, false, 5.0f, kFoeTemplate, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        DialogApp t(0, c.ghost);
        // The foe gets a GUID of its own, so a wrong pick would also show up in the GUID held
        // afterwards.
        const uint64_t guid = c.faction == kFoeTemplate ? kFoe : kGuide;
        // The fields make this unit a spirit guide for the poll, and only its faction and distance
        // vary between the cases. The distance lies along a single axis from the player's default
        // transform, so yards is the exact distance.
        const auto e = t.w.spawn(qnet::Guid{guid}, qnet::NetEntity{qnet::EntityKind::Unit, std::nullopt, 1.0f},
                                 qnet::ObjectStore{qnet::ObjectFields::from_pairs(
                                     {{2, 0x9}, {kFaction, c.faction}, {kUnitFlags, 0x1000}, {kNpcFlags, 0x40}})},
                                 engine::Transform::from_translation({0.0f, c.yards, 0.0f}));
        // The world's entities are also found by GUID through this index, so a spawned unit has to
        // be entered by hand here.
        t.res<qnet::GuidIndex>().map[guid] = e;
        // A held guide starts with a countdown already running, as after a real query and answer.
        // Keeping it must send nothing, not even a second query.
        if (c.held) {
            t.res<dv::AreaSpiritHealer>().guide = guid;
            t.res<dv::AreaSpiritHealer>().resurrect_at = Clock::now() + std::chrono::seconds(20);
        }
        t.events();
        t.run<&dv::poll_area_spirit_healer>("poll");
        EXPECT_EQ(t.res<dv::AreaSpiritHealer>().guide, c.after) << c.what;
        EXPECT_EQ(t.sent(), c.sent) << c.what;
        // Only letting go of a held guide raises the event and cancels the aura. A guide that was
        // never picked, as at 21 yards without holding, ends with none as well but must stay
        // silent.
        const bool dropped = c.held && !c.after;
        EXPECT_EQ(t.events(), dropped ? std::vector<std::string>{"AREA_SPIRIT_HEALER_OUT_OF_RANGE"}
                                      : std::vector<std::string>{})
            << c.what;
    }
}

// Checks the order of refusals as well as the limits. Both level limits are inclusive: 15 and 25
// join, 14 and 26 do not. Four others and the player make five, which is full, while three others
// leave room for one more. The raid case also has three others, so its refusal comes from the
// group type and not from the count.
TEST(MeetingStoneJoins, GroupAndLevelDecideTheJoin) {
    // The two GUIDs differ in the template entry within their middle digits: kStone carries 5,
    // which is inserted below, and kUncached carries 6, which is not. Without a template there is
    // no level range to check, and the join is refused with the level text.
    constexpr uint64_t kStone = 0xF110000005000001ull, kUncached = 0xF110000006000002ull;
    struct Case {
        const char* what;
        uint32_t level;
        std::function<void(DialogApp&)> group;
        uint64_t stone;
        std::vector<std::string> sent;
        std::vector<std::string> events;
    } cases[] = {
        {"alone at the minimum", 15, {}, kStone, {"MeetingStoneJoin { go_guid: 17370383762851889153 }"}, {}},
        {"alone at the maximum", 25, {}, kStone, {"MeetingStoneJoin { go_guid: 17370383762851889153 }"}, {}},
        {"alone below", 14, {}, kStone, {}, {"UI_ERROR_MESSAGE bad level"}},
        {"alone above", 26, {}, kStone, {}, {"UI_ERROR_MESSAGE bad level"}},
        {"a stone not cached yet", 20, {}, kUncached, {}, {"UI_ERROR_MESSAGE bad level"}},
        {"not the leader", 20, [](DialogApp& t) { t.in_group(kLeader, 1); }, kStone, {}, {"UI_ERROR_MESSAGE leader"}},
        {"leader of five", 20, [](DialogApp& t) { t.in_group(kSelf, 4); }, kStone, {}, {"UI_ERROR_MESSAGE full"}},
        {"leader of four", 20, [](DialogApp& t) { t.in_group(kSelf, 3); }, kStone,
         {"MeetingStoneJoin { go_guid: 17370383762851889153 }"}, {}},
        {"leader of a raid", 20, [](DialogApp& t) { t.in_group(kSelf, 3, 1); }, kStone, {}, {"UI_ERROR_MESSAGE raid"}},
    };
    for (const Case& c : cases) {
        DialogApp t(0, false, c.level);
        t.eval("ERR_MEETING_STONE_INVALID_LEVEL = 'bad level' ERR_MEETING_STONE_MUST_BE_LEADER = 'leader' "
               "ERR_MEETING_STONE_GROUP_FULL = 'full' ERR_MEETING_STONE_NO_RAID_GROUP = 'raid'");
        std::array<int32_t, 24> data{};
        // The first two numbers are the lowest and highest level allowed. The third does not
        // decide the outcome here: the logging test below leaves it at 0 and joins all the same.
        data[0] = 15;
        data[1] = 25;
        data[2] = 1;
        t.w.init_resource<quarnel_app::go_templates::GameObjectTemplates>();
        t.res<quarnel_app::go_templates::GameObjectTemplates>().insert(5, 23, "Stone", data);
        if (c.group) c.group(t);
        t.events();
        // Written as a message, the way a use of the stone reaches the join system, which reads it
        // on the run that follows.
        t.w.write(dv::MeetingStoneUse{c.stone});
        t.run<&dv::drain_meeting_stone_joins>("joins");
        EXPECT_EQ(t.sent(), c.sent) << c.what;
        EXPECT_EQ(t.events(), c.events) << c.what;
    }
}

// A join's debug line goes through the dialog verbs' log target, so that target's filter shows it.
TEST(MeetingStoneJoins, AJoinIsLoggedUnderTheDialogVerbsTarget) {
    // Collects the target's lines for as long as it lives, so it is made before the join and kept
    // by name until the test ends.
    const quarnel_fixtures::TargetLines lines("quarnel_app::ui_dialog_verbs", engine::log::Level::Debug);
    DialogApp t(0, false, 20);
    std::array<int32_t, 24> data{};
    data[0] = 15;
    data[1] = 25;
    t.w.init_resource<quarnel_app::go_templates::GameObjectTemplates>();
    t.res<quarnel_app::go_templates::GameObjectTemplates>().insert(5, 23, "Stone", data);
    t.w.write(dv::MeetingStoneUse{0xF110000005000001ull});
    t.run<&dv::drain_meeting_stone_joins>("joins");
    EXPECT_EQ(t.sent(), std::vector<std::string>{"MeetingStoneJoin { go_guid: 17370383762851889153 }"});
    // The log prints the GUID in hexadecimal while the command prints it in decimal; both are the
    // same stone. The count of 1 also rules out a line logged twice.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("quarnel_app::ui_dialog_verbs: meeting stone: join f110000005000001"), 1u);
}

TEST(MeetingStoneFeed, TransitionsNoticesAndTheStatusText) {
    DialogApp t;
    namespace msg = quarnel_protocol::messages;
    // Area 12 is the only row, so a status for it can be shown by name, while area 0 finds none.
    t.w.insert_resource(quarnel_app::area::AreaTableRes{
        quarnel_formats::area_table::AreaTableCatalog::from_rows({{12, {.name = "Elwynn Forest"}}})});
    t.w.init_resource<quarnel_app::names::NameCache>();
    // The tooltip text has two places to fill, and the feed fills only the first here, so the
    // second "%s" is expected to stay in the status text further down.
    t.eval("MEETINGSTONE_TOOLTIP = 'Queued: %s (%s)' UNKNOWN = 'Unknown' "
           "ERR_MEETING_STONE_IN_QUEUE_S = 'In queue for %s' ERR_MEETING_STONE_LEFT_QUEUE_S = 'Left %s' "
           "ERR_MEETING_STONE_MEMBER_ADDED_S = '%s joined' ERR_MEETING_STONE_SUCCESS = 'Done'");
    app_test::Recording<quarnel_app::tutorial::TutorialEvent> tutorials;
    // Runs the two systems as one frame, always in this order. Both keep their memory between
    // calls, which is what lets the query go out on the first call and not again.
    const auto feed = [&t] {
        t.run<&dv::meeting_stone_enter_world>("enter");
        t.run<&dv::feed_meeting_stone>("feed");
    };

    feed();
    EXPECT_EQ(t.sent(), (std::vector<std::string>{"MeetingStoneStatusQuery"})) << "asked once per interpreter";
    EXPECT_EQ(t.value("GetMeetingStoneStatusText()"), "Unknown");
    EXPECT_TRUE(t.events().empty());

    // Two statuses in one frame: one joined line, two refreshed texts, both for the current area.
    t.send({K::MeetingStoneSetQueue, msg::social::MeetingStoneSetQueue{12, 1}});
    // The same status twice: the first changes the area from none to 12, which brings the chat
    // line and the tutorial, and the second changes nothing and only refreshes the text.
    t.send({K::MeetingStoneSetQueue, msg::social::MeetingStoneSetQueue{12, 1}});
    feed();
    EXPECT_EQ(t.sent(), std::vector<std::string>{});
    EXPECT_EQ(t.events(), (std::vector<std::string>{"MEETINGSTONE_CHANGED", "MEETINGSTONE_CHANGED"}));
    EXPECT_EQ(t.chat_lines(), 1u) << "the joined line";
    EXPECT_EQ(t.value("GetMeetingStoneStatusText()"), "Queued: Elwynn Forest (%s)");
    EXPECT_EQ(tutorials.take(t.w).size(), 1u) << "the join's tutorial, once";

    // A member whose name is not known waits (and is asked for); the completion line does not.
    constexpr uint64_t kAnn = 0xA1;
    // A notice of kind 2 carries a member's GUID and needs a name before its line can be written.
    // The two after it carry no GUID and must not be held up behind it.
    t.send({K::MeetingStoneNotice, msg::MeetingStoneNotice{2, kAnn, 0}});
    t.send({K::MeetingStoneNotice, msg::MeetingStoneNotice{0, 0, 0}});
    t.send({K::MeetingStoneNotice, msg::MeetingStoneNotice{3, 0, 4}});
    feed();
    EXPECT_EQ(t.chat_lines(), 1u) << "the completion line only";
    EXPECT_EQ(t.sent(), (std::vector<std::string>{"NameQuery { guid: 161 }"}));
    // Nothing announces the name's arrival: the feed looks the waiting GUIDs up again each time it
    // runs, so filling the cache is enough.
    t.res<quarnel_app::names::NameCache>().insert_player(kAnn, "Ann", std::nullopt);
    feed();
    EXPECT_EQ(t.chat_lines(), 1u) << "the member's line, once the name is known";
    EXPECT_TRUE(t.res<dv::MeetingStone>().awaiting_names.empty());

    // Leaving the queue names the area that was left.
    t.send({K::MeetingStoneSetQueue, msg::social::MeetingStoneSetQueue{0, 0}});
    // The new area is 0, so the name has to come from the area known before this status; the feed
    // must use it before it is overwritten.
    feed();
    EXPECT_EQ(t.events(), (std::vector<std::string>{"MEETINGSTONE_CHANGED"}));
    EXPECT_EQ(t.chat_lines(), 1u) << "the left line";
    // The player is already out of the queue, so there is no former area to name and no line may
    // be written.
    t.send({K::MeetingStoneSetQueue, msg::social::MeetingStoneSetQueue{0, 0}});
    feed();
    EXPECT_EQ(t.chat_lines(), 0u) << "no name for the area left (none)";
}

// Waiting notices form a plain list: repeats are kept, order is kept, and nothing ends the wait
// except a name. The expected list {Ann, Ann, Gil, item} covers all three.
TEST(MeetingStoneFeed, EveryAddedMemberWaitsForItsNameWithoutLimit) {
    DialogApp t;
    namespace msg = quarnel_protocol::messages;
    t.w.init_resource<quarnel_app::names::NameCache>();
    t.eval("ERR_MEETING_STONE_MEMBER_ADDED_S = '%s joined'");
    constexpr uint64_t kAnn = 0xA1, kGil = 0xA2, kItem = 0x4000'0000'0000'0007ull;
    // A cache entry without a name: the question was answered, but the player is unknown. Such an
    // entry must not be taken for a name or end the wait.
    t.res<quarnel_app::names::NameCache>().insert_player(kGil, std::nullopt, std::nullopt);
    for (int i = 0; i < 2; ++i) t.send({K::MeetingStoneNotice, msg::MeetingStoneNotice{2, kAnn, 0}});
    t.send({K::MeetingStoneNotice, msg::MeetingStoneNotice{2, kGil, 0}});
    t.send({K::MeetingStoneNotice, msg::MeetingStoneNotice{2, kItem, 0}});
    // Several frames, to show that a repeated lookup neither drops a waiting GUID nor writes a
    // line early.
    for (int frame = 0; frame < 3; ++frame) t.run<&dv::feed_meeting_stone>("feed");
    EXPECT_EQ(t.res<dv::MeetingStone>().awaiting_names, (std::vector<uint64_t>{kAnn, kAnn, kGil, kItem}))
        << "each notice waits, a player answered unknown and a GUID of no unit included";
    EXPECT_EQ(t.chat_lines(), 0u);
    t.res<quarnel_app::names::NameCache>().insert_player(kAnn, "Ann", std::nullopt);
    t.res<quarnel_app::names::NameCache>().insert_player(kGil, "Gil", std::nullopt);
    t.run<&dv::feed_meeting_stone>("feed");
    // Two lines for Ann, one for each notice, and one for Gil make three.
    EXPECT_EQ(t.chat_lines(), 3u) << "Ann's line per notice, and Gil's once the name came after all";
    // No name is ever entered for the item GUID, so it alone stays, and removing the others must
    // leave it in place.
    EXPECT_EQ(t.res<dv::MeetingStone>().awaiting_names, std::vector<uint64_t>{kItem});
}

}  // namespace
}  // namespace ui_dialog_verbs_test
