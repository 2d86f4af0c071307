// The handler profiler seen through the dispatch: handler calls made by the tick and by events are
// timed on a clock the scripts move themselves, nested calls are split from their callers, the tick
// writes the report once the period has passed, and a raising handler is still accounted.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/handler_prof.hpp"
#include "quarnel_ui/script/tick.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script {
namespace {

// The call clock of these tests: it moves only when a script calls Advance(ns).
uint64_t prof_test_now = 0;
uint32_t prof_test_reads = 0;

uint64_t prof_test_clock() {
    ++prof_test_reads;
    return prof_test_now;
}

int prof_test_advance(lua_State* L) {
    prof_test_now += uint64_t(luaL_checknumber(L, 1));
    return 0;
}

// Fire(name): fires an event from inside Lua, as the host's API functions do.
int prof_test_fire(lua_State* L) {
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    event::fire_global(L, std::string_view(name, length), {});
    return 0;
}

// Sends the process's error output to a temporary file while alive.
class ProfStderrCapture {
public:
    ProfStderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(2);
        if (file_ != nullptr && saved_ >= 0) dup2(fileno(file_), 2);
    }
    ~ProfStderrCapture() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
        if (file_ != nullptr) std::fclose(file_);
    }
    ProfStderrCapture(const ProfStderrCapture&) = delete;
    ProfStderrCapture& operator=(const ProfStderrCapture&) = delete;
    bool ok() const { return file_ != nullptr && saved_ >= 0; }

    // Everything written so far; the file is emptied.
    std::string take() {
        std::fflush(stderr);
        // Read through the descriptor: fd 2 shares its offset, this FILE* does not see the writes.
        const int fd = fileno(file_);
        const off_t size = lseek(fd, 0, SEEK_END);
        std::string text(size_t(std::max<off_t>(0, size)), '\0');
        const ssize_t got = pread(fd, text.data(), text.size(), 0);
        text.resize(size_t(std::max<ssize_t>(0, got)));
        (void)ftruncate(fd, 0);
        (void)lseek(fd, 0, SEEK_SET);
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

struct ProfHost : testing::ObjectHost {
    ProfHost() {
        EXPECT_TRUE(handler_prof::install(L()).has_value());
        lua_register(L(), "Advance", &prof_test_advance);
        lua_register(L(), "Fire", &prof_test_fire);
        tick::tick_steps() = {};
        prof_test_now = 0;
        prof_test_reads = 0;
    }
    ~ProfHost() { tick::tick_steps() = {}; }
    handler_prof::HandlerProf& prof() { return *handler_prof::record(L()); }
};

TEST(ProfDispatch, TickAndNestedEventsAreTimedAndReportedEachPeriod) {
    ProfHost h;
    h.host.profile_handlers(true, 2.5f);
    h.prof().clock_ns = &prof_test_clock;
    // Per frame: Ticker's OnUpdate fires OUTER into the unnamed frame, whose handler fires INNER
    // into Inner; each handler spends the nanoseconds it advances.
    ASSERT_EQ(h.first("Ticker = CreateFrame('Frame', 'Ticker'); Ticker:SetScript('OnUpdate', function() "
                      "Advance(100); Fire('OUTER') end); "
                      "Outer = CreateFrame('Frame'); Outer:RegisterEvent('OUTER'); "
                      "Outer:SetScript('OnEvent', function() Advance(1000); Fire('INNER'); Advance(500) end); "
                      "Inner = CreateFrame('Frame', 'Inner'); Inner:RegisterEvent('INNER'); "
                      "Inner:SetScript('OnEvent', function() Advance(300) end)"),
              "");

    ProfStderrCapture captured;
    ASSERT_TRUE(captured.ok());
    h.host.tick(1.0f);
    EXPECT_EQ(captured.take(), "");
    const std::vector<handler_prof::HandlerRow> after_one{
        {"snippet:1", "OnEvent", 1.5, 1.8, 1}, {"Inner", "OnEvent", 0.3, 0.3, 1}, {"Ticker", "OnUpdate", 0.1, 1.9, 1}};
    EXPECT_EQ(h.host.handler_profile(), after_one);
    EXPECT_EQ(h.prof().nested, 2u);  // the OnUpdate and the outer OnEvent each had a call inside
    EXPECT_TRUE(h.prof().open_fires.empty());

    h.host.tick(1.0f);
    EXPECT_EQ(captured.take(), "");
    h.host.tick(1.0f);  // 3 s: past the period
    EXPECT_EQ(captured.take(),
              "[ui-handlers] 3.00s \u00b7 3 frames \u00b7 3 handlers \u00b7 self 1.9 us/f \u00b7 nested 6\n"
              "[ui-handlers] by script: OnEvent 1.8  OnUpdate 0.1\n"
              "[ui-handlers]   self/f  total/f  calls/f  handler\n"
              "[ui-handlers]      1.5      1.8     1.00  snippet:1:OnEvent\n"
              "[ui-handlers]      0.3      0.3     1.00  Inner:OnEvent\n"
              "[ui-handlers]      0.1      1.9     1.00  Ticker:OnUpdate\n");
    // A new window: the books start empty and fill again.
    EXPECT_EQ(h.host.handler_profile_frames(), 0u);
    EXPECT_TRUE(h.host.handler_profile().empty());
    EXPECT_EQ(h.prof().nested, 0u);
    h.host.tick(1.0f);
    EXPECT_EQ(h.host.handler_profile_frames(), 1u);
    EXPECT_EQ(h.host.handler_profile().size(), 3u);
    EXPECT_EQ(captured.take(), "");
    EXPECT_TRUE(h.host.take_errors().empty());
}

TEST(ProfDispatch, RaisingHandlersAreAccountedAndSwitchingOffStopsTheClock) {
    ProfHost h;
    h.host.profile_handlers(true, 0);
    h.prof().clock_ns = &prof_test_clock;
    ASSERT_EQ(h.first("Outer = CreateFrame('Frame', 'Outer'); Outer:RegisterEvent('OUTER'); "
                      "Outer:SetScript('OnEvent', function() Advance(50); Fire('INNER'); error('outer fails') end); "
                      "Inner = CreateFrame('Frame', 'Inner'); Inner:RegisterEvent('INNER'); "
                      "Inner:SetScript('OnEvent', function() Advance(20); error('inner fails') end)"),
              "");
    h.host.fire_event("OUTER", {});
    EXPECT_EQ(h.host.take_errors().size(), 2u);
    const std::vector<handler_prof::HandlerRow> rows{{"Outer", "OnEvent", 0.05, 0.07, 1},
                                                      {"Inner", "OnEvent", 0.02, 0.02, 1}};
    EXPECT_EQ(h.host.handler_profile(), rows);
    EXPECT_EQ(h.prof().nested, 1u);
    EXPECT_TRUE(h.prof().open_fires.empty());

    // Without a period nothing is written, however long the frames run.
    {
        ProfStderrCapture captured;
        ASSERT_TRUE(captured.ok());
        for (int i = 0; i < 5; ++i) h.host.tick(10.0f);
        EXPECT_EQ(captured.take(), "");
    }
    EXPECT_EQ(h.host.handler_profile_frames(), 5u);

    // Switched off: the process stays armed, the dispatch's timings are inactive and read no clock.
    h.host.profile_handlers(false, 1.0f);
    EXPECT_TRUE(handler_prof::profiling_armed());
    prof_test_reads = 0;
    h.host.fire_event("OUTER", {});
    h.host.tick(2.0f);
    EXPECT_EQ(prof_test_reads, 0u);
    EXPECT_TRUE(h.host.handler_profile().empty());
    EXPECT_EQ(h.host.handler_profile_frames(), 0u);
    EXPECT_EQ(h.host.take_errors().size(), 2u);
}

// The tick calls its update handlers without a protected call each: a raising one is still
// accounted, its timing closed, and the handlers after it are timed on their own.
TEST(ProfDispatch, ARaisingUpdateHandlerIsAccountedAndClosed) {
    ProfHost h;
    h.host.profile_handlers(true, 0);
    h.prof().clock_ns = &prof_test_clock;
    ASSERT_EQ(h.first("Broken = CreateFrame('Frame', 'Broken'); "
                      "Broken:SetScript('OnUpdate', function() Advance(40); error('update fails') end); "
                      "Fine = CreateFrame('Frame', 'Fine'); Fine:SetScript('OnUpdate', function() Advance(10) end)"),
              "");
    h.host.tick(0.5f);
    EXPECT_EQ(h.host.take_errors().size(), 1u);
    const std::vector<handler_prof::HandlerRow> rows{{"Broken", "OnUpdate", 0.04, 0.04, 1},
                                                      {"Fine", "OnUpdate", 0.01, 0.01, 1}};
    EXPECT_EQ(h.host.handler_profile(), rows);
    EXPECT_EQ(h.prof().nested, 0u);
    EXPECT_TRUE(h.prof().open_fires.empty());
}

TEST(ProfDispatch, TheGameSideSwitchesTheFullHostOnAndReadsItsRows) {
    auto built = UiScript::create();
    ASSERT_TRUE(built.has_value()) << built.error().message;
    UiScript& host = *built;
    ASSERT_TRUE(host.run("Probe = CreateFrame('Frame', 'Probe'); Probe:SetScript('OnUpdate', function() end); "
                         "Probe:RegisterEvent('PROBE'); Probe:SetScript('OnEvent', function() end)")
                    .has_value());
    host.tick(0.016f);  // not profiled yet
    EXPECT_TRUE(host.handler_profile().empty());

    host.profile_handlers(true, 0);
    EXPECT_TRUE(handler_prof::profiling_armed());
    host.tick(0.016f);
    host.tick(0.016f);
    host.fire_event("PROBE", {});
    const auto rows = host.handler_profile();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.label, "Probe");
        EXPECT_EQ(row.calls, row.handler == "OnUpdate" ? 2u : 1u) << row.handler;
        EXPECT_GE(row.total_us, row.self_us);
    }
    EXPECT_EQ(host.handler_profile_frames(), 2u);
}

}  // namespace
}  // namespace quarnel_ui::script
