// The tutorials: the bank's marking rules, the level and item tables, and the plug-in's systems run
// frame by frame on a fake clock: the world-entry cascade, the first steps, the self and window
// watches, the interface's flag, clear and reset calls, the server requests and an interface reload.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/game/nameplates/input_hooks.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/interface/tutorial/plugin.hpp"
#include "quarnel_app/interface/tutorial/triggers.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tutorial/state.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::tutorial {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using Numbers = std::vector<int64_t>;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Builds a bank with one bit for each tutorial, lowest bit first: tutorial 13 is bit 5 of byte 1,
// so that byte becomes 0x20. Every number given must be below bytes * 8, since nothing here checks
// it.
std::vector<uint8_t> bank_with(std::initializer_list<uint32_t> bits, size_t bytes = 32) {
    std::vector<uint8_t> b(bytes, 0);
    for (uint32_t n : bits) b[n / 8] |= uint8_t(1u << (n % 8));
    return b;
}

TEST(TutorialBank, MarkingNeedsTheBankAndHappensOncePerTutorial) {
    Tutorials t;
    // A fresh Tutorials has no bank yet, so the three calls that follow must leave no trace, not
    // even one that takes effect later.
    t.show_at_once(0);
    t.flag(0);
    t.schedule(0, 0, {});
    EXPECT_TRUE(t.due.empty() && t.outbox.empty()) << "before the server's bank nothing shows or flags";

    // Two bytes hold tutorials 0 to 15, which makes 16 the first number past the end.
    t.apply_flags(bank_with({5}, 2));
    t.show_at_once(0);
    t.show_at_once(0);
    t.show_at_once(5);   // flagged by the server
    t.show_at_once(16);  // past the bank
    t.schedule(1, 0, {});
    t.schedule(2, 500, seconds(1));
    // Tutorial 2 is already waiting, so this second request is ignored. Were it taken, its delay
    // of 0 would make 3 due at once.
    t.schedule(2, 0, seconds(1));
    // The due list holds the numbers the interface sees, one above the tutorial's own: tutorials 0
    // and 1 appear as 1 and 2.
    EXPECT_EQ(t.due, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(t.scheduled, (std::vector<Scheduled>{{2, seconds(1) + milliseconds(500)}}));

    t.schedule(3, 100, {});
    t.flag(3);  // a done tutorial loses its schedule
    t.flag(3);
    t.flag(5);
    t.flag(16);
    // Four calls, one request: the repeat of 3, the tutorial 5 the server had flagged and the 16
    // past the bank add nothing.
    EXPECT_EQ(t.outbox, (std::vector<ServerRequest>{{ServerRequest::Kind::Flag, 3}}));
    // What is left is tutorial 2; the entry for 3 went when it was flagged.
    EXPECT_EQ(t.scheduled.size(), 1u);
    EXPECT_TRUE(bank_bit(t.shown, 3) && bank_bit(t.flagged, 3));

    // One millisecond before the deadline of 1.5 seconds nothing moves. At the deadline itself the
    // tutorial is released, so the limit is inclusive.
    t.release_due(seconds(1) + milliseconds(499));
    EXPECT_EQ(t.due.size(), 2u);
    t.release_due(seconds(1) + milliseconds(500));
    EXPECT_EQ(t.due, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(t.scheduled.empty());
}

TEST(TutorialTables, LevelRisesAskForTheTutorialsOfEveryLevelReached) {
    struct Case {
        std::optional<uint32_t> from, to;
        std::vector<uint32_t> want;
    };
    // A rise asks for everything up to the level reached, not just for what the last step added: 4
    // to 5 repeats the three of 3 to 4 and adds 38. Repeats do no harm because the bank's marks
    // drop them later. An unknown level on either side, an equal level or a fall asks for nothing.
    const Case cases[] = {
        {3, 4, {22, 13, 2}},
        {std::nullopt, 10, {}},
        {10, std::nullopt, {}},
        {1, 2, {}},
        {2, 3, {22}},
        {4, 4, {}},
        {5, 4, {}},
        {4, 5, {22, 13, 2, 38}},
        {6, 7, {22, 13, 2, 38, 21, 37}},
        {1, 60, {22, 13, 2, 38, 21, 37, 32, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(level_rise_tutorials(c.from, c.to), c.want) << c.from.value_or(0) << " → " << c.to.value_or(0);
}

TEST(TutorialTables, AReceivedItemAsksByItsTemplateAndPlace) {
    struct Case {
        const char* name;
        ItemReceived item;
        std::optional<uint32_t> inventory_type;
        bool hunter;
        std::vector<uint32_t> want;
    };
    // An item is its template, its bag and its slot, where bag 255 stands for the player's own
    // slots. The key ring is slots 81 to 112 there, so slot 81 of bag 20 is not on it. Without a
    // known template only tutorial 7 is asked for, whatever the item or slot.
    const Case cases[] = {
        {"an unknown template", {2589, 255, 23}, std::nullopt, false, {7}},
        {"a plain item", {2589, 255, 23}, 0u, false, {7}},
        {"a sword", {25, 255, 23}, 13u, false, {7, 23}},
        {"a bow for a warrior", {2504, 255, 23}, 15u, false, {7, 23, 43}},
        {"a bow for a hunter", {2504, 255, 23}, 15u, true, {7, 23}},
        {"the hearthstone", {6948, 255, 23}, 0u, false, {7, 30}},
        {"the hearthstone before its template", {6948, 255, 23}, std::nullopt, false, {7}},
        {"a key before its template", {5396, 255, 81}, std::nullopt, false, {7}},
        {"a key on the ring", {5396, 255, 81}, 0u, false, {7, 49}},
        {"the ring's last slot", {5396, 255, 112}, 0u, false, {7, 49}},
        {"past the ring", {5396, 255, 113}, 0u, false, {7}},
        {"a bag's slot 81", {5396, 20, 81}, 0u, false, {7}},
    };
    for (const Case& c : cases) EXPECT_EQ(item_tutorials(c.item, c.inventory_type, c.hunter), c.want) << c.name;
}

// The plug-in's world, its systems run in frame order; the clock moves by hand.
struct TutorialWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    // The sender goes to the plug-in's world and the receiver stays here, so sent() can read what
    // would have gone to the server.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    // Empty until spawn_self is called; set_fields needs it filled.
    std::optional<engine::Entity> self;

    TutorialWorld() {
        w.add_message<qnet::EnteredWorldMessage>();
        app.add_plugin(TutorialPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        // Starts at zero and moves only through later(), so the delays can be tested to the
        // millisecond.
        w.insert_resource(engine::RealTime{});
        w.init_resource<nameplates::InputHooks>();
        w.init_resource<sound::message::MessageSounds>();
    }
    // Makes an interface on first use, so a test need not install one itself.
    quarnel_ui::script::UiScript& ui() {
        if (!ui_script::installed_vm(w)) reload();
        return *ui_script::installed_vm(w);
    }
    // Installs a new script machine in place of any earlier one, with nothing pushed to it yet. It
    // is a separate void function because ASSERT_TRUE can only be used in one.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm) << vm.error().message;
        // The tap has to be on before a tutorial fires, or fired() would miss the event.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Without an argument the server's bank is there with nothing flagged. With nullopt the world
    // is entered before any bank has come.
    void enter(std::optional<std::vector<uint8_t>> bank = std::vector<uint8_t>(32, 0)) {
        w.res_mut<engine::Messages<qnet::EnteredWorldMessage>>()->write(qnet::EnteredWorldMessage{std::move(bank), 0});
    }
    void spawn_self(std::vector<std::pair<uint16_t, uint32_t>> fields) {
        self = w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)});
    }
    // Replaces the whole set of fields, so a test that changes the flags has to give the level
    // again.
    void set_fields(std::vector<std::pair<uint16_t, uint32_t>> fields) {
        w.get_mut<qnet::ObjectStore>(*self)->fields = qnet::ObjectFields::from_pairs(fields);
    }
    void later(engine::Duration d) { w.res_mut<engine::RealTime>()->advance_by(d); }
    // Runs the systems one by one in a fixed order, with no app.update(). Input and world entry
    // come first, then the watches, and the drain last, so a tutorial asked for early in a frame
    // can fire in the same frame.
    void frame() {
        systems.run<&take_input_hooks>("take_input_hooks");
        systems.run<&on_world_enter>("on_world_enter");
        systems.run<&run_world_enter_cascade>("run_world_enter_cascade");
        systems.run<&watch_windows>("watch_windows");
        systems.run<&watch_self>("watch_self");
        (void)ui();
        // An interface exists from here on, made just above if there was none, so these two
        // systems have one to work with.
        systems.run<&feed_tutorials>("feed_tutorials");
        systems.run<&drain_tutorials>("drain_tutorials");
    }
    // The tutorial numbers fired since the last look.
    Numbers fired() {
        // Taking the events empties the tap, so each call covers the time since the one before.
        // The numbers are one above the tutorial's index in the bank.
        Numbers out;
        for (auto& [name, args] : ui().take_tapped_events()) {
            EXPECT_EQ(name, "TUTORIAL_TRIGGER");
            EXPECT_EQ(args.size(), 1u);
            if (const auto* n = std::get_if<int64_t>(&args.at(0).value)) out.push_back(*n);
        }
        return out;
    }
    Lines sent() {
        Lines out;
        // Takes what is in the channel, so a second call without new commands returns nothing.
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    Tutorials& tutorials() { return *w.res_mut<Tutorials>(); }
};

// Indexes of the fields in the player's object store, the first half of each pair given to
// spawn_self.
constexpr uint16_t kLevel = 34, kPlayerFlags = 190;

TEST(TutorialPlugin, TheFirstFramesInTheWorldShowTheIntroductionThenTheWelcome) {
    TutorialWorld t;
    // World entry comes before the player's entity here; the tutorials of the entry must wait for
    // it and not be lost.
    t.enter();
    t.frame();
    EXPECT_TRUE(t.fired().empty()) << "the player's entity is not there yet";
    t.spawn_self({{kLevel, 1}});
    t.frame();
    EXPECT_EQ(t.fired(), (Numbers{42, 1}));
    t.frame();
    EXPECT_TRUE(t.fired().empty());
    // One sound for each of the two tutorials, and none from the third frame.
    EXPECT_EQ(t.w.res<sound::message::MessageSounds>()->cues, (std::vector<std::string>{"TutorialPopup", "TutorialPopup"}));
}

TEST(TutorialPlugin, WalkingAtOnceFlagsTheStandStillTutorialAndShowsTheFirstStepsLater) {
    TutorialWorld t;
    t.spawn_self({{kLevel, 1}});
    t.enter();
    t.frame();
    (void)t.fired();
    t.w.res_mut<nameplates::InputHooks>()->moved();
    t.frame();
    // Tutorial 1 is number 2 to the interface. Moving marks it as done without showing it, so the
    // server is told and no event fires.
    EXPECT_EQ(t.sent(), (Lines{"TutorialFlag { id: 1 }"}));
    t.w.res_mut<nameplates::InputHooks>()->moved();  // every frame of movement says so again
    // At 9 seconds after the first movement the next one is not due; at 10 it is. The movement
    // reported again just above neither sends the flag twice nor starts the delay anew.
    t.later(seconds(9));
    t.frame();
    EXPECT_TRUE(t.sent().empty());
    EXPECT_TRUE(t.fired().empty());
    t.later(seconds(1));
    t.frame();
    EXPECT_EQ(t.fired(), (Numbers{4}));
    // Well past the 90 seconds after which a player who stands still would be shown number 2.
    t.later(seconds(120));
    t.frame();
    EXPECT_TRUE(t.fired().empty()) << "tutorial 2 was done, never shown";
}

TEST(TutorialPlugin, StandingStillForNinetySecondsShowsTutorialTwoOnce) {
    TutorialWorld t;
    t.spawn_self({{kLevel, 1}});
    t.enter();
    t.frame();
    (void)t.fired();
    // One millisecond short of 90 seconds, which the next step completes exactly.
    t.later(milliseconds(89'999));
    t.frame();
    EXPECT_TRUE(t.fired().empty());
    t.later(milliseconds(1));
    t.frame();
    EXPECT_EQ(t.fired(), (Numbers{2}));
    t.later(seconds(200));
    t.frame();
    EXPECT_TRUE(t.fired().empty());
}

TEST(TutorialPlugin, LevelsAndFlagsAskOnlyForWhatWasNotShown) {
    TutorialWorld t;
    t.spawn_self({{kLevel, 10}});
    // The two tutorials of the world entry, 41 and 0, are flagged from the start, so they stay out
    // of the numbers checked below.
    t.enter(bank_with({41, 0}));
    t.frame();
    EXPECT_TRUE(t.fired().empty()) << "a first look at level 10 only records";

    TutorialWorld u;
    u.spawn_self({{kLevel, 3}});
    u.enter(bank_with({41, 0}));
    // This frame records level 3. Without it the later level 4 would be a first look and ask for
    // nothing.
    u.frame();
    // A trainer before level 4 marks its tutorial done.
    u.w.insert_resource(ui_trainer::TrainerOpen{});
    u.w.res_mut<ui_trainer::TrainerOpen>()->trainer = 0xF130'0000'0001'0001;
    u.frame();
    EXPECT_EQ(u.sent(), (Lines{"TutorialFlag { id: 13 }"}));
    // The rise from 3 to 4 asks for tutorials 22, 13 and 2. The trainer has already marked 13, so
    // only 23 and 3 fire.
    u.set_fields({{kLevel, 4}, {kPlayerFlags, 0}});
    u.frame();
    EXPECT_EQ(u.fired(), (Numbers{23, 3}));
    u.set_fields({{kLevel, 4}, {kPlayerFlags, 0x10}});
    u.frame();
    // The bit from the frame before is still set and a second one joins it. Only a newly set bit
    // asks, so two numbers come out and neither is repeated.
    u.set_fields({{kLevel, 4}, {kPlayerFlags, 0x30}});
    u.frame();
    EXPECT_EQ(u.fired(), (Numbers{25, 30}));
}

TEST(TutorialPlugin, WindowsSwimmingAndItemsAskForTheirTutorials) {
    TutorialWorld t;
    t.spawn_self({{kLevel, 5}});
    t.enter(bank_with({41, 0}));
    t.w.insert_resource(player::Player{});
    t.frame();
    (void)t.fired();

    // The states all change before one frame, so the check covers the order of the numbers as well
    // as the numbers.
    t.w.res_mut<player::Player>()->swimming = true;
    t.w.insert_resource(ui_merchant::MerchantOpen{});
    t.w.res_mut<ui_merchant::MerchantOpen>()->vendor = 7;
    t.w.insert_resource(ui_taxi::TaxiState{});
    t.w.res_mut<ui_taxi::TaxiState>()->open = true;
    t.w.insert_resource(ui_party::GroupState{});
    t.w.res_mut<ui_party::GroupState>()->in_group = true;
    t.w.res_mut<ui_party::GroupState>()->group_type = 1;
    t.frame();
    EXPECT_EQ(t.fired(), (Numbers{20, 35, 46, 28}));

    items::Items items;
    quarnel_protocol::messages::items::ItemInfo hearthstone;
    hearthstone.inventory_type = 0;
    // The template has to be known first; for an unknown one the hearthstone would bring number 8
    // alone.
    items.insert_template(6948, hearthstone);
    t.w.insert_resource(std::move(items));
    // Put straight into the plug-in's list, in place of an item coming from the server.
    t.tutorials().item_received.push_back({6948, 255, 23});
    t.frame();
    EXPECT_EQ(t.fired(), (Numbers{8, 31})) << "the hearthstone is worn nowhere";
}

TEST(TutorialPlugin, TheInterfacesCallsReachTheServerInOrder) {
    TutorialWorld t;
    t.enter(bank_with({4}));
    t.frame();
    // Scripts count from 1. FlagTutorial(5) means tutorial 4, which the bank already has, so it
    // sends nothing; FlagTutorial(6) means 5 and is sent once although called twice. The clears
    // are not merged and both go out.
    ASSERT_TRUE(t.ui().run("FlagTutorial(5); FlagTutorial(6); FlagTutorial(6); ClearTutorials(); ClearTutorials()"));

    t.frame();
    EXPECT_EQ(t.sent(), (Lines{"TutorialFlag { id: 5 }", "TutorialClear", "TutorialClear"}));
    EXPECT_EQ(t.tutorials().flagged, std::vector<uint8_t>(32, 0xFF));
    // Would normally wait for a second; after the clear it is refused outright.
    t.tutorials().schedule(9, 1000, {});
    EXPECT_TRUE(t.tutorials().scheduled.empty()) << "after a clear every tutorial counts as shown";

    ASSERT_TRUE(t.ui().run("ResetTutorials()"));
    t.frame();
    EXPECT_EQ(t.sent(), (Lines{"TutorialReset"}));
    // The reset also forgets what was shown, so the tutorials can appear again.
    EXPECT_EQ(t.tutorials().shown, std::vector<uint8_t>(32, 0));
}

TEST(TutorialPlugin, TheServersBankArrivesByItsEventAndAReloadedInterfaceGetsItAgain) {
    TutorialWorld t;
    quarnel_app::testing::expect_table_handlers(t.w, {ev::SessionEventKind::TutorialFlags}, "TutorialPlugin");
    t.spawn_self({{kLevel, 1}});
    t.enter(std::nullopt);
    t.frame();
    EXPECT_TRUE(t.fired().empty()) << "no bank yet";
    EXPECT_FALSE(t.ui().model_mut()->tutorials->bank) << "nothing pushed while there is none";

    ::quarnel_app::net::handlers::dispatch(
        t.w, {ev::SessionEvent(ev::SessionEventKind::TutorialFlags,
                               quarnel_protocol::messages::progression::TutorialFlags{bank_with({0})})});
    // The bank came after the entry's tutorials had their turn, and those are not made up for.
    // Standing still for 90 seconds still brings number 2.
    t.later(seconds(90));
    t.frame();
    EXPECT_EQ(t.fired(), (Numbers{2})) << "the first frame's tutorials went by before the bank came";
    // Tutorial 1 has just been shown, yet the interface's bank has bit 0 alone: showing marks a
    // separate set of bits from the flagged ones pushed here.
    EXPECT_EQ(t.ui().model_mut()->tutorials->bank, bank_with({0})) << "shown is not flagged";

    // The new interface starts without a bank, so the plug-in has to push it again although
    // nothing in it has changed.
    t.reload();
    t.frame();
    EXPECT_TRUE(t.fired().empty()) << "no tutorial fires twice";
    EXPECT_EQ(t.ui().model_mut()->tutorials->bank, bank_with({0}));
}

}  // namespace
}  // namespace quarnel_app::tutorial
