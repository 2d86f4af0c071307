/*
 * Tests the handler profiler from its bookkeeping up to a running host. A Fire opened around a
 * handler call puts an entry on a stack of open calls, and closing it books the elapsed time under
 * the frame and handler. Rows made from those records are sorted and formatted as a report.
 * step_window adds up frame times, and once the period is reached it writes the report and starts
 * a new window.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/script/handler_prof.hpp"

namespace quarnel_ui::script {
namespace {

using handler_prof::HandlerProf;
using handler_prof::HandlerRow;

TEST(HandlerProf, PeriodTexts) {
    // Only a whole, positive number gives a period. Trailing text as in "2.5x" spoils it, and one
    // leading plus is accepted but not a plus followed by a minus.
    const struct {
        const char* text;
        std::optional<float> period;
    } cases[] = {{nullptr, std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt},
                 {"2.5x", std::nullopt},  {"2.5", 2.5f},       {"1", 1.0f},           {"+2.5", 2.5f},
                 {"+-1", std::nullopt}};
    // The fallback text keeps a null pointer from being streamed as a string.
    for (const auto& c : cases) EXPECT_EQ(handler_prof::parse_period(c.text), c.period) << (c.text ? c.text : "null");
}

TEST(HandlerProf, NestedCallsSplitSelfFromTotal) {
    // open_fires is a stack with one entry for each open call, holding the time its nested calls
    // have used so far. A new call therefore starts at 0.
    HandlerProf prof;
    prof.open_fires.push_back(0);                 // A opens
    prof.open_fires.push_back(0);                 // B opens inside A
    handler_prof::account(prof, 2, "OnEvent", 300);  // B closes
    // Closing B removed its own entry and added its 300 to the entry of A.
    ASSERT_EQ(prof.open_fires, std::vector<uint64_t>{300});
    // A ran for 1000 in total, of which 300 belong to B, so its self time grows by 700.
    handler_prof::account(prof, 1, "OnUpdate", 1000);  // A closes
    prof.open_fires.push_back(0);
    handler_prof::account(prof, 1, "OnUpdate", 50);  // A again, nothing nested

    EXPECT_TRUE(prof.open_fires.empty());
    EXPECT_EQ(prof.nested, 1u);
    // A Slot lists total before self: 1000 + 50 = 1050 in total, 700 + 50 = 750 of its own, over 2
    // calls.
    EXPECT_EQ(prof.by_frame[1], (std::vector<handler_prof::Slot>{{"OnUpdate", 1050, 750, 2}}));
    EXPECT_EQ(prof.by_frame[2], (std::vector<handler_prof::Slot>{{"OnEvent", 300, 300, 1}}));

    // A child longer than its parent (clock jitter) leaves no negative self time.
    prof.open_fires = {500};
    // The nested time of 500 exceeds the call's own 200. The times are unsigned, so a plain
    // subtraction would wrap to a huge value; the result must stop at 0.
    handler_prof::account(prof, 3, "OnShow", 200);
    EXPECT_EQ(prof.by_frame[3].front().self_ns, 0u);
}

TEST(HandlerProf, ReportLines) {
    // A HandlerRow lists self before total, the reverse of a Slot. Over 2 frames, 1500 gives 750.0
    // self, 2000 gives 1000.0 total and 3 calls give 1.50.
    const std::vector<HandlerRow> one{{"MyFrame", "OnUpdate", 1500, 2000, 3}};
    EXPECT_EQ(handler_prof::format_report(one, 2.5f, 2, 1),
              "[ui-handlers] 2.50s \u00b7 2 frames \u00b7 1 handlers \u00b7 self 750.0 us/f \u00b7 nested 1\n"
              "[ui-handlers] by script: OnUpdate 750.0\n"
              "[ui-handlers]   self/f  total/f  calls/f  handler\n"
              "[ui-handlers]    750.0   1000.0     1.50  MyFrame:OnUpdate\n");

    // Thirteen rows and no frames: twelve rows, the rest summed, and divisions by 1.
    std::vector<HandlerRow> many;
    // Self times run from 13 down to 1 and add up to 91. The even steps are OnUpdate (13 + 11 + 9
    // + 7 + 5 + 3 + 1 = 49), the odd ones OnEvent (12 + 10 + 8 + 6 + 4 + 2 = 42).
    for (int i = 0; i < 13; ++i) many.push_back({"#" + std::to_string(i + 1), i % 2 ? "OnEvent" : "OnUpdate", 13.0 - i, 20, 1});
    const std::string text = handler_prof::format_report(many, 0.5f, 0, 0);
    EXPECT_NE(text.find("[ui-handlers] 0.50s \u00b7 0 frames \u00b7 13 handlers \u00b7 self 91.0 us/f"), std::string::npos) << text;
    EXPECT_NE(text.find("by script: OnUpdate 49.0  OnEvent 42.0\n"), std::string::npos) << text;
    // The row left out is the thirteenth, with a self time of 1.0.
    EXPECT_NE(text.find("\n[ui-handlers]      1.0                    \u2026 1 more\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("#13:"), std::string::npos);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // Three heading lines, twelve rows and the line for the remainder.
    EXPECT_EQ(lines, 3u + 12u + 1u);

    // Without rows the by-script line keeps its blank after the colon.
    EXPECT_NE(handler_prof::format_report({}, 1.0f, 1, 0).find("\n[ui-handlers] by script: \n"), std::string::npos);
}

TEST(HandlerProf, RowsSortBySelfThenLabelThenHandler) {
    // The largest self time comes first, so z leads with 9. The three rows with 5 are then ordered
    // by label, and the two labelled a by handler.
    std::vector<HandlerRow> rows{{"b", "OnUpdate", 5, 5, 1}, {"a", "OnUpdate", 5, 5, 1}, {"z", "OnEvent", 9, 9, 1},
                                 {"a", "OnEvent", 5, 5, 1}};
    handler_prof::sort_rows(rows);
    std::vector<std::string> order;
    for (const auto& row : rows) order.push_back(row.label + ":" + row.handler);
    EXPECT_EQ(order, (std::vector<std::string>{"z:OnEvent", "a:OnEvent", "a:OnUpdate", "b:OnUpdate"}));

    // Two frames sharing one function share its label: rows equal in every key keep their order.
    // (Enough of them that an unstable sort would shuffle them.)
    std::vector<HandlerRow> twins;
    // The call count is the one field that differs, and it is not a sort key. As 7 and 40 share no
    // factor, the 40 counts are all different, so a row that moves shows up in the comparison.
    for (uint32_t i = 0; i < 40; ++i) twins.push_back({"f.lua:3", "OnUpdate", 2, 4, (i * 7) % 40});
    const auto before = twins;
    handler_prof::sort_rows(twins);
    EXPECT_EQ(twins, before);
}

struct ProfiledHost : testing::ObjectHost {
    ProfiledHost() { EXPECT_TRUE(handler_prof::install(L()).has_value()); }
};

TEST(HandlerProf, LabelsFromNameSourceLineOrId) {
    ProfiledHost h;
    ASSERT_TRUE(h.run("named = CreateFrame('Frame', 'NamedFrame')").has_value());
    const std::string chunk = std::string(39, '\n') + "anon = CreateFrame('Frame')\nanon:SetScript('OnUpdate', function() end)\n";
    lua_State* L = h.L();
    {
        host::LuaEntry entry(L);
        ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "@Interface\\AddOns\\Probe\\probe.lua"), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }
    std::optional<ids::ScriptId> named_id;
    std::optional<ids::ScriptId> anon_id;
    {
        auto model = h.model();
        for (const auto& [frame, id] : model->frame_ids) {
            const auto* record = model->arena.frame(frame);
            if (record && record->name && *record->name == "NamedFrame") named_id = id;
        }
        // The anonymous frame was created last, so it holds the newest id.
        anon_id = model->next_script_id - 1;
    }
    ASSERT_TRUE(named_id && anon_id);
    // The frame's name is enough for a label, even though no OnUpdate script was set on it.
    EXPECT_EQ(h.host.handler_label(*named_id, "OnUpdate"), "NamedFrame");
    EXPECT_EQ(h.host.handler_label(*anon_id, "OnUpdate"), "Interface\\AddOns\\Probe\\probe.lua:41");
    // This frame has no OnEvent function to locate, so the label falls back to the id. An id that
    // belongs to no frame ends the same way.
    EXPECT_EQ(h.host.handler_label(*anon_id, "OnEvent"), "#" + std::to_string(*anon_id));
    EXPECT_EQ(h.host.handler_label(9999, "OnUpdate"), "#9999");

    // A file name too long for the label is cut as a traceback cuts it: "..." and its last 52
    // characters.
    const std::string file = "Interface\\AddOns\\AnAddonWithAVeryLongName\\Modules\\Frames\\late.lua";
    const std::string late = "late = CreateFrame('Frame')\nlate:SetScript('OnUpdate', function() end)\n";
    {
        host::LuaEntry entry(L);
        ASSERT_EQ(luaL_loadbuffer(L, late.data(), late.size(), ("@" + file).c_str()), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }
    const ids::ScriptId late_id = h.model()->next_script_id - 1;
    // The path has 65 characters, so the first 13 are dropped.
    EXPECT_EQ(h.host.handler_label(late_id, "OnUpdate"), "..." + file.substr(file.size() - 52) + ":2");

    // A chunk of text is named by its first line, counted in characters, not bytes.
    std::string accents;
    // In UTF-8 each of these letters takes two bytes, so the first line has 33 characters but 63
    // bytes. Counting bytes would cut it short.
    for (int i = 0; i < 30; ++i) accents += "\u00e9";
    const std::string text = "-- " + accents + "\nlast = CreateFrame('Frame')\nlast:SetScript('OnUpdate', function() end)\n";
    {
        host::LuaEntry entry(L);
        // The text is its own chunk name. Without a leading "@" or "=", Lua treats such a name as
        // source text.
        ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), text.c_str()), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    }
    const ids::ScriptId last_id = h.model()->next_script_id - 1;
    EXPECT_EQ(h.host.handler_label(last_id, "OnUpdate"), "[string \"-- " + accents + "...\"]:3");
}

TEST(HandlerProf, SwitchedOnTimesFiresAndReportsEachPeriod) {
    ProfiledHost h;
    h.host.profile_handlers(true, 1.0f);
    EXPECT_TRUE(handler_prof::profiling_armed());
    {
        // The two fires overlap on purpose: the inner one must close first, so that its time is
        // charged to the outer one.
        auto outer = handler_prof::Fire::open(h.L(), 7, "OnUpdate");
        EXPECT_TRUE(outer.active());
        auto inner = handler_prof::Fire::open(h.L(), 8, "OnEvent");
        inner.close();
    }  // the outer one closes on leaving the scope
    auto rows = h.host.handler_profile();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(handler_prof::record(h.L())->nested, 1u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.calls, 1u);
        // Real clock readings vary from run to run, so only the relation between total and self
        // can be checked.
        EXPECT_GE(row.total_us, row.self_us);
    }

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // 0.6 is still short of the period of 1.0, so nothing is written yet.
    handler_prof::step_window(h.host, 0.6f, out);
    EXPECT_EQ(std::ftell(out), 0L);
    EXPECT_EQ(h.host.handler_profile_frames(), 1u);
    // Frame times that are not a number or negative count the frame but no time.
    handler_prof::step_window(h.host, std::numeric_limits<float>::quiet_NaN(), out);
    handler_prof::step_window(h.host, -5.0f, out);
    EXPECT_EQ(std::ftell(out), 0L);
    // The fourth frame brings the time to 0.6 + 0.6 = 1.2 and passes the period, which produces
    // the report.
    handler_prof::step_window(h.host, 0.6f, out);
    std::string text(size_t(std::ftell(out)), '\0');
    // C streams need a repositioning call between writing and reading. The length was taken from
    // the write position before this moves it.
    std::rewind(out);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
    std::fclose(out);
    EXPECT_EQ(text.rfind("[ui-handlers] 1.20s \u00b7 4 frames \u00b7 2 handlers", 0), 0u) << text;
    // Writing the report also clears the frame count and the rows for the next window.
    EXPECT_EQ(h.host.handler_profile_frames(), 0u);
    EXPECT_TRUE(h.host.handler_profile().empty());

    // Switched off: fires are inactive, the process stays armed.
    h.host.profile_handlers(false, 0);
    EXPECT_TRUE(handler_prof::profiling_armed());
    auto off = handler_prof::Fire::open(h.L(), 7, "OnUpdate");
    EXPECT_FALSE(off.active());
    // Closing an inactive fire is allowed and books nothing.
    off.close();
    EXPECT_TRUE(h.host.handler_profile().empty());
}

TEST(HandlerProf, RaisingCallIsStillAccounted) {
    ProfiledHost h;
    h.host.profile_handlers(true, 0);
    const auto step = protect(h.L(), [](lua_State* L) {
        // Nothing closes this fire explicitly. It must still be booked when lua_error leaves the
        // function, or its entry would stay on the stack and later calls would count as nested in
        // it.
        auto fire = handler_prof::Fire::open(L, 4, "OnClick");
        lua_pushliteral(L, "boom");
        lua_error(L);
    });
    EXPECT_FALSE(step.has_value());
    const auto rows = h.host.handler_profile();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].handler, "OnClick");
    EXPECT_EQ(rows[0].calls, 1u);
    EXPECT_TRUE(handler_prof::record(h.L())->open_fires.empty());
}

}  // namespace
}  // namespace quarnel_ui::script
