// The idle rules on a fake clock: five minutes sit and mark AFK, thirty minutes log out, and any
// input stamped by `stamp_input` starts the idle time again.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/idle.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace interface_ui_chat_idle_test_file {

namespace {

using namespace quarnel_app::ui_chat::idle;
using quarnel_app::ui_chat::away::AfkMirror;
using namespace std::chrono_literals;
namespace pl = engine::platform;

// A script host that answers global strings from a plain map, so the idle rules can be tested
// without an interpreter. Tests that need a missing text erase entries from their own copy.
struct StringsHost : quarnel_app_test::QuietScriptHost {
    // The transparent comparator std::less<> lets `find` take a string_view without building a
    // std::string first.
    std::map<std::string, std::string, std::less<>> strings = {
        {"DEFAULT_AFK_MESSAGE", "Away from Keyboard"},
        {"MARKED_AFK_MESSAGE", "You are now AFK: %s"},
        {"IDLE_MESSAGE", "You have been inactive for some time and will be logged out of the game."},
    };
    // An unknown name gives nullopt, not an empty string. The rules tell the two apart: without
    // IDLE_MESSAGE the logout comes with no line at all.
    std::optional<std::string> global_string(std::string_view name) const override {
        auto it = strings.find(name);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
};

pl::KeyboardInput key(bool pressed, bool repeat = false) {
    pl::KeyboardInput k;
    k.pressed = pressed;
    k.repeat = repeat;
    return k;
}

// The expected line is MARKED_AFK_MESSAGE with its %s filled by DEFAULT_AFK_MESSAGE, so a match
// also proves the substitution.
const std::string kMarked = "You are now AFK: Away from Keyboard";
const std::string kIdle = "You have been inactive for some time and will be logged out of the game.";

// Builds the facts for a character idle for the given time. The last input sits at 1000 s rather
// than zero, so a rule that looked at `now` alone would fail: 299999 ms idle gives a `now` of
// 1299.999 s, far past 300 s. The default body stands free; nullopt means there is no player
// object.
IdleFacts idle_for(engine::Duration idle, std::optional<IdleBody> body = IdleBody{}) {
    IdleFacts f;
    f.last_input = 1000s;
    f.now = f.last_input + idle;
    f.player = body;
    return f;
}

TEST(IdleRules, FiveMinutesSitAndMarkAfkUnlessBusy) {
    const StringsHost host;
    // The fields are, in order, the lines to show, whether to sit, whether to log out, and the AFK
    // text to send. A busy or already seated character gets the mark without the sit.
    const IdleOutcome marks_only{{kMarked}, false, false, "Away from Keyboard"};
    struct Case {
        const char* what;
        engine::Duration idle;
        IdleBody body;
        IdleOutcome expected;
    };
    // The rows pin the edges of the window: one millisecond short of 300 s does nothing, 300 s
    // exactly already acts, and 1799 s still marks instead of logging out. Being busy drops just
    // the sit, while a flight drops the mark as well, with or without a mount display.
    const std::vector<Case> cases = {
        {"under five minutes", 299999ms, {}, {}},
        {"standing in the open", 300s, {}, {{kMarked}, true, false, "Away from Keyboard"}},
        {"late in the window", 1799s, {}, {{kMarked}, true, false, "Away from Keyboard"}},
        {"sitting", 300s, {.stand_state = 1}, marks_only},
        {"in combat", 300s, {.unit_flags = kUnitInCombat}, marks_only},
        {"mounted", 300s, {.mount_display = 2404}, marks_only},
        {"following", 300s, {.following = true}, marks_only},
        {"walking to a target", 300s, {.approaching = true}, marks_only},
        {"on a flight", 300s, {.unit_flags = kUnitOnTaxi, .mount_display = 1147}, {}},
        {"on a flight, unmounted", 300s, {.unit_flags = kUnitOnTaxi}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mirror remembers that the mark was made, so a shared one would hide the mark in
        // later rows.
        AfkMirror mirror;
        EXPECT_EQ(idle_step(idle_for(c.idle, c.body), mirror, &host), c.expected);
        // The mirror must turn away exactly when the outcome carries an AFK text; otherwise the
        // next frame would mark again or never mark.
        EXPECT_EQ(mirror.is_away(), c.expected.afk.has_value());
    }
}

TEST(IdleRules, AfkIsMarkedOnceWhileTheSitRequestRepeats) {
    const StringsHost host;
    AfkMirror mirror;
    // This first step sets the mirror, which the next two steps rely on, hence the assert.
    ASSERT_TRUE(idle_step(idle_for(300s), mirror, &host).afk);
    EXPECT_EQ(idle_step(idle_for(301s), mirror, &host), (IdleOutcome{{}, true, false, std::nullopt}))
        << "still standing: sit again, no second mark";
    // Once the character sits and the mark is made, nothing is left to ask for, so the outcome is
    // empty.
    EXPECT_EQ(idle_step(idle_for(302s, IdleBody{.stand_state = 1}), mirror, &host), IdleOutcome{});
}

TEST(IdleRules, ThirtyMinutesLogOutUntilTheLogoutIsPending) {
    StringsHost host;
    AfkMirror mirror;
    // One expected outcome serves three steps below, because the logout rule keeps no memory of
    // having asked.
    const IdleOutcome logout{{kIdle}, false, true, std::nullopt};
    EXPECT_EQ(idle_step(idle_for(1800s), mirror, &host), logout);
    EXPECT_EQ(idle_step(idle_for(1801s), mirror, &host), logout) << "asked again each frame";
    // The logout depends on the time alone, unlike the five minute rule, which needs a body to
    // judge.
    EXPECT_EQ(idle_step(idle_for(5000s, std::nullopt), mirror, &host), logout) << "also without a player object";
    EXPECT_FALSE(mirror.is_away()) << "the logout rule neither sits nor marks";

    // A pending logout silences the rules completely. The mirror is still not away and the default
    // body stands, so falling back to the five minute rule would show up here as a sit and a mark.
    IdleFacts pending = idle_for(1800s);
    pending.logout_pending = true;
    EXPECT_EQ(idle_step(pending, mirror, &host), IdleOutcome{});

    host.strings.erase("IDLE_MESSAGE");
    EXPECT_EQ(idle_step(idle_for(1800s), mirror, &host), (IdleOutcome{{}, false, true, std::nullopt}))
        << "no message, the logout all the same";
}

TEST(IdleRules, NothingWithoutHostPlayerOrAPastInput) {
    StringsHost host;
    AfkMirror mirror;
    // A null host is accepted and stops everything, even at 1800 s where a logout would be due.
    EXPECT_EQ(idle_step(idle_for(1800s), mirror, nullptr), IdleOutcome{});
    // 600 s lies between the two limits, where the rule needs the player's body; with none there
    // is neither a mark nor a sit.
    EXPECT_EQ(idle_step(idle_for(600s, std::nullopt), mirror, &host), IdleOutcome{});
    // Here the last input lies one second after `now`. The difference is negative and must not be
    // taken for a long idle time.
    IdleFacts future = idle_for(0s);
    future.last_input = future.now + 1s;
    EXPECT_EQ(idle_step(future, mirror, &host), IdleOutcome{});
    EXPECT_FALSE(mirror.is_away());

    // With no strings the AFK text is an optional holding "", which differs from nullopt: the mark
    // is still made.
    host.strings.clear();
    EXPECT_EQ(idle_step(idle_for(300s), mirror, &host), (IdleOutcome{{""}, true, false, ""}))
        << "missing texts: an empty line and an empty AFK text, still marked";
}

TEST(IdleRules, BodyReadsTheFieldsFollowAndApproach) {
    // By the expected body, field 46 gives the unit flags, 133 the mount display and 138 the stand
    // state. The high bits of 0x03000001 must be dropped to leave 1, while the extra 0x8 in the
    // flags must come through unmasked.
    const quarnel_app::net::ObjectStore player{
        quarnel_app::net::ObjectFields::from_pairs({{46, kUnitInCombat | 0x8}, {133, 2404}, {138, 0x0300'0001}})};
    // Null follow and approach pointers are valid and read as not following and not approaching.
    EXPECT_EQ(idle_body(player, nullptr, nullptr), (IdleBody{kUnitInCombat | 0x8, 1, 2404, false, false}));

    quarnel_app::player::follow::FollowState follow;
    quarnel_app::player::approach::Approach approach;
    // An object without fields must read as zeros, which is the body standing in the open.
    const quarnel_app::net::ObjectStore bare{quarnel_app::net::ObjectFields::from_pairs({})};
    EXPECT_EQ(idle_body(bare, &follow, &approach), IdleBody{}) << "no followee, no walk under way";
    // Any followee counts as following, and the Turning state already counts as approaching.
    follow.followee = 7;
    approach.state = quarnel_app::player::approach::ApproachState::Turning;
    EXPECT_EQ(idle_body(bare, &follow, &approach), (IdleBody{0, 0, 0, true, true}));
}

// `stamp_input` on the time plug-in's manual clock, each frame a fixed step.
struct Stamping : ::testing::Test {
    // The App is declared before the world reference below, which is bound to it at construction.
    engine::App app;
    engine::World& w = app.world();
    Stamping() {
        app.add_plugin(engine::TimePlugin{});
        // Each update moves the clock by a fixed 100 s, so the tests count time in frames and
        // don't depend on the machine.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100s));
        app.insert_resource(pl::InputState{});
        app.init_resource<LastInput>();
        // The message types are registered by hand because no input plug-in is added here; the
        // tests write the messages themselves.
        app.add_message<pl::KeyboardInput>();
        app.add_message<pl::MouseButtonInput>();
        app.add_message<pl::MouseWheel>();
        app.add_systems(engine::Update, engine::system<&stamp_input>("test::stamp_input"));
    }
    engine::Duration now() { return w.res<engine::RealTime>()->elapsed(); }
    engine::Duration last() { return w.res<LastInput>()->at; }
};

TEST_F(Stamping, EveryKindOfInputStampsButKeyRepeatsDoNot) {
    // The first update only starts the clock, so two are needed to reach 100 s. With `now` above
    // zero, a stamp can be told apart from the initial zero.
    app.update();
    app.update();
    ASSERT_GT(now(), engine::Duration{0});
    EXPECT_EQ(last(), engine::Duration{0}) << "no input yet";

    struct Case {
        const char* what;
        // The rows' lambdas capture nothing, so they convert to this plain function pointer.
        void (*feed)(engine::World&);
        bool stamps;
    };
    // The rows share one app and run in order. The motion row leaves its delta in InputState, so
    // the last row sets it back to zero before checking that an idle frame does not stamp.
    const std::vector<Case> cases = {
        {"key repeat", [](engine::World& w) { w.write(key(true, true)); }, false},
        {"key press", [](engine::World& w) { w.write(key(true)); }, true},
        {"key release", [](engine::World& w) { w.write(key(false)); }, true},
        {"mouse button", [](engine::World& w) { w.write(pl::MouseButtonInput{}); }, true},
        {"wheel", [](engine::World& w) { w.write(pl::MouseWheel{.y = 1}); }, true},
        {"motion", [](engine::World& w) { w.res_mut<pl::InputState>()->motion.delta = {0, -2}; }, true},
        {"nothing", [](engine::World& w) { w.res_mut<pl::InputState>()->motion.delta = {0, 0}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The update below moves `now` on by 100 s, so an unwanted stamp cannot equal this earlier
        // value.
        const engine::Duration before = last();
        c.feed(w);
        app.update();
        if (c.stamps)
            EXPECT_EQ(last(), now());
        else
            EXPECT_EQ(last(), before);
    }
}

TEST_F(Stamping, InputRestartsTheIdleTime) {
    const StringsHost host;
    AfkMirror mirror;
    // Joins the two halves by hand: the clock and stamp from the app feed the pure rules. Time
    // passes only in `app.update`, so calling this does not advance it.
    auto step = [&] {
        IdleFacts f;
        f.now = now();
        f.last_input = last();
        f.player = IdleBody{};
        return idle_step(f, mirror, &host);
    };
    // Three updates bring the clock to 0, 100 and 200 s.
    for (int i = 0; i < 3; ++i) app.update();
    EXPECT_FALSE(step().afk) << "200 seconds idle";
    // The key is stamped in the next frame, at 300 s; two more frames reach 500 s, so the idle
    // time is 200 s.
    w.write(key(true));
    for (int i = 0; i < 3; ++i) app.update();
    EXPECT_FALSE(step().afk) << "a key two frames ago: 200 seconds again, not 500";
    // Sixteen more frames take the clock from 500 to 2100 s, which is 1800 s after the stamp at
    // 300 s and exactly the logout limit.
    for (int i = 0; i < 16; ++i) app.update();
    EXPECT_TRUE(step().logout) << "1800 seconds after the key";
}

// `idle_handler` on a world with an installed interpreter, a player standing in the open and a
// command channel; the real clock is stepped by hand.
struct IdleWorld : ::testing::Test {
    engine::World w;
    // The sender goes into the world as NetCommands, and the receiver stays here so tests can read
    // what was sent.
    std::pair<engine::Sender<quarnel_app::net::ClientCommand>, engine::Receiver<quarnel_app::net::ClientCommand>>
        channel = engine::unbounded<quarnel_app::net::ClientCommand>();
    engine::SystemId run = w.register_system("idle_handler", &idle_handler);
    // Remembers which stand requests were already read, so `sits` returns just the new ones.
    engine::MessageCursor stood;
    // The total time fed to RealTime so far; `frame_at` needs it because the clock accepts steps,
    // not absolute times.
    engine::Duration clock{0};
    IdleWorld() {
        w.insert_resource(engine::RealTime{}).update_with_duration(0s);  // the first update only starts the clock
        // The last input is fixed at 1000 s, the same base that `frame_at` adds to its argument.
        w.insert_resource(LastInput{1000s});
        w.init_resource<AfkMirror>();
        w.init_resource<quarnel_app::ui_chat::feed::ChatLog>();
        w.init_resource<quarnel_app::ui_logout::LogoutState>();
        w.insert_resource(quarnel_app::net::NetCommands{channel.first});
        w.add_message<quarnel_app::player::StandStateRequest>();
        // An object with no fields reads as a standing, unmounted character out of combat, so the
        // sit is due.
        w.spawn(quarnel_app::net::ObjectStore{quarnel_app::net::ObjectFields::from_pairs({})},
                quarnel_app::net::SelfPlayer{});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        EXPECT_TRUE(vm->run("DEFAULT_AFK_MESSAGE = 'Away from Keyboard' MARKED_AFK_MESSAGE = 'You are now AFK: %s'\n"
                            "IDLE_MESSAGE = 'You have been inactive for some time and will be logged out of the game.'"));
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
    }
    // One frame `idle` after the last input.
    void frame_at(engine::Duration idle) {
        // The step is the target time less the time already fed: 1299 s for a first frame at 299 s
        // idle, then 1 s for 300 s. Within a test the idle times must therefore not go backwards.
        w.res_mut<engine::RealTime>()->update_with_duration(1000s + idle - clock);
        clock = 1000s + idle;
        ASSERT_TRUE(w.run_system(run));
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        // Taking the pending list empties the log, so each call returns the lines added since the
        // previous one.
        for (const auto& item : std::exchange(w.res_mut<quarnel_app::ui_chat::feed::ChatLog>()->pending, {})) {
            const auto* line = std::get_if<quarnel_app::ui_chat::feed::pending::Event>(&item);
            EXPECT_TRUE(line && line->event.kind == quarnel_app::ui_chat::event::ChatEventKind::System);
            // An entry that is no event has already failed the check above; this test keeps it
            // from being dereferenced.
            if (line) out.push_back(line->event.text);
        }
        return out;
    }
    std::vector<uint8_t> sits() {
        std::vector<uint8_t> out;
        for (const auto* r : w.res<engine::Messages<quarnel_app::player::StandStateRequest>>()->read(stood))
            out.push_back(r->state);
        return out;
    }
    std::vector<std::string> afk_texts() {
        std::vector<std::string> out;
        // Drains the channel completely and keeps the text of chat commands; other kinds of
        // command are passed over.
        while (auto command = channel.second.try_recv())
            if (const auto* chat = command->get<quarnel_app::net::ClientCommandKind::Chat>())
                out.push_back(std::get<2>(*chat));
        return out;
    }
    std::vector<quarnel_ui::script::session::SessionRequest> requests() {
        // The result of `installed_vm` is dereferenced, so an interpreter must be installed when
        // this is called.
        return quarnel_app::ui_script::installed_vm(w)->take_session_requests();
    }
};

TEST_F(IdleWorld, FiveMinutesSitAndMarkOnceThirtyLogOutUntilPending) {
    using quarnel_ui::script::session::SessionRequest;
    frame_at(299s);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(sits().empty());
    EXPECT_TRUE(afk_texts().empty());

    // One frame at the limit must reach four places: the chat log, the stand request, the command
    // channel and the mirror. The helpers drain the first three, so the next frame is checked by
    // itself.
    frame_at(300s);
    EXPECT_EQ(lines(), (std::vector<std::string>{kMarked}));
    EXPECT_EQ(sits(), (std::vector<uint8_t>{kSit}));
    EXPECT_EQ(afk_texts(), (std::vector<std::string>{"Away from Keyboard"}));
    EXPECT_TRUE(w.res<AfkMirror>()->is_away());

    frame_at(301s);
    EXPECT_TRUE(lines().empty()) << "marked once";
    EXPECT_EQ(sits(), (std::vector<uint8_t>{kSit})) << "the sit is asked while the character still stands";
    EXPECT_TRUE(afk_texts().empty());
    EXPECT_TRUE(requests().empty());

    frame_at(1800s);
    EXPECT_EQ(lines(), (std::vector<std::string>{kIdle}));
    EXPECT_EQ(requests(), (std::vector<SessionRequest>{SessionRequest::Logout}));
    EXPECT_TRUE(sits().empty());

    // The handler must take the pending flag from LogoutState; without it, the rules would ask
    // again at 1801 s.
    w.res_mut<quarnel_app::ui_logout::LogoutState>()->awaiting_response = true;
    frame_at(1801s);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(requests().empty()) << "no second request while the logout is pending";
}

TEST_F(IdleWorld, NothingWithoutTheInterfaceOrRightAfterInput) {
    // With no interpreter the handler has no host to read from, so even 1800 s of idle time
    // changes nothing.
    quarnel_app::ui_script::drop_installed(w);
    frame_at(1800s);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(sits().empty());
    EXPECT_TRUE(afk_texts().empty());
    EXPECT_FALSE(w.res<AfkMirror>()->is_away());

    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    quarnel_app::ui_script::install_vm(w, std::move(*vm));
    // `clock` is 2800 s here and the next frame is at 2801 s, so the character is idle for 1 s.
    // Without this stamp a logout would be due, even with the strings undefined in the new
    // interpreter.
    w.res_mut<LastInput>()->at = clock;  // a key in the last frame
    frame_at(1801s);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(requests().empty());
}

}  // namespace
}  // namespace interface_ui_chat_idle_test_file
