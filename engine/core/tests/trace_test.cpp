/*
 * Checks how a trace channel turns an environment value into on or off, and when it looks at the
 * variable again. One test runs a table of absent, empty, numeric and non-UTF-8 values, and the
 * other swaps the environment source for a map to show the caching.
 */
#include "engine/core/trace.hpp"

#include "engine/core/switches.hpp"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using engine::TraceChannel;
using Kind = TraceChannel::Test;

// Although constexpr, the channel can still remember its reading, because the cache member is
// mutable.
constexpr TraceChannel g_vis{engine::switches::vis_trace};

TEST(TraceChannel, EachTestOverTheValues) {
    struct Case {
        Kind test;
        std::optional<std::string> value;
        bool on;
    };
    // The byte 0xFF never occurs in UTF-8, so that value is Present but not Set. "01" and " 1"
    // show that values are compared as text, without trimming or number parsing.
    const Case cases[] = {
        {Kind::Present, std::nullopt, false}, {Kind::Present, "", true},   {Kind::Present, "0", true},
        {Kind::Present, "\xff", true},        {Kind::Set, std::nullopt, false}, {Kind::Set, "", true},
        {Kind::Set, "0", true},               {Kind::Set, "\xff", false},  {Kind::NotZero, "0", false},
        {Kind::NotZero, "", true},            {Kind::NotZero, "00", true}, {Kind::NotZero, std::nullopt, false},
        {Kind::One, "1", true},               {Kind::One, "01", false},    {Kind::One, " 1", false},
        {Kind::One, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const TraceChannel channel{engine::switches::cull_trace, c.test};
        if (c.value) {
            engine::env::ScopedEnv env{{"QUARNEL_CULL_TRACE", *c.value}};
            EXPECT_EQ(channel.on(), c.on) << static_cast<int>(c.test) << " '" << *c.value << "'";
        } else {
            engine::env::ScopedEnv env{};
            EXPECT_EQ(channel.on(), c.on) << static_cast<int>(c.test) << " absent";
        }
    }
}

TEST(TraceChannel, ReadsItsVariableOnceUntilReset) {
    std::map<std::string, std::string, std::less<>> table{{"QUARNEL_VIS_TRACE", "tree"}};
    // The lambda refers to `table` itself, so the source has to be reset before the map goes out
    // of scope.
    engine::env::override_source({[&](std::string_view n) -> std::optional<std::string> {
                                      auto it = table.find(n);
                                      if (it == table.end()) return std::nullopt;
                                      return it->second;
                                  },
                                  {}});
    EXPECT_TRUE(g_vis.on());
    table.clear();  // unset behind the seam's back: the channel keeps what it read
    EXPECT_TRUE(g_vis.on());
    // Makes the cached generation stale, so the next on() reads the emptied map and finds no
    // value.
    engine::env::reset_cached();
    EXPECT_FALSE(g_vis.on());
    engine::env::reset_source();
}

}  // namespace
