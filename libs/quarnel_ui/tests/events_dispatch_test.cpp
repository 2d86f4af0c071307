// Event dispatch: the 1.12 globals around each call, nesting, the walk over registered frames while
// handlers change the lists, error recording, the tap and the queue.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;
using types::ScriptValue;

// Fire(name, ...): fires an event from inside Lua, as host functions do.
int events_test_fire(lua_State* L) {
    // The name is passed on with its length, so a zero byte inside it would not cut it short.
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    std::vector<ScriptValue> args;
    for (int i = 2; i <= lua_gettop(L); ++i) {
        // lua_type looks at the actual type. lua_isnumber would also accept a string such as "5"
        // and turn it into a number on the way.
        if (lua_type(L, i) == LUA_TNUMBER) {
            args.emplace_back(lua_tonumber(L, i));
        } else {
            // Arguments that are not numbers must be strings: lua_tostring gives null for nil,
            // booleans and tables, and a std::string cannot be built from null.
            args.emplace_back(std::string(lua_tostring(L, i)));
        }
    }
    event::fire_global(L, std::string_view(name, length), args);
    return 0;
}

// Handlers report through log in Lua and the test reads the result back with logged(), so one
// string shows which handlers ran, in what order, and which globals each of them saw.
struct DispatchHost : ObjectHost {
    DispatchHost() {
        lua_register(L(), "Fire", &events_test_fire);
        // log(...) appends its arguments joined by ":" to the list `LOG`.
        EXPECT_EQ(first("LOG = {}; function log(...) local t = {} for i = 1, arg.n do t[i] = tostring(arg[i]) end "
                        "table.insert(LOG, table.concat(t, ':')) end; "
                        "function logged() local s = table.concat(LOG, ','); LOG = {}; return s end"),
                  "");
    }
    // Also empties LOG, so each check covers only the calls since the previous one.
    std::string logged() { return first("return logged()"); }
    // Finds the script id the model keeps for the frame held in a Lua global. The global is popped
    // again, so the stack is left as it was. A global that holds no frame fails the test and goes
    // on with a default handle.
    ids::ScriptId id_of(const char* global) {
        lua_getglobal(L(), global);
        auto handle = object::frame_handle_of(L(), -1);
        lua_pop(L(), 1);
        EXPECT_TRUE(handle.has_value()) << global;
        return model()->frame_id(handle.value_or(widget::FrameHandle{}));
    }
};

TEST(EventsDispatch, SetsAndRestoresTheGlobals) {
    DispatchHost h;
    // The handler overwrites event and this on purpose: the values put back must be those from
    // before the firing, not those the handler left behind.
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); A:RegisterEvent('E'); "
                      "A:SetScript('OnEvent', function() log(this == A, event, arg1, arg2, arg3, arg4); "
                      "event = 'changed'; this = nil end); "
                      "this = 'T'; event = 'EV'; arg1 = 'p1'; arg2 = 'p2'; arg3 = 'p3'; arg4 = 'keep'"),
              "");
    // Three arguments are passed. The nil covers the old 'p3' during the call, and arg4 lies past
    // the arguments and keeps its value.
    h.host.fire_event("E", {1, "two", ScriptValue()});
    EXPECT_EQ(h.logged(), "true:E:1:two:nil:keep");
    EXPECT_EQ(h.all("return this, event, arg1, arg2, arg3, arg4"), "T,EV,p1,p2,p3,keep");

    // Past the fixed names the argument globals are made on demand.
    ASSERT_EQ(h.first("A:SetScript('OnEvent', function() log(arg16, arg17, arg20, arg21) end); arg21 = 'x'"), "");
    // arg17 and arg20 did not exist before, so they are nil again after the firing. arg21 lies
    // past the twenty arguments and keeps its 'x' throughout.
    std::vector<ScriptValue> twenty;
    for (int i = 1; i <= 20; ++i) twenty.emplace_back(i);
    h.host.fire_event("E", twenty);
    EXPECT_EQ(h.logged(), "16:17:20:x");
    EXPECT_EQ(h.all("return arg17, arg20"), "nil,nil");
    // Many arguments need stack room of their own; too many for a Lua stack are a recorded error.
    ASSERT_EQ(h.first("A:SetScript('OnEvent', function() log(arg1, arg300) end)"), "");
    std::vector<ScriptValue> many;
    for (int i = 1; i <= 300; ++i) many.emplace_back(i);
    h.host.fire_event("E", many);
    EXPECT_EQ(h.logged(), "1:300");
    // The handler must not run at all with this many: the log stays empty and exactly one error is
    // recorded.
    many.resize(20000, ScriptValue(1));
    h.host.fire_event("E", many);
    EXPECT_EQ(h.logged(), "");
    EXPECT_EQ(h.host.take_errors().size(), 1u);
    EXPECT_EQ(event::arg_name(1), "arg1");
    EXPECT_EQ(event::arg_name(123), "arg123");
}

TEST(EventsDispatch, NestedDispatchGivesTheOuterHandlerItsGlobalsBack) {
    DispatchHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); B = CreateFrame('Frame', 'B'); "
                      "A:RegisterEvent('OUTER'); B:RegisterEvent('INNER'); "
                      "A:SetScript('OnEvent', function() log(event, arg1); Fire('INNER', 'in'); "
                      "log(this == A, event, arg1) end); "
                      "B:SetScript('OnEvent', function() log(this == B, event, arg1) end)"),
              "");
    // A logs its own event, INNER then runs B's handler to its end inside A's, and A logs once
    // more. The third entry equals the first except for the check of this, so the inner firing has
    // put all three globals back.
    h.host.fire_event("OUTER", {"out"});
    EXPECT_EQ(h.logged(), "OUTER:out,true:INNER:in,true:OUTER:out");
}

TEST(EventsDispatch, WalkSurvivesHandlersChangingTheList) {
    struct Case {
        const char* name;
        const char* setup;  // runs after A, B, C (and D, unregistered) exist with logging handlers
        const char* expected;
    };
    // The expected orders fit a walk that settles on the next frame before it runs a handler. If A
    // removes B, the frame already chosen, the walk of that list ends and C is missed too; if A
    // removes C, only C is missed. A frame added by A is still reached, but one added by the last
    // frame is not, as the end was already settled. Frames registered for all events form a second
    // list, walked after the first.
    const Case cases[] = {
        {"plain order", "", "A,B,C"},
        {"a handler unregisters the next frame: the frames behind it miss this firing",
         "A:SetScript('OnEvent', function() log('A'); B:UnregisterEvent('E') end)", "A"},
        {"... and the frames registered for all events still hear it",
         "D:RegisterAllEvents(); A:SetScript('OnEvent', function() log('A'); B:UnregisterEvent('E') end)", "A,D"},
        {"a handler unregisters the one after next", "A:SetScript('OnEvent', function() log('A'); C:UnregisterEvent('E') end)",
         "A,B"},
        {"a handler unregisters itself", "A:SetScript('OnEvent', function() log('A'); A:UnregisterEvent('E') end)", "A,B,C"},
        {"an earlier frame registers a new one", "A:SetScript('OnEvent', function() log('A'); D:RegisterEvent('E') end)",
         "A,B,C,D"},
        {"the last frame registers a new one", "C:SetScript('OnEvent', function() log('C'); D:RegisterEvent('E') end)",
         "A,B,C"},
        {"a handler unregisters every frame", "A:SetScript('OnEvent', function() log('A'); B:UnregisterAllEvents(); "
                                              "C:UnregisterAllEvents() end)",
         "A"},
        {"registered both ways hears it once, in its event place",
         "B:RegisterAllEvents(); D:RegisterAllEvents(); A:RegisterAllEvents()", "A,B,C,D"},
        {"UnregisterEvent leaves all events in force", "D:RegisterAllEvents(); D:RegisterEvent('E'); D:UnregisterEvent('E')",
         "A,B,C,D"},
        {"an all-events frame unregisters the next one: the rest miss this firing",
         "D:RegisterAllEvents(); E2 = CreateFrame('Frame'); E3 = CreateFrame('Frame'); "
         "E2:SetScript('OnEvent', function() log('E2') end); E3:SetScript('OnEvent', function() log('E3') end); "
         "E2:RegisterAllEvents(); E3:RegisterAllEvents(); "
         "D:SetScript('OnEvent', function() log('D'); E2:UnregisterAllEvents() end)",
         "A,B,C,D"},
    };
    for (const Case& c : cases) {
        // Every case gets a new host, because the setups change registrations and handlers.
        DispatchHost h;
        ASSERT_EQ(h.first("for _, n in ipairs({'A', 'B', 'C', 'D'}) do local f = CreateFrame('Frame', n); "
                          "local name = n; f:SetScript('OnEvent', function() log(name) end) end; "
                          "A:RegisterEvent('E'); B:RegisterEvent('E'); C:RegisterEvent('E')"),
                  "");
        // Runs after the common setup, so a SetScript in a case replaces that frame's logging
        // handler.
        ASSERT_EQ(h.first(c.setup), "") << c.name;
        h.host.fire_event("E", {});
        EXPECT_EQ(h.logged(), c.expected) << c.name;
        // A walk cut short by a change of the list is normal behaviour and records no error.
        EXPECT_TRUE(h.host.take_errors().empty()) << c.name;
    }
}

TEST(EventsDispatch, AHandlerErrorIsRecordedOnceAndTheNextFrameStillHears) {
    DispatchHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); B = CreateFrame('Frame', 'B'); "
                      "A:RegisterEvent('E'); B:RegisterEvent('E'); "
                      "A:SetScript('OnEvent', function() error('boom') end); "
                      "B:SetScript('OnEvent', function() log('B', event) end)"),
              "");
    h.host.fire_event("E", {});
    // B ran with event still set to 'E', so the error raised in A did not disturb the rest of the
    // firing.
    EXPECT_EQ(h.logged(), "B:E");
    const std::vector<std::string> errors = h.host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos) << errors[0];
    // The globals are back even though the handler raised.
    EXPECT_EQ(h.all("return this, event"), "nil,nil");
}

TEST(EventsDispatch, WidgetHandlersLeaveEventAlone) {
    DispatchHost h;
    // event is set to 'OUTER' by hand to show that a widget handler sees the surrounding value,
    // where an event handler would see its own event's name.
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); "
                      "A:SetScript('OnShow', function() log(this == A, event, arg1); event = 'mine' end); "
                      "A:SetScript('OnUpdate', function() log(arg1) end); event = 'OUTER'"),
              "");
    const ids::ScriptId a = h.id_of("A");
    EXPECT_TRUE(event::fire_widget_handler(h.L(), a, "OnShow", std::span<const ScriptValue>{}).has_value());
    EXPECT_TRUE(event::fire_update_handler(h.L(), a, 0.1f).has_value());
    // OnShow has no arguments, hence the nil. The update handler's 0.1f is widened to a double and
    // Lua prints it with 14 significant digits, which shows the float's rounding.
    EXPECT_EQ(h.logged(), "true:OUTER:nil,0.10000000149012");
    // OnShow wrote 'mine' to event, but that does not outlast the call.
    EXPECT_EQ(h.first("return event"), "OUTER");

    EXPECT_TRUE(event::has_widget_handler(h.L(), a, "OnShow"));
    EXPECT_FALSE(event::has_widget_handler(h.L(), a, "OnHide"));
    // An id that belongs to no frame is answered with false, not with an error.
    EXPECT_FALSE(event::has_widget_handler(h.L(), 999, "OnShow"));
    // A frame without the handler is a success that calls nothing.
    EXPECT_TRUE(event::fire_widget_handler(h.L(), a, "OnHide", std::span<const ScriptValue>{}).has_value());

    // Direct callers get the error back instead of a record.
    ASSERT_EQ(h.first("A:SetScript('OnShow', function() error('shown', 0) end)"), "");
    auto failed = event::fire_widget_handler(h.L(), a, "OnShow", std::span<const ScriptValue>{});
    ASSERT_FALSE(failed.has_value());
    // Level 0 in the Lua error call adds no position to the message, so it can be compared
    // exactly.
    EXPECT_EQ(failed.error().message, "shown");
    EXPECT_TRUE(h.host.take_errors().empty());
}

TEST(EventsDispatch, TapKeepsAtMost4096UntilTaken) {
    DispatchHost h;
    h.host.fire_event("BEFORE", {});
    h.host.set_event_tap(true);
    // Sends 4097 events that no frame listens to. The tap records them all the same, up to its
    // limit.
    for (int i = 0; i < 4097; ++i) h.host.fire_event("NOBODY", {i});
    auto tapped = h.host.take_tapped_events();
    ASSERT_EQ(tapped.size(), 4096u);
    EXPECT_EQ(tapped.front().first, "NOBODY");
    // The values run from 0 to 4096 and the last one kept is 4095: once full, the tap drops new
    // events and keeps the old ones.
    EXPECT_EQ(tapped.back().second, (std::vector<ScriptValue>{4095}));
    // Taking the events emptied the tap, so there is room again and only this event is returned
    // next.
    h.host.fire_event("AFTER", {"x"});
    EXPECT_EQ(h.host.take_tapped_events(), (std::vector<UiScript::TappedEvent>{{"AFTER", {"x"}}}));
    h.host.set_event_tap(false);
    h.host.fire_event("OFF", {});
    EXPECT_TRUE(h.host.take_tapped_events().empty());
}

TEST(EventsDispatch, QueuedEventsWaitForTheTick) {
    DispatchHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); A:RegisterEvent('Q'); A:SetScript('OnEvent', function() log(event) end)"),
              "");
    // A is registered and has a handler, so an empty log shows that queueing runs nothing. The
    // event waits in the model with its name and arguments.
    h.host.queue_event("Q", {1});
    EXPECT_EQ(h.logged(), "");
    using Queued = std::vector<std::pair<std::string, std::vector<ScriptValue>>>;
    EXPECT_EQ(h.model()->queued_events, (Queued{{"Q", {1}}}));
}

TEST(EventsDispatch, AMissingHandlerStoreIsRecorded) {
    DispatchHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); A:RegisterEvent('E'); B = CreateFrame('Frame', 'B'); "
                      "B:RegisterEvent('E')"),
              "");
    // Clears the registry entry under which the frames' handlers are found. Neither frame has a
    // handler set, so the two errors below come from the missing store itself.
    lua_pushnil(h.L());
    lua_setfield(h.L(), LUA_REGISTRYINDEX, object::scripts_key);
    h.host.fire_event("E", {});
    EXPECT_EQ(h.host.take_errors().size(), 2u);  // one per frame; the walk went on
}

}  // namespace
}  // namespace quarnel_ui::script
