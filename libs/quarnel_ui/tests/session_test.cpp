// Session verbs, the script clock, game time, network statistics and the interface-error queue.
#include "quarnel_ui/script/session/session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::session::SessionRequest;

struct SessionHost {
    UiScript host{std::move(*UiScript::create())};
    std::string eval(const std::string& source) {
        auto out = host.eval(source);
        if (!out) return "error: " + out.error().message;
        std::string joined;
        for (size_t i = 0; i < out->size(); ++i) joined += (i ? "," : "") + (*out)[i];
        return joined;
    }
};

TEST(Session, VerbsQueueInCallOrder) {
    SessionHost h;
    ASSERT_TRUE(h.host.run("Logout() Logout() ReloadUI() Quit(1) CancelLogout() ForceQuit() ForceLogout() StopCinematic()"));
    h.host.queue_session_request(SessionRequest::ReloadUI);
    const std::vector<SessionRequest> want = {
        SessionRequest::Logout,    SessionRequest::Logout,      SessionRequest::ReloadUI,      SessionRequest::Quit,
        SessionRequest::CancelLogout, SessionRequest::ForceQuit, SessionRequest::ForceLogout, SessionRequest::StopCinematic,
        SessionRequest::ReloadUI,
    };
    EXPECT_EQ(h.host.take_session_requests(), want);
    EXPECT_TRUE(h.host.take_session_requests().empty());
    EXPECT_EQ(h.host.arity("Logout()"), 0u);
    h.host.take_session_requests();
}

TEST(Session, SnapshotsAndErrors) {
    SessionHost h;
    EXPECT_EQ(h.eval("return tostring(InCinematic())"), "nil");
    h.host.set_in_cinematic(true);
    EXPECT_EQ(h.eval("return type(InCinematic()), InCinematic()"), "number,1");
    EXPECT_EQ(h.eval("return GetNetStats()"), "0,0,0");
    h.host.set_latency_ms(187);
    EXPECT_EQ(h.eval("return GetNetStats()"), "0,0,187");
    h.host.set_latency_ms(std::nullopt);
    EXPECT_EQ(h.eval("return GetNetStats()"), "0,0,0");
    ASSERT_TRUE(h.host.run("NotWhileDeadError() NotWhileDeadError()"));
    EXPECT_EQ(h.host.take_ui_errors(), (std::vector<std::string>{"ERR_PLAYER_DEAD", "ERR_PLAYER_DEAD"}));
    EXPECT_TRUE(h.host.take_ui_errors().empty());
}

TEST(Session, ScriptClockIsTheHostClock) {
    SessionHost h;
    h.host.set_now(100);
    h.host.tick(0.25f);
    EXPECT_EQ(quarnel_ui::script::clock::now(h.host.lua()), 100.25);
    EXPECT_EQ(h.host.now(), 100.25);
}

}  // namespace
