// The trainer's talent-reset offer over a real script host: the server's offer and its dialog, the
// confirmation against the purse, and the offer dropped when the player walks away from the trainer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_app/interface/ui_talent_wipe/feed.hpp"
#include "quarnel_app/interface/ui_talent_wipe/plugin.hpp"
#include "quarnel_app/interface/ui_talent_wipe/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_talent_wipe {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using Kind = qnet::ClientCommandKind;
using Events = std::vector<std::string>;

// The two ids differ only in their last digit, so a test can tell a replaced offer from a kept
// one. The log check further down spells kTrainer out in lower-case hex and has to change along
// with it.
constexpr uint64_t kTrainer = 0xF130000000000201ull, kOtherTrainer = 0xF130000000000202ull;
constexpr uint16_t kMoneyField = 1176;

// Member order matters here: w refers into app, and systems is built from w, so app has to be
// declared first. Each test or table case builds its own WipeWorld, so no offer, event or command
// carries over.
struct WipeWorld {
    engine::App app;
    engine::World& w = app.world();
    // The sender is handed to the world as NetCommands, and the receiver stays here so that
    // confirmed() can read what the systems sent.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    quarnel_app::testing::NamedSystems systems{w};
    // Empty when the world was built without money. Tests that dereference it need the default
    // constructor argument or a value.
    std::optional<engine::Entity> me;

    // Passing std::nullopt spawns no player entity at all, which is a different case from a player
    // whose purse holds 0.
    explicit WipeWorld(std::optional<uint32_t> money = 1000) {
        app.add_plugin(UiTalentWipePlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<qnet::GuidIndex>();
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        // The tap has to be switched on before the interpreter is moved into the world, because
        // the local vm is moved from on the next line. events() depends on it.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
        // The test supplies the message text itself. A refused confirmation reads this global, and
        // one case sets it to nil to show that no error event is fired then.
        eval("ERR_NOT_ENOUGH_MONEY = 'Not enough money'");
        if (money)
            me = w.spawn(qnet::SelfPlayer{}, engine::Transform{},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {kMoneyField, *money}})});
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string eval_text(std::string_view code) {
        const auto r = ui().eval_string(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : std::string();
    }
    // Sends the offer through the same handler dispatch as a session event, so the state is
    // already changed when this returns. The interface hears of it only at the next feed().
    void offer(uint64_t trainer, uint32_t cost) {
        std::vector<ev::SessionEvent> v;
        v.emplace_back(ev::SessionEventKind::TalentWipeConfirm,
                       quarnel_protocol::messages::progression::TalentWipeConfirm{trainer, cost});
        qnet::handlers::dispatch(w, std::move(v));
    }
    // Each helper runs a single system instead of a whole frame, so a test picks the order itself
    // and can look at the state between two steps.
    void feed() { systems.run<&feed_talent_wipe>("feed_talent_wipe"); }
    void drain() { systems.run<&drain_talent_wipe>("drain_talent_wipe"); }
    void walk_away() {
        systems.run<&ui_session::close_npc_session_out_of_range<TalentWipeState>>("walk_away");
    }
    // The fired events, each as its name with its arguments.
    Events events() {
        // Taking the tapped events also empties the tap, so a second call returns only what was
        // fired in between. The tests use this to show that an event is not repeated.
        Events out;
        for (auto& [name, args] : ui().take_tapped_events()) {
            std::string line = name;
            for (const auto& arg : args) {
                // Integer and string arguments are appended after a space and other argument types
                // are left out. The event with the integer 500 becomes "CONFIRM_TALENT_WIPE 500".
                if (const auto* n = std::get_if<int64_t>(&arg.value)) line += " " + std::to_string(*n);
                if (const auto* s = std::get_if<std::string>(&arg.value)) line += " " + *s;
            }
            out.push_back(std::move(line));
        }
        return out;
    }
    // The trainers the confirmations were sent to.
    std::vector<uint64_t> confirmed() {
        std::vector<uint64_t> out;
        for (const auto& c : app_test::take_sent(channel.second)) {
            const auto* fields = c.get<Kind::TalentWipeConfirm>();
            // A command of another kind fails the test and prints itself instead of being skipped,
            // so an empty result also means that nothing else was sent.
            EXPECT_NE(fields, nullptr) << c.debug();
            if (fields) out.push_back(std::get<0>(*fields));
        }
        return out;
    }
    const TalentWipeState& state() { return *w.res<TalentWipeState>(); }
};

TEST(TalentWipeOffer, AnOfferOpensItsDialogOnceAndANewOneReplacesIt) {
    // Held for the whole test, because the log counts below look at lines written while it runs.
    const quarnel_fixtures::DebugLines log;
    WipeWorld t;
    // The price of 500 does not matter here: trainer id 0 alone makes the offer void, so the state
    // stays at its default and the script sees no master in reach.
    t.offer(0, 500);
    t.feed();
    EXPECT_EQ(t.state(), TalentWipeState{}) << "a zero trainer: nothing to reset";
    EXPECT_EQ(t.events(), Events{});
    EXPECT_EQ(t.eval_text("return tostring(CheckTalentMasterDist())"), "false");
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: talent wipe refused (no talents to reset) — no dialog"), 1u);

    t.offer(kTrainer, 500);
    t.feed();
    EXPECT_EQ(t.events(), (Events{"CONFIRM_TALENT_WIPE 500"}));
    EXPECT_EQ(t.eval_text("return tostring(CheckTalentMasterDist())"), "true");
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: trainer 0xf130000000000201 asks to wipe talents for 500 copper"), 1u);
    // The offer still stands, but the interface has been told of it, so a feed without a new offer
    // fires nothing.
    t.feed();
    EXPECT_EQ(t.events(), Events{}) << "told once";

    // A price of 0 is a real offer, unlike a trainer of 0. It overwrites the standing offer
    // without that one being confirmed or closed first.
    t.offer(kOtherTrainer, 0);
    t.feed();
    EXPECT_EQ(t.events(), (Events{"CONFIRM_TALENT_WIPE 0"}));
    EXPECT_EQ(t.state(), (TalentWipeState{kOtherTrainer, 0, false}));
}

// Each case runs offer, feed, script calls and drain in that order, then compares the commands
// sent, the events fired and whether the offer is still held.
TEST(TalentWipeConfirm, EachCallConfirmsWhenThePurseHoldsThePrice) {
    struct Case {
        const char* what;
        std::optional<uint32_t> money;  // none: no player object
        std::optional<uint32_t> cost;   // none: no offer
        int calls;
        std::vector<uint64_t> confirmed;
        Events events;
        bool missing_string = false;
    };
    // The comparison includes equality: 500 against 500 confirms, 499 against 500 does not. Two
    // calls before one drain give two confirmations, although the offer is gone afterwards.
    const Case cases[] = {
        {"a free reset with an empty purse", 0, 0u, 1, {kTrainer}, {}},
        {"money exactly the price", 500, 500u, 1, {kTrainer}, {}},
        {"two calls in one frame", 1000, 500u, 2, {kTrainer, kTrainer}, {}},
        {"one copper short", 499, 500u, 1, {}, {"UI_ERROR_MESSAGE Not enough money"}},
        {"one copper short, the string missing", 499, 500u, 1, {}, {}, true},
        {"no player object holds no money", std::nullopt, 500u, 1, {}, {"UI_ERROR_MESSAGE Not enough money"}},
        {"no call", 1000, 500u, 0, {}, {}},
        {"no offer", 1000, std::nullopt, 1, {}, {}},
    };
    for (const Case& c : cases) {
        const quarnel_fixtures::DebugLines log;
        WipeWorld t(c.money);
        if (c.missing_string) t.eval("ERR_NOT_ENOUGH_MONEY = nil");
        // Without a cost no offer is made at all. A cost of 0 does make one, so the test is on the
        // optional and not on its value.
        if (c.cost) t.offer(kTrainer, *c.cost);
        t.feed();
        // Throws away the announcement made by the feed, so that the comparison below sees only
        // what the drain fired.
        t.events();
        for (int n = 0; n < c.calls; ++n) t.eval("ConfirmTalentWipe()");
        t.drain();
        EXPECT_EQ(t.confirmed(), c.confirmed) << c.what;
        EXPECT_EQ(t.events(), c.events) << c.what;
        // True when an offer was there, a call was made and nothing went out. The case without a
        // call is not a refusal, so no log line is asked of it.
        const bool refused = c.cost && c.calls > 0 && c.confirmed.empty();
        // The offer outlives a refusal: with 499 against 500 the trainer is still set, and so it
        // is when no call was made.
        EXPECT_EQ(t.state().trainer.has_value(), c.cost && c.confirmed.empty()) << c.what << ": gone once confirmed";
        if (refused) {
            // The searched text stops before the purse amount, which differs between the cases.
            // The price is written out, so a refused case with a price other than 500 would need
            // its own text.
            EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_talent_wipe: respec costs 500 copper, purse holds "), 1u)
                << c.what;
        }
        // After a refusal the offer is still standing, so a second drain that sends nothing shows
        // that the calls themselves were used up.
        t.drain();
        EXPECT_EQ(t.confirmed(), std::vector<uint64_t>{}) << c.what << ": the calls were taken";
    }
}

// The offer is an NPC window: it stays open up to the walk-away limit itself and closes past it or
// when the trainer is gone, without a word to the server.
TEST(TalentWipeWalkAway, TheOfferIsDroppedPastTheLimitOrWhenTheTrainerIsGone) {
    struct Case {
        const char* what;
        // The id also picks the limit: the creature id closes between 5.5 and 5.6 yards, the
        // player id only past 14.
        uint64_t trainer;
        std::optional<glm::vec3> at;  // none: the trainer is not in the world
        bool open;
    };
    constexpr uint64_t kPlayerTrainer = 0x42;
    // The distance counts all three axes: 3 across and 5 up is the root of 34, about 5.83, which
    // is past the creature limit although neither part is alone.
    const Case cases[] = {
        {"a creature trainer at 5.5 yards", kTrainer, glm::vec3{5.5f, 0, 0}, true},
        {"a creature trainer at 5.6 yards", kTrainer, glm::vec3{0, 5.6f, 0}, false},
        {"3 yards across and 5 up", kTrainer, glm::vec3{3, 0, 5}, false},
        {"a player exactly at 14 yards", kPlayerTrainer, glm::vec3{0, 0, 14}, true},
        {"a player a hair past 14 yards", kPlayerTrainer, glm::vec3{14.001f, 0, 0}, false},
        {"the trainer gone", kTrainer, std::nullopt, false},
    };
    for (const Case& c : cases) {
        WipeWorld t;
        // The player stands about 109.5 yards from the origin, so a distance not taken between the
        // two positions would fail the open cases. Adding 5.5 or 14 to these coordinates is exact
        // in a float, which the edge cases need.
        const glm::vec3 self{100, 20, -40};
        t.w.get_mut<engine::Transform>(*t.me)->translation = self;
        if (c.at) {
            engine::Transform at;
            at.translation = self + *c.at;
            // Trainers are found through this index. The case with the trainer gone leaves the
            // entry out, so its id leads to no entity.
            t.w.res_mut<qnet::GuidIndex>()->map[c.trainer] = t.w.spawn(at);
        }
        t.offer(c.trainer, 500);
        // Runs before the feed on purpose: an offer dropped here must never reach the interface,
        // so the closed cases expect no event at all.
        t.walk_away();
        t.feed();
        EXPECT_EQ(t.state().trainer.has_value(), c.open) << c.what;
        EXPECT_EQ(t.events(), c.open ? Events{"CONFIRM_TALENT_WIPE 500"} : Events{}) << c.what;
        EXPECT_EQ(t.eval_text("return tostring(CheckTalentMasterDist())"), c.open ? "true" : "false") << c.what;
        if (!c.open) {
            // The whole state goes back to its default, the price of 500 included, and not just
            // the trainer.
            EXPECT_EQ(t.state(), TalentWipeState{}) << c.what;
        }
        EXPECT_EQ(t.confirmed(), std::vector<uint64_t>{}) << c.what;
    }
}

// The plug-in's one handler is the registration table's, and the walk-away check runs before the
// feed, so an offer dropped this frame is not announced.
TEST(UiTalentWipePlugin, RegistersTheTablesHandlerAndChecksTheDistanceBeforeItFeeds) {
    WipeWorld t;
    testing::expect_table_handlers(t.w, {ev::SessionEventKind::TalentWipeConfirm}, "UiTalentWipePlugin");
    // The systems are looked up by their full names as text, so renaming or moving one of them
    // means changing these strings too.
    testing::expect_walk_away_before_feed(t.w, "quarnel_app::ui_session::close_npc_session_out_of_range<TalentWipeState>",
                                          "quarnel_app::ui_talent_wipe::feed_talent_wipe",
                                          "quarnel_app::ui_talent_wipe::drain_talent_wipe");
}

}  // namespace
}  // namespace quarnel_app::ui_talent_wipe
