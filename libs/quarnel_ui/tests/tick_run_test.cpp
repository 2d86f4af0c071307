// The per-frame tick: its fixed order over one frame, the update pass by script id with hidden
// frames left out, handler errors recorded every frame, the deferred event queue, model clocks and
// finished animations, and the ageing of message frames whether shown or not.
#include "quarnel_ui/script/tick.hpp"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

#include "object_fixture.hpp"

namespace {

using quarnel_ui::script::Step;
using quarnel_ui::script::testing::ObjectHost;
using quarnel_ui::widget::FrameHandle;
namespace tick = quarnel_ui::script::tick;
namespace kinds = quarnel_ui::widget::kinds;

// The steps lent by other subsystems log into the `log` table of the state under test; the guard
// empties every slot again.
struct TickStepsGuard {
    TickStepsGuard() { tick::tick_steps() = {}; }
    ~TickStepsGuard() { tick::tick_steps() = {}; }
};

void append_log(lua_State* L, const std::string& text) {
    lua_getglobal(L, "log");
    lua_pushstring(L, text.c_str());
    lua_call(L, 1, 0);
}

Step logging_edit_box_update(lua_State* L, FrameHandle, float) {
    append_log(L, "editbox");
    return {};
}
void logging_tooltip_fades(lua_State* L) { append_log(L, "fades"); }
void logging_mouse_move(lua_State* L, std::array<float, 2> at) {
    append_log(L, "hover " + std::to_string(int(at[0])) + "," + std::to_string(int(at[1])));
}
void logging_profile(lua_State* L, float) { append_log(L, "profile"); }
void queue_late_event(lua_State* L) {
    quarnel_ui::script::model::borrow_mut(L)->queued_events.emplace_back("LATE",
                                                                         std::vector<quarnel_ui::script::types::ScriptValue>{});
}

// Runs the Lua function `edit_box_step`, standing in for an edit box's handlers.
Step scripted_edit_box_update(lua_State* L, FrameHandle, float) {
    lua_getglobal(L, "edit_box_step");
    lua_call(L, 0, 0);
    return {};
}

uint32_t two_rows(const quarnel_ui::script::model::Model&, FrameHandle) { return 2; }

struct TickHost : ObjectHost {
    TickStepsGuard guard;
    TickHost() {
        EXPECT_EQ(first("LOG = {}; function log(s) table.insert(LOG, s) end"), "");
    }
    std::string logged() {
        const std::string text = first("local s = table.concat(LOG, ' '); LOG = {}; return s");
        return text;
    }
    FrameHandle handle_of(const char* global) {
        lua_getglobal(L(), global);
        auto handle = quarnel_ui::script::object::frame_handle_of(L(), -1);
        lua_pop(L(), 1);
        EXPECT_TRUE(handle.has_value()) << global;
        return handle.value_or(FrameHandle{});
    }
};

TEST(TickRun, OneFrameRunsEveryStepInItsFixedOrder) {
    TickHost h;
    tick::tick_steps() = {.edit_box_update = &logging_edit_box_update,
                          .tooltip_fades = &logging_tooltip_fades,
                          .mouse_move = &logging_mouse_move,
                          .profile = &logging_profile};
    ASSERT_EQ(h.first(R"(
        M = CreateFrame('Model', 'M')
        E = CreateFrame('EditBox', 'E')
        U = CreateFrame('Frame', 'U')
        U:RegisterEvent('QUEUED')
        U:SetScript('OnEvent', function() log('event ' .. event) end)
        E:SetScript('OnUpdate', function() log('E update') end)
        U:SetScript('OnUpdate', function() log('U update ' .. arg1) end)
        M:SetScript('OnUpdateModel', function() log('M model') end)
        M:SetScript('OnAnimFinished', function() log('M finished') end)
    )"),
              "");
    const FrameHandle m = h.handle_of("M");
    {
        auto model = h.model();
        auto facts = std::make_shared<kinds::ModelFileFacts>();
        facts->sequences.push_back({.duration = 100, .id = 0, .looping = false});
        model->model_facts["creature/wolf"] = facts;
        auto& state = std::get<kinds::ModelState>(model->arena.frame_mut(m)->state);
        state.file = "Creature\\Wolf.m2";
        state.sequence = 0;
        state.playback = kinds::ModelState::playing;
        model->queued_events.emplace_back("QUEUED", std::vector<quarnel_ui::script::types::ScriptValue>{});
        model->rehover = true;
        model->pointer = {12, 34};
    }
    h.host.tick(0.25f);
    EXPECT_EQ(h.logged(), "event QUEUED E update editbox U update 0.25 M model M finished fades hover 12,34 profile");
    {
        auto model = h.model();
        EXPECT_EQ(model->now, double(0.25f));
        EXPECT_EQ(std::get<kinds::ModelState>(model->arena.frame(m)->state).now, 250);
        EXPECT_FALSE(model->rehover);
        EXPECT_TRUE(model->queued_events.empty());
    }
    // The run of the sequence was reported once; the pointer is tested again only on request.
    h.host.tick(0.25f);
    EXPECT_EQ(h.logged(), "E update editbox U update 0.25 M model fades profile");
    {
        auto model = h.model();
        std::get<kinds::ModelState>(model->arena.frame_mut(m)->state).arm(0, 0, model->model_facts["creature/wolf"].get());
    }
    h.host.tick(0.125f);
    EXPECT_EQ(h.logged(), "E update editbox U update 0.125 M model M finished fades profile");
    EXPECT_TRUE(h.host.take_errors().empty());
}

TEST(TickRun, UpdatesRunByScriptIdAndOnlyWhileVisible) {
    TickHost h;
    // Ids are handed out at creation here, so C (made last) runs last whatever order SetScript saw.
    ASSERT_EQ(h.first(R"(
        A = CreateFrame('Frame', 'A'); B = CreateFrame('Frame', 'B'); C = CreateFrame('Frame', 'C')
        C:SetScript('OnUpdate', function() log('C') end)
        A:SetScript('OnUpdate', function() log('A') end)
        B:SetScript('OnUpdate', function() log('B') end)
    )"),
              "");
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "A B C");
    ASSERT_EQ(h.first("B:Hide()"), "");
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "A C");
    ASSERT_EQ(h.first("B:Show()"), "");
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "A B C");

    // A handler set during the pass first runs in the next tick.
    ASSERT_EQ(h.first("A:SetScript('OnUpdate', function() log('A'); "
                      "B:SetScript('OnUpdate', function() log('B2') end) end)"),
              "");
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "A B2 C");
}

TEST(TickRun, ARaisingHandlerIsRecordedEveryFrameAndKept) {
    TickHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); A:SetScript('OnUpdate', function() error('broken') end); "
                      "B = CreateFrame('Frame', 'B'); B:SetScript('OnUpdate', function() log('B') end)"),
              "");
    for (int frame = 0; frame < 2; ++frame) {
        h.host.tick(0.01f);
        EXPECT_EQ(h.logged(), "B");
        const auto errors = h.host.take_errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("broken"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(h.first("return A:GetScript('OnUpdate') ~= nil"), "true");
}

// A failure around a handler's call (here the handler table is gone, so each look-up raises) is
// recorded for that frame and the pass goes on: the next step of the same entry (its edit box) and
// the frames after it still run.
TEST(TickRun, AFailureAroundAHandlerIsRecordedAndThePassGoesOn) {
    TickHost h;
    tick::tick_steps() = {.edit_box_update = &logging_edit_box_update};
    ASSERT_EQ(h.first("E = CreateFrame('EditBox', 'E'); E:SetScript('OnUpdate', function() log('E') end); "
                      "U = CreateFrame('Frame', 'U'); U:SetScript('OnUpdate', function() log('U') end)"),
              "");
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "E editbox U");
    lua_pushnil(h.L());
    lua_setfield(h.L(), LUA_REGISTRYINDEX, quarnel_ui::script::object::scripts_key);
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "editbox");
    const auto errors = h.host.take_errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors) EXPECT_NE(error.find("registry"), std::string::npos) << error;
}

// Every update handler sees `this` as its frame, `arg1` as the elapsed time and `event` as before
// the pass, whatever the handlers before it changed or whether they raised; afterwards the three
// globals are as before the pass.
TEST(TickRun, UpdateHandlersSeeTheirOwnGlobalsAndThePassRestoresThem) {
    for (const char* raiser : {"none", "A", "B", "C"}) {
        TickHost h;
        ASSERT_EQ(h.first(std::string("RAISER = '") + raiser + "'" + R"(
            function probe(name, me)
                log(name .. ' ' .. tostring(this == me) .. ' ' .. tostring(arg1) .. ' ' .. tostring(event))
                this, arg1, event = nil, 'x', 'changed'
                if name == RAISER then error('broken ' .. name) end
            end
            A = CreateFrame('Frame', 'A'); A:SetScript('OnUpdate', function() probe('A', A) end)
            B = CreateFrame('Frame', 'B'); B:SetScript('OnUpdate', function() probe('B', B) end)
            C = CreateFrame('Frame', 'C'); C:SetScript('OnUpdate', function() probe('C', C) end)
            this, event, arg1 = 'T', 'EV', 'p1'
        )"),
                  "")
            << raiser;
        h.host.tick(0.25f);
        EXPECT_EQ(h.logged(), "A true 0.25 EV B true 0.25 EV C true 0.25 EV") << raiser;
        EXPECT_EQ(h.first("return table.concat({this, event, arg1}, ' ')"), "T EV p1") << raiser;
        const auto errors = h.host.take_errors();
        if (std::string_view(raiser) == "none") {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u) << raiser;
            EXPECT_NE(errors[0].find(std::string("broken ") + raiser), std::string::npos) << errors[0];
        }
    }
}

// A handler called from inside an update handler (here OnHide, by Hide) sets and restores the
// globals around itself, raising or not, so the update handler goes on with its own.
TEST(TickRun, AHandlerNestedInAnUpdateGivesItsGlobalsBack) {
    TickHost h;
    ASSERT_EQ(h.first(R"(
        N = CreateFrame('Frame', 'N')
        N:SetScript('OnHide', function()
            log('N ' .. tostring(this == N) .. ' ' .. tostring(arg1) .. ' ' .. tostring(event))
            this, event = nil, 'changed'
            error('hide fails')
        end)
        A = CreateFrame('Frame', 'A')
        A:SetScript('OnUpdate', function()
            N:Hide(); N:Show()
            log('A ' .. tostring(this == A) .. ' ' .. tostring(arg1) .. ' ' .. tostring(event))
        end)
        this, event, arg1 = 'T', 'EV', 'p1'
    )"),
              "");
    h.host.tick(0.5f);
    EXPECT_EQ(h.logged(), "N true 0.5 EV A true 0.5 EV");
    EXPECT_EQ(h.first("return table.concat({this, event, arg1}, ' ')"), "T EV p1");
    const auto errors = h.host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("hide fails"), std::string::npos) << errors[0];
}

// The edit box step between two update handlers runs with the globals of outside the pass, and
// what it leaves in them is what the pass leaves behind.
TEST(TickRun, TheEditBoxStepRunsWithTheGlobalsOfOutsideThePass) {
    TickHost h;
    tick::tick_steps() = {.edit_box_update = &scripted_edit_box_update};
    ASSERT_EQ(h.first(R"(
        function edit_box_step()
            log('step ' .. tostring(this) .. ' ' .. tostring(arg1))
            arg1 = 'from step'
        end
        E = CreateFrame('EditBox', 'E')
        E:SetScript('OnUpdate', function() log('E ' .. tostring(this == E) .. ' ' .. tostring(arg1)) end)
        U = CreateFrame('Frame', 'U')
        U:SetScript('OnUpdate', function() log('U ' .. tostring(this == U) .. ' ' .. tostring(arg1)) end)
        this, arg1 = 'T', 'p1'
    )"),
              "");
    h.host.tick(0.25f);
    EXPECT_EQ(h.logged(), "E true 0.25 step T p1 U true 0.25");
    EXPECT_EQ(h.first("return tostring(this) .. ' ' .. tostring(arg1)"), "T from step");
    EXPECT_TRUE(h.host.take_errors().empty());
}

TEST(TickRun, EventsQueuedDuringATickWaitForTheNext) {
    TickHost h;
    tick::tick_steps().tooltip_fades = &queue_late_event;
    ASSERT_EQ(h.first(R"(
        A = CreateFrame('Frame', 'A')
        A:RegisterEvent('LATE')
        A:SetScript('OnEvent', function() log(event) end)
        A:SetScript('OnUpdate', function() log('update') end)
    )"),
              "");
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "update");
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "LATE update");
}

TEST(TickRun, DeadHandlesArePrunedFromTheHandlerLists) {
    TickHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); f = function() log('A') end; "
                      "A:SetScript('OnUpdate', f); A:SetScript('OnUpdateModel', f)"),
              "");
    const FrameHandle a = h.handle_of("A");
    h.model()->arena.destroy(a);
    h.host.tick(0.01f);
    EXPECT_EQ(h.logged(), "");
    auto model = h.model();
    EXPECT_TRUE(model->update_frames.empty());
    EXPECT_TRUE(model->model_update_frames.empty());
}

TEST(TickRun, ElapsedMillisecondsCutSaturateAndFloorAtZero) {
    struct Case {
        float elapsed;
        uint64_t millis;
    };
    const Case cases[] = {
        {0.0005f, 0},
        {0.0166f, 16},
        {1.0f, 1000},
        {-0.5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<uint64_t>::max()},
        {1e30f, std::numeric_limits<uint64_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(tick::elapsed_millis(c.elapsed), c.millis) << c.elapsed;
}

TEST(TickRun, TinyAndNegativeElapsedTimes) {
    TickHost h;
    ASSERT_EQ(h.first("M = CreateFrame('Model', 'M'); M:SetScript('OnUpdate', function() log(arg1) end)"), "");
    const FrameHandle m = h.handle_of("M");
    h.host.tick(0.0005f);
    EXPECT_EQ(h.logged(), "0.00050000002374873");
    EXPECT_EQ(std::get<kinds::ModelState>(h.model()->arena.frame(m)->state).now, 0);
    h.host.tick(-0.25f);
    EXPECT_EQ(h.model()->now, double(0.0005f) + double(-0.25f));
    EXPECT_EQ(std::get<kinds::ModelState>(h.model()->arena.frame(m)->state).now, 0);
}

TEST(TickRun, MessageFramesAgeWhetherShownOrNot) {
    TickHost h;
    tick::tick_steps().message_viewport_rows = &two_rows;
    ASSERT_EQ(h.first("N = CreateFrame('MessageFrame', 'N'); N:Hide(); "
                      "S = CreateFrame('ScrollingMessageFrame', 'S'); S:Hide()"),
              "");
    const FrameHandle n = h.handle_of("N"), s = h.handle_of("S");
    {
        auto model = h.model();
        auto& notice = std::get<kinds::MessageFrameState>(model->arena.frame_mut(n)->state);
        for (const char* text : {"one", "two", "three"}) notice.add(text, 1, 1, 1, 1);
        std::get<kinds::ScrollingMessageState>(model->arena.frame_mut(s)->state).add_with_id("chat", 1, 1, 1, 0);
    }
    h.host.tick(0.5f);
    {
        auto model = h.model();
        const auto& notice = std::get<kinds::MessageFrameState>(model->arena.frame(n)->state);
        ASSERT_EQ(notice.lines.size(), 2u);  // trimmed to the viewport's rows
        EXPECT_EQ(notice.lines.front().text, "two");
    }
    h.host.tick(11.0f);  // past the visible time
    h.host.tick(5.0f);   // past the fade: plain lines are dropped, scrolling ones stay faded
    EXPECT_TRUE(std::get<kinds::MessageFrameState>(h.model()->arena.frame(n)->state).lines.empty());
    EXPECT_LT(std::get<kinds::ScrollingMessageState>(h.model()->arena.frame(s)->state).lines.at(0).alpha, 1.0f);
}

}  // namespace
