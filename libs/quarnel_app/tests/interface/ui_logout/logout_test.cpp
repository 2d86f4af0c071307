// The logout exchange over a real script host: the interface's verbs, the server's answers and
// confirmation, the session's end, and what the interface hears and the program does.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_logout/plugin.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "quarnel_app/interface/ui_logout/systems.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_logout {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using CK = qnet::ClientCommandKind;
using Lines = std::vector<std::string>;
using Kinds = std::vector<CK>;

constexpr uint64_t kMe = 0x1001;
constexpr const char* kFailed = "You cannot log out now.";

struct LogoutWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> made =
        engine::unbounded<qnet::ClientCommand>();
    // The test's end of the command channel; none once the session's queue is closed.
    std::optional<engine::Receiver<qnet::ClientCommand>> rx{std::move(made.second)};
    engine::MessageCursor exits_seen;

    explicit LogoutWorld(bool in_world = true) {
        app.add_plugin(UiLogoutPlugin{});
        w.insert_resource(qnet::NetCommands{made.first});
        w.insert_resource(qnet::SelfGuid{in_world ? std::optional<uint64_t>(kMe) : std::nullopt});
        install();
    }
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
        ::quarnel_app::testing::expect_eval(ui(), std::string("ERR_LOGOUT_FAILED = '") + kFailed + "'");
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    void deliver(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    // One frame of the module: the feed, then the drain and the exit check after the interface.
    void frame() {
        systems.run<&feed_logout>("feed_logout");
        systems.run<&drain_logout>("drain_logout");
        systems.run<&exit_on_logout_complete>("exit_on_logout_complete");
        systems.run<&end_logout_with_session>("end_logout_with_session");
    }
    Kinds sent() { return rx ? app_test::take_sent_kinds(*rx) : Kinds{}; }
    Lines events() { return app_test::tapped_lines(ui()); }
    std::vector<uint8_t> exits() {
        std::vector<uint8_t> out;
        const auto* m = w.res<engine::Messages<engine::AppExit>>();
        while (const engine::AppExit* e = m->next(exits_seen)) out.push_back(e->code);
        return out;
    }
    const LogoutState& state() { return *w.res<LogoutState>(); }
};

// One step of a case, each followed by a frame.
struct Step {
    enum Kind { Calls, Answer, Cancelled, LoggedOut, SessionEnd, LoggedOutThenSessionEnd } kind;
    std::string calls = {};  // Lua run in the interface
    uint32_t reason = 0;
    bool instant = false;
};
Step calls(std::string lua) { return {Step::Calls, std::move(lua)}; }
Step answer(uint32_t reason, bool instant = false) { return {Step::Answer, {}, reason, instant}; }
const Step kCancelled{Step::Cancelled};
const Step kLoggedOut{Step::LoggedOut};
const Step kSessionEnd{Step::SessionEnd};
// The session's usual end after a logout: the confirmation, then the end, in one frame.
const Step kLoggedOutThenEnd{Step::LoggedOutThenSessionEnd};

void play(LogoutWorld& t, const Step& s) {
    switch (s.kind) {
        case Step::Calls: ::quarnel_app::testing::expect_eval(t.ui(), s.calls); break;
        case Step::Answer: t.deliver(ev::SessionEvent(K::LogoutResponse, msg::LogoutResponse{s.reason, s.instant})); break;
        case Step::Cancelled: t.deliver(ev::SessionEvent(K::LogoutCancelled)); break;
        case Step::LoggedOut: t.w.write(qnet::LoggedOutMessage{}); break;
        // The session's end as the session handlers announce it.
        case Step::SessionEnd: t.w.write(qnet::DisconnectedMessage::make("disconnected: gone", true)); break;
        case Step::LoggedOutThenSessionEnd:
            t.w.write(qnet::LoggedOutMessage{});
            t.w.write(qnet::DisconnectedMessage::make("logged out", false));
            break;
    }
    t.frame();
}

TEST(LogoutPlugin, RegistersTheTablesHandlers) {
    LogoutWorld t;
    quarnel_app::testing::expect_table_handlers(t.w, {K::LogoutResponse, K::LogoutCancelled}, "UiLogoutPlugin");
    EXPECT_EQ(t.w.res<qnet::handlers::NetHandlers>()->handlers(K::Disconnected), nullptr)
        << "the session's end reaches the logout through its message";
}

// The whole course of a logout, step by step: what was sent, what the interface heard, whether the
// program exited and what is left awaited.
TEST(LogoutCourse, RequestsAnswersAndConfirmations) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Kinds sent;
        Lines heard;
        std::vector<uint8_t> exits;
        bool awaiting = false, quitting = false;
        bool in_world = true;
    };
    const Case cases[] = {
        {"two logouts in one frame send one request", {calls("Logout() Logout()")}, {CK::Logout}, {}, {}, true, false},
        {"a second quit while awaiting is ignored", {calls("Quit()"), calls("Quit()")}, {CK::Logout}, {}, {}, true, true},
        {"a quit counts down and exits on the confirmation",
         {calls("Quit()"), answer(0), kLoggedOut}, {CK::Logout}, {"PLAYER_QUITING"}, {0}},
        {"a logout counts down and does not exit",
         {calls("Logout()"), answer(0), kLoggedOut}, {CK::Logout}, {"PLAYER_CAMPING"}, {}},
        {"an instant logout tells the interface nothing and waits for the confirmation",
         {calls("Quit()"), answer(0, true)}, {CK::Logout}, {}, {}, true, true},
        {"an instant quit exits on the confirmation", {calls("Quit()"), answer(0, true), kLoggedOut}, {CK::Logout}, {}, {0}},
        {"a refused quit shows the failure and a later logout's confirmation does not exit",
         {calls("Quit()"), answer(12), calls("Logout()"), answer(0), kLoggedOut},
         {CK::Logout, CK::Logout},
         {std::string("UI_ERROR_MESSAGE ") + kFailed, "PLAYER_CAMPING"},
         {}},
        {"a cancel with no logout in progress is still sent", {calls("CancelLogout()")}, {CK::LogoutCancel}, {}, {}},
        {"a cancel clears at once; the interface hears it from the server",
         {calls("Quit()"), answer(0), calls("CancelLogout()"), kCancelled},
         {CK::Logout, CK::LogoutCancel},
         {"PLAYER_QUITING", "LOGOUT_CANCEL"},
         {}},
        {"a confirmation after a cancel does not exit",
         {calls("Quit()"), calls("CancelLogout()"), kLoggedOut}, {CK::Logout, CK::LogoutCancel}, {}, {}},
        {"the server's cancel ends the awaited quit", {calls("Quit()"), kCancelled}, {CK::Logout}, {"LOGOUT_CANCEL"}, {}},
        {"a quit cut off by the session's end leaves the next quit heard",
         {calls("Quit()"), kSessionEnd, calls("Quit()"), answer(0), kLoggedOut},
         {CK::Logout, CK::Logout},
         {"PLAYER_QUITING"},
         {0}},
        {"a quit whose confirmation ends the session exits",
         {calls("Quit()"), answer(0), kLoggedOutThenEnd}, {CK::Logout}, {"PLAYER_QUITING"}, {0}},
        {"a logout whose confirmation ends the session does not exit",
         {calls("Logout()"), answer(0), kLoggedOutThenEnd}, {CK::Logout}, {"PLAYER_CAMPING"}, {}},
        {"a logout cut off by the session's end does not turn a later one into a quit",
         {calls("Quit()"), kSessionEnd, calls("Logout()"), kLoggedOut}, {CK::Logout, CK::Logout}, {}, {}},
        {"force quit exits while a logout is awaited", {calls("Logout()"), calls("ForceQuit()")}, {CK::Logout}, {}, {0}, true},
        {"force logout is sent and leaves the flags", {calls("Quit() ForceLogout()")}, {CK::Logout, CK::ForceLogout}, {}, {}, true, true},
        {"outside the world a quit exits at once", {calls("Quit()")}, {}, {}, {0}, false, true, false},
        {"outside the world a logout is dropped", {calls("Logout()")}, {}, {}, {}, false, false, false},
        {"outside the world a force logout sends nothing", {calls("ForceLogout()")}, {}, {}, {}, false, false, false},
        {"outside the world a cancel is still tried", {calls("CancelLogout()")}, {CK::LogoutCancel}, {}, {}, false, false, false},
    };
    for (const Case& c : cases) {
        LogoutWorld t(c.in_world);
        Kinds sent;
        Lines heard;
        for (const Step& s : c.steps) {
            play(t, s);
            for (CK k : t.sent()) sent.push_back(k);
            for (std::string& line : t.events()) heard.push_back(std::move(line));
        }
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(t.exits(), c.exits) << c.what;
        EXPECT_EQ(t.state().awaiting_response, c.awaiting) << c.what;
        EXPECT_EQ(t.state().quitting, c.quitting) << c.what;
        EXPECT_TRUE(t.state().signals.empty()) << c.what;
    }
}

// With the session's command queue closed the request cannot go out: a quit exits, a logout is
// dropped, and neither is left awaited (the quit's flag stays for its exit frame).
TEST(LogoutCourse, AClosedCommandQueueCountsAsNoSession) {
    for (const bool quit : {true, false}) {
        LogoutWorld t;
        t.rx.reset();
        play(t, calls(quit ? "Quit()" : "Logout()"));
        EXPECT_EQ(t.exits(), quit ? std::vector<uint8_t>{0} : std::vector<uint8_t>{}) << quit;
        EXPECT_FALSE(t.state().awaiting_response) << quit;
        EXPECT_EQ(t.state().quitting, quit) << quit;
    }
}

// Signals wait for an interface: without one they stay queued, in order, and the next interface
// hears them all once.
TEST(LogoutCourse, SignalsWaitForAnInterface) {
    LogoutWorld t;
    play(t, calls("Quit()"));
    ui_script::drop_installed(t.w);
    t.deliver(ev::SessionEvent(K::LogoutResponse, msg::LogoutResponse{0, false}));
    t.deliver(ev::SessionEvent(K::LogoutCancelled));
    t.frame();
    EXPECT_EQ(t.state().signals, (std::vector<LogoutSignal>{LogoutSignal::Quitting, LogoutSignal::Cancelled}));
    t.install();
    t.frame();
    EXPECT_EQ(t.events(), (Lines{"PLAYER_QUITING", "LOGOUT_CANCEL"}));
    t.frame();
    EXPECT_EQ(t.events(), Lines{});
}

// A missing failure string shows nothing; the failure is still taken.
TEST(LogoutCourse, AFailureWithoutItsStringShowsNothing) {
    LogoutWorld t;
    ::quarnel_app::testing::expect_eval(t.ui(), "ERR_LOGOUT_FAILED = nil");
    play(t, calls("Logout()"));
    play(t, answer(3));
    EXPECT_EQ(t.events(), Lines{});
    EXPECT_EQ(t.state(), LogoutState{});
}

// The reload and the cinematic's stop: the reload is armed for the interface's lifecycle; a stop
// fades a playing cinematic out (it ends, and the server hears of it, once the screen is black)
// and ends a waiting one at once, telling the server it completed.
TEST(LogoutCourse, ReloadAndStopCinematic) {
    LogoutWorld t;
    play(t, calls("ReloadUI()"));
    EXPECT_TRUE(t.w.res<ui_script::ReloadUiPending>()->pending);
    play(t, calls("StopCinematic()"));
    EXPECT_EQ(t.sent(), Kinds{}) << "no cinematic, nothing to stop";
    cinematic::Cinematic playing;
    playing.playing.emplace();
    t.w.insert_resource(std::move(playing));
    play(t, calls("StopCinematic()"));
    EXPECT_EQ(t.sent(), Kinds{});
    EXPECT_TRUE(t.w.res<cinematic::Cinematic>()->is_playing());
    EXPECT_TRUE(t.w.res<cinematic::Cinematic>()->stopping);
    cinematic::Cinematic pending;
    pending.pending = 7;
    t.w.insert_resource(std::move(pending));
    play(t, calls("StopCinematic()"));
    EXPECT_EQ(t.sent(), Kinds{CK::CompleteCinematic});
    EXPECT_FALSE(t.w.res<cinematic::Cinematic>()->pending);
}

}  // namespace
}  // namespace quarnel_app::ui_logout
