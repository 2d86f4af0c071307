// The two layout trace switches: their "delay:count" values, their gate, and the prints they make.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/env.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/trace.hpp"

namespace {

using quarnel_ui::script::model::Model;
using quarnel_ui::script::model::trace::parse_trace_setting;
using quarnel_ui::script::model::trace::TraceGate;
using quarnel_ui::script::model::trace::TraceSetting;

// Counts matches that may overlap, because the search resumes one character after the last hit and
// not after its end: "aa" is found twice in "aaa". A needle that never occurs gives 0.
size_t count_of(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(ModelTrace, ParsesDelayAndCount) {
    struct Case {
        const char* text;
        std::optional<TraceSetting> expected;
    };
    // A single plus sign is accepted before either number, but "+-2" is not, and blanks may
    // surround both numbers. The count has to fit 32 bits: 4294967295 passes, while 4294967296 is
    // refused and not wrapped to 0.
    const Case cases[] = {
        {"0:3", TraceSetting{0, 3}},
        {"2.5:1", TraceSetting{2.5, 1}},
        {"+2.5:1", TraceSetting{2.5, 1}},
        {"+-2:1", std::nullopt},
        {" 1.5 : +7 ", TraceSetting{1.5, 7}},
        {"0:4294967295", TraceSetting{0, 4294967295u}},
        {"5", std::nullopt},
        {"x:1", std::nullopt},
        {"1:-1", std::nullopt},
        {"1:", std::nullopt},
        {"1:+", std::nullopt},
        {":1", std::nullopt},
        {"1:4294967296", std::nullopt},
        {"1:2x", std::nullopt},
        {"1s:2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_trace_setting(c.text), c.expected);
    }
}

TEST(ModelTrace, GateWaitsForTheDelayAndSpendsTheCount) {
    // The gate is given its times as arguments, so the test steps a made-up clock and never
    // sleeps.
    const auto start = TraceGate::Clock::time_point{};
    using std::chrono::milliseconds;
    TraceGate gate(TraceSetting{2.5, 1}, start);
    EXPECT_FALSE(gate.take(start));
    // A delay of 2.5 seconds is 2500 ms, and the bound is inclusive: 2499 is too early, 2500
    // prints.
    EXPECT_FALSE(gate.take(start + milliseconds(2499)));
    EXPECT_TRUE(gate.take(start + milliseconds(2500)));
    EXPECT_FALSE(gate.take(start + milliseconds(9000)));  // the one print is spent
}

TEST(ModelTrace, TouchTracePrintsForTheFirstBumpsOnly) {
    // Declared before the model, the setting is in place when the model is built and outlives it.
    engine::env::ScopedEnv env({{"QUARNEL_LAYOUT_TOUCH_TRACE", "0:3"}});
    Model model;
    ::testing::internal::CaptureStderr();
    // With a count of 3, five bumps print epochs 1, 2 and 3. The number printed is the one after
    // the bump, since the first print already says 1.
    for (int i = 0; i < 5; ++i) model.bump_layout_epoch();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(out, "[layout-touch] epoch="), 3u);
    EXPECT_NE(out.find("[layout-touch] epoch=1 at:\n"), std::string::npos);
    EXPECT_NE(out.find("[layout-touch] epoch=3 at:\n"), std::string::npos);
    EXPECT_EQ(out.find("epoch=4"), std::string::npos);
}

TEST(ModelTrace, DeriveTracePrintsWhenTheLedgerGivesUp) {
    engine::env::ScopedEnv env({{"QUARNEL_LAYOUT_DERIVE_TRACE", "0:1"}});
    Model model;
    ::testing::internal::CaptureStderr();
    model.give_up_naming();  // already absent: no print, nothing spent
    // The ledger has to be present again before giving it up counts. This round prints and spends
    // the count of 1, so the third call, although it gives up a present ledger too, stays silent.
    model.touched_ids.emplace();
    model.give_up_naming();
    model.touched_ids.emplace();
    model.give_up_naming();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(out, "[layout-derive] the ledger gave up naming, at:\n"), 1u);
}

TEST(ModelTrace, MalformedOrMissingValuesPrintNothing) {
    for (const char* value : {"5", "x:1", "1:-1", "1:"}) {
        SCOPED_TRACE(value);
        engine::env::ScopedEnv env({{"QUARNEL_LAYOUT_TOUCH_TRACE", value}, {"QUARNEL_LAYOUT_DERIVE_TRACE", value}});
        Model model;
        ::testing::internal::CaptureStderr();
        // Giving up an absent ledger prints nothing under any setting, so a present one is needed
        // for the silence to say something about the value.
        model.touched_ids.emplace();
        model.touch_layout();
        model.bump_layout_epoch();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

}  // namespace
