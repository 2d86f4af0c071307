// Script handlers and event registration: what SetScript, GetScript, HasScript and the Register
// methods leave in the handler store and the model's books.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/handlers.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;
using widget::FrameHandle;

// Resolves a Lua global to its widget handle. The value has to stay on the stack until
// frame_handle_of has read index -1, so the pop comes after the lookup. A global that is no frame
// fails the test but does not stop it: the caller goes on with a default handle instead of reading
// an empty optional.
FrameHandle handle_of(ObjectHost& h, const char* global) {
    lua_getglobal(h.L(), global);
    auto handle = object::frame_handle_of(h.L(), -1);
    lua_pop(h.L(), 1);
    EXPECT_TRUE(handle.has_value()) << global;
    return handle.value_or(FrameHandle{});
}

// Results keep the order of the names given, which lets callers index them by position: for {"A",
// "B", "C"}, element 2 is C.
std::vector<FrameHandle> handles_of(ObjectHost& h, std::initializer_list<const char*> globals) {
    std::vector<FrameHandle> out;
    for (const char* global : globals) out.push_back(handle_of(h, global));
    return out;
}

TEST(EventsHandlers, SnippetTable) {
    ObjectHost h;
    // A chunk without a return value gives an empty string, so "" means it ran without an error
    // text. This is an ASSERT because each row below needs F, f and g.
    ASSERT_EQ(h.first("F = CreateFrame('Frame', 'F'); f = function() end; g = function() end"), "");
    struct Case {
        const char* code;
        const char* expected;
    };
    // The rows share one F and run from top to bottom. GetScript('OnShow') expects nil only
    // because no earlier row has set OnShow, so a row that sets it must stay below that one.
    // Handler names match in any case, but a leading space or an extra letter makes them unknown:
    // the getters then answer nil while SetScript raises.
    const Case cases[] = {
        {"F:SetScript('onupdate', f); return F:GetScript('ONUPDATE') == f", "true"},
        {"return F:HasScript('OnUpdate')", "1"},
        {"return F:HasScript('OnClick')", "1"},  // no handler needed
        {"return F:HasScript('OnShowX')", "nil"},
        {"return F:HasScript(' OnShow')", "nil"},
        {"return F:GetScript('OnShowX')", "nil"},
        {"return F:GetScript('OnShow')", "nil"},
        {"F:SetScript('OnShow', f); F:SetScript('OnShow', g); return F:GetScript('OnShow') == g", "true"},
        {"F:SetScript('OnShow'); return F:GetScript('OnShow')", "nil"},
        {"return pcall(F.SetScript, F, 'OnShowX', f)", "false,runtime error: SetScript: unsupported script 'OnShowX'"},
        {"return pcall(F.SetScript, F, ' OnShow', f)", "false,runtime error: SetScript: unsupported script ' OnShow'"},
        {"return pcall(F.SetScript, F, 'OnShow', 5)", "false,runtime error: bad argument #3 (function expected, got number)"},
        {"return pcall(F.SetScript, F)", "false,runtime error: bad argument #2 (string expected, got no value)"},
        {"return pcall(F.SetScript, 5, 'OnShow', f)", "false,runtime error: bad argument #1 (table expected, got number)"},
        {"return pcall(F.SetScript, {}, 'OnShow', f)",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
        {"return pcall(F.GetScript, {}, 'OnShow')",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
        {"return F:GetScript(12)", "nil"},  // a number is its text: no such handler
        {"return pcall(F.SetScript, F, 12, f)", "false,runtime error: SetScript: unsupported script '12'"},
    };
    // Results are joined with commas, so a pcall row checks both the false status and the message
    // in one string.
    for (const Case& c : cases) EXPECT_EQ(h.all(c.code), c.expected) << c.code;
}

TEST(EventsHandlers, EveryHandlerNameIsAcceptedByEveryKind) {
    ObjectHost h;
    for (const char* kind : {"Frame", "Button", "EditBox", "Slider", "GameTooltip"}) {
        // Each pair of kind and name gets a new frame, so a handler left by an earlier name cannot
        // make a later one pass.
        for (std::string_view name : object::events_regions::HANDLER_NAMES) {
            // HANDLER_NAMES is read as string_view, which needs the explicit std::string to be
            // joined with +. The comparison with f happens inside Lua, so it tests that the same
            // function object comes back, not just some function.
            const std::string code = std::string("local x = CreateFrame('") + kind + "'); local f = function() end; x:SetScript('" +
                                     std::string(name) + "', f); return x:GetScript('" + std::string(name) + "') == f";
            EXPECT_EQ(h.first(code), "true") << kind << " " << name;
        }
    }
}

TEST(EventsHandlers, ListsFollowTheHandlersInTheOrderTheyWereSet) {
    ObjectHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); B = CreateFrame('Frame', 'B'); f = function() end; "
                      "g = function() end"),
              "");
    const FrameHandle a = handle_of(h, "A"), b = handle_of(h, "B");
    // B goes first so that the expected order differs from the order of creation. The second
    // SetScript on A swaps f for g and must neither add A again nor move it: the list stays b, a.
    ASSERT_EQ(h.first("B:SetScript('OnUpdate', f); A:SetScript('OnUpdate', f); A:SetScript('OnUpdate', g)"), "");
    EXPECT_EQ(h.model()->update_frames, (std::vector{b, a}));
    // Clearing takes B out and setting it again appends it: b, a becomes a, then a, b.
    ASSERT_EQ(h.first("B:SetScript('OnUpdate', nil); B:SetScript('OnUpdate', f)"), "");
    EXPECT_EQ(h.model()->update_frames, (std::vector{a, b}));
    // The second clear finds nothing to remove and must leave B's entry alone.
    ASSERT_EQ(h.first("A:SetScript('OnUpdate'); A:SetScript('OnUpdate')"), "");
    EXPECT_EQ(h.model()->update_frames, (std::vector{b}));

    // 'onupdatemodel' is stored under its canonical spelling, OnUpdateModel, as the set for b
    // shows below.
    ASSERT_EQ(h.first("A:SetScript('OnSizeChanged', f); B:SetScript('onupdatemodel', f); A:SetScript('OnClick', f)"), "");
    {
        // The inner block ends the life of this model handle before the next chunk runs.
        auto model = h.model();
        EXPECT_EQ(model->size_changed_frames, (std::vector{a}));
        EXPECT_EQ(model->model_update_frames, (std::vector{b}));
        // A std::set is sorted, so this checks which names are held and not the order in which
        // they were set.
        EXPECT_EQ(model->script_handlers[a], (std::set<std::string>{"OnClick", "OnSizeChanged"}));
        EXPECT_EQ(model->script_handlers[b], (std::set<std::string>{"OnUpdate", "OnUpdateModel"}));
    }
    // A failed call changes nothing.
    EXPECT_EQ(h.first("return pcall(A.SetScript, A, 'OnUpdateX', f)"), "false");
    // The misspelt name raised before the books were touched, so A, whose OnUpdate was cleared
    // above, has not come back.
    EXPECT_EQ(h.model()->update_frames, (std::vector{b}));
}

// Handlers are recorded twice: as functions in a Lua registry table and as names in the model.
// Clearing an unset handler creates the frame's table on the Lua side but leaves no trace in the
// model.
TEST(EventsHandlers, ClearingANeverSetHandlerMakesAnEmptyHandlerTable) {
    ObjectHost h;
    ASSERT_EQ(h.first("C = CreateFrame('Frame', 'C'); C:SetScript('OnShow', nil)"), "");
    const FrameHandle c = handle_of(h, "C");
    lua_State* L = h.L();
    // The registry table under scripts_key is indexed by the frame's script id, not by its handle,
    // hence the frame_id conversion in the next step.
    lua_getfield(L, LUA_REGISTRYINDEX, object::scripts_key);
    lua_rawgeti(L, -1, int(h.model()->frame_id(c)));
    // This must be an ASSERT, since lua_next may only be called on a table.
    ASSERT_TRUE(lua_istable(L, -1));
    // A nil key starts the traversal. For an empty table lua_next pops that key and pushes
    // nothing, which leaves just the two tables for the final pop.
    lua_pushnil(L);
    EXPECT_EQ(lua_next(L, -2), 0);  // empty
    lua_pop(L, 2);
    auto model = h.model();
    EXPECT_TRUE(model->update_frames.empty());
    // Asking with contains matters here, because operator[] would create the entry whose absence
    // is being tested.
    EXPECT_FALSE(model->script_handlers.contains(c));
}

TEST(EventsRegistration, KeepsRegistrationOrderAndMirror) {
    ObjectHost h;
    // Traced for 'E': A, B, C register in turn; A's repeat changes nothing; B leaves, giving A, C,
    // and returns at the end, giving A, C, B. Unlike handler names, event names keep their case,
    // so 'e' is an event of its own.
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); B = CreateFrame('Frame', 'B'); C = CreateFrame('Frame', 'C'); "
                      "A:RegisterEvent('E'); B:RegisterEvent('E'); C:RegisterEvent('E'); A:RegisterEvent('E'); "
                      "B:UnregisterEvent('E'); B:RegisterEvent('E'); A:RegisterEvent('e'); C:UnregisterEvent('NEVER')"),
              "");
    const auto abc = handles_of(h, {"A", "B", "C"});
    auto model = h.model();
    EXPECT_EQ(model->event_frames["E"], (std::vector{abc[0], abc[2], abc[1]}));
    EXPECT_EQ(model->event_frames["e"], (std::vector{abc[0]}));
    // frame_events is the same relation seen from the frame, and has to be kept in step with
    // event_frames.
    EXPECT_EQ(model->frame_events[abc[0]], (std::set<std::string>{"E", "e"}));
    EXPECT_FALSE(model->event_frames.contains("NEVER"));
}

TEST(EventsRegistration, UnregisterAllEventsEndsBothKinds) {
    ObjectHost h;
    // The number 7 is registered under its text, "7". B's second RegisterAllEvents must not list
    // it twice, and A's final call has to end its named events as well as its all-events
    // registration.
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); B = CreateFrame('Frame', 'B'); "
                      "A:RegisterEvent('X'); A:RegisterEvent('Y'); A:RegisterEvent(7); B:RegisterEvent('X'); "
                      "B:RegisterAllEvents(); A:RegisterAllEvents(); B:RegisterAllEvents(); A:UnregisterAllEvents()"),
              "");
    const auto ab = handles_of(h, {"A", "B"});
    auto model = h.model();
    EXPECT_EQ(model->event_frames["X"], (std::vector{ab[1]}));
    // The keys are checked before operator[] is used on them, as that would insert an empty list
    // and make the two emptiness checks pass for a missing key. Event lists stay behind empty,
    // whereas the frame's own entry in frame_events goes away altogether.
    ASSERT_TRUE(model->event_frames.contains("Y"));
    ASSERT_TRUE(model->event_frames.contains("7"));
    EXPECT_TRUE(model->event_frames["Y"].empty());
    EXPECT_TRUE(model->event_frames["7"].empty());
    EXPECT_FALSE(model->frame_events.contains(ab[0]));
    EXPECT_EQ(model->all_event_frames, (std::vector{ab[1]}));
}

TEST(EventsRegistration, RegisterForDragReplacesTheButtons) {
    ObjectHost h;
    // The 1 and the nil add no button and do not end the argument list: 'RightButton' after them
    // is still taken.
    ASSERT_EQ(h.first("D = CreateFrame('Frame', 'D'); D:RegisterForDrag('LeftButton', 1, nil, 'RightButton')"), "");
    const FrameHandle d = handle_of(h, "D");
    EXPECT_EQ(h.model()->drag_frames[d], (std::set<std::string>{"LeftButton", "RightButton"}));
    ASSERT_EQ(h.first("D:RegisterForDrag('LeftButton')"), "");
    EXPECT_EQ(h.model()->drag_frames[d], (std::set<std::string>{"LeftButton"}));
    // Lua reads '\255' as a single byte, which is not valid UTF-8, and the call raises. The set
    // still holds only LeftButton afterwards, so the valid 'RightButton' before the bad argument
    // must not have been stored on its own.
    EXPECT_EQ(h.first("return pcall(D.RegisterForDrag, D, 'RightButton', '\\255')"),
              "false");
    EXPECT_EQ(h.model()->drag_frames[d], (std::set<std::string>{"LeftButton"}));
    // A call with no buttons is not a no-op: it replaces the set with an empty one.
    ASSERT_EQ(h.first("D:RegisterForDrag()"), "");
    EXPECT_TRUE(h.model()->drag_frames[d].empty());
}

TEST(EventsRegistration, RefusesWhatIsNotAFrame) {
    ObjectHost h;
    ASSERT_EQ(h.first("F = CreateFrame('Frame')"), "");
    struct Case {
        const char* code;
        const char* expected;
    };
    // Argument numbers in the messages count the frame itself as #1, so a missing event name is
    // reported as #2.
    const Case cases[] = {
        {"return pcall(F.RegisterEvent, {}, 'E')",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
        {"return pcall(F.RegisterEvent, F)", "false,runtime error: bad argument #2 (string expected, got no value)"},
        {"return pcall(F.RegisterEvent, F, {})", "false,runtime error: bad argument #2 (string expected, got table)"},
        {"return pcall(F.UnregisterAllEvents, 1)", "false,runtime error: bad argument #1 (table expected, got number)"},
        {"return pcall(F.RegisterForDrag, {}, 'LeftButton')",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.all(c.code), c.expected) << c.code;
    // None of the refused calls may leave even an empty event list behind.
    EXPECT_TRUE(h.model()->event_frames.empty());
}

}  // namespace
}  // namespace quarnel_ui::script
