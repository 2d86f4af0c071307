// Session verbs, the script clock, game time, network statistics and the interface-error queue.
#include "quarnel_ui/script/session/session.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"

#include "eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::session::SessionRequest;

using SessionHost = quarnel_ui::script::testing::EvalHost;

TEST(Session, VerbsQueueInCallOrder) {
    SessionHost h;
    ASSERT_TRUE(h.host.run("Logout() Logout() ReloadUI() Quit(1) CancelLogout() ForceQuit() ForceLogout() StopCinematic()"));
    // A request queued by the host joins the same queue as the scripts' verbs, so this ReloadUI
    // comes out ninth, after the eight from Lua.
    h.host.queue_session_request(SessionRequest::ReloadUI);
    const std::vector<SessionRequest> want = {
        SessionRequest::Logout,    SessionRequest::Logout,      SessionRequest::ReloadUI,      SessionRequest::Quit,
        SessionRequest::CancelLogout, SessionRequest::ForceQuit, SessionRequest::ForceLogout, SessionRequest::StopCinematic,
        SessionRequest::ReloadUI,
    };
    EXPECT_EQ(h.host.take_session_requests(), want);
    EXPECT_TRUE(h.host.take_session_requests().empty());
    // Arity 0 means the verb returns no value at all, not a nil. Measuring it runs it, which
    // queues another Logout, so the queue is emptied again afterwards.
    EXPECT_EQ(h.host.arity("Logout()"), 0u);
    h.host.take_session_requests();
}

TEST(Session, SnapshotsAndErrors) {
    SessionHost h;
    EXPECT_EQ(h.eval("return tostring(InCinematic())"), "nil");
    // While a cinematic runs the answer is the number 1, not true; outside one it is nil.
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
    // 100, 0.25 and their sum are exact in binary, so the two equality checks below need no
    // tolerance.
    h.host.tick(0.25f);
    EXPECT_EQ(quarnel_ui::script::clock::now(h.host.lua()), 100.25);
    EXPECT_EQ(h.host.now(), 100.25);
}

TEST(Session, GetTimeAndGetGameTimeReadTheModel) {
    SessionHost h;
    EXPECT_EQ(h.eval("return GetTime()"), "0");
    EXPECT_EQ(h.eval("return GetGameTime()"), "0,0");
    h.host.tick(0.016f);
    h.host.tick(0.016f);
    char want[32];
    // 0.016f is not the double 0.016, and 17 digits expose a clock that added a rounded delta.
    // Doubling is exact, so the product equals the two-step sum.
    std::snprintf(want, sizeof want, "%.17g", 2 * double(0.016f));  // the 32-bit deltas, widened and summed
    EXPECT_EQ(h.eval("return string.format('%.17g', GetTime())"), want);
    // The profiling helpers captured this same clock: a tick between start and stop is what they measure.
    h.host.set_now(40);
    // set_now put the clock at 40, the tick adds half a second, and the helper answers in
    // milliseconds: 0.5 s gives 500.
    ASSERT_TRUE(h.host.run("debugprofilestart()"));
    h.host.tick(0.5f);
    EXPECT_EQ(h.eval("return GetTime(), debugprofilestop()"), "40.5,500");
    h.host.set_game_time(25, 61);  // stored and returned unchanged
    EXPECT_EQ(h.eval("return GetGameTime()"), "25,61");
}

TEST(Session, ClockWithoutAModelReadsAsAFreshInterpreter) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    ASSERT_TRUE(quarnel_ui::script::clock::install(L).has_value());
    ASSERT_EQ(luaL_dostring(L, "return GetTime(), GetGameTime()"), 0);
    // GetTime gives one value, and GetGameTime, last in the list, keeps both of its values: 1 + 2
    // = 3.
    ASSERT_EQ(lua_gettop(L), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lua_tonumber(L, i), 0.0) << i;
}

}  // namespace
