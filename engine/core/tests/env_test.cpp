/*
 * Checks UTF-8 validation and decoding, then reads of environment variables through a replaceable
 * source. The Env tests swap that source, either with override_source and a lambda over a local
 * map or with a ScopedEnv, and then read through the env functions. Each puts the process
 * environment back before it ends, because the source is shared by the whole process and the
 * lambdas refer to maps on the test's stack. The last test counts runs of a global Once's reader
 * to show when its cached value is dropped.
 */
#include "engine/core/env.hpp"
#include "engine/core/utf8.hpp"

#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using engine::env::ScopedEnv;

TEST(Utf8, AcceptsWellFormedAndRejectsMalformedText) {
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, so that the embedded nul case keeps its length
        // of three bytes instead of ending at the nul.
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "QUARNEL_MSAA=4", true},
        {"two-byte", "\xc3\xa9", true},
        {"three-byte", "\xe2\x82\xac", true},
        {"four-byte", "\xf0\x9f\x98\x80", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"embedded nul", std::string("a\0b", 3), true},
        {"lone continuation", "\x80", false},
        {"invalid lead 0xff", "\xff", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"overlong four-byte", "\xf0\x80\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"truncated at end", "ok\xe2\x82", false},
        {"bad continuation", "\xe2\x28\xa1", false},
        // Long ASCII runs are taken eight bytes at a time: a fault just after, inside or across
        // such a run must still be seen, and good sequences between runs still pass.
        {"long ascii", "Interface\\FrameXML\\UIParent.lua", true},
        {"two-byte after eight ascii", "abcdefgh\xc3\xa9" "abcdefgh", true},
        {"four-byte across a run boundary", "abcdefg\xf0\x9f\x98\x80" "bcdefgh", true},
        {"lone continuation after eight ascii", "abcdefgh\x80", false},
        {"lone continuation inside a run", "abcdefghabc\x80" "defgh", false},
        {"invalid lead after sixteen ascii", "abcdefghabcdefgh\xff" "zzzzzzzz", false},
        {"truncated after a run", "abcdefghij\xe2\x82", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::utf8::valid(c.bytes), c.valid) << c.name;
}

// The two tests over one table: absent, empty, "0", text, and bytes that are not UTF-8.
TEST(Utf8, DecodesOneScalarAtATimeAndEncodesBack) {
    struct Case {
        std::string_view bytes;
        char32_t value;
        // Bytes to step over. For malformed text the rows expect 1 here, even where invalid_length
        // is 2 or 3.
        std::size_t length;
        bool ok;
        // Compared only when ok is false, so the well-formed rows leave it at its default.
        std::size_t invalid_length = 1;  // the maximal subpart of an ill-formed sequence
    };
    const Case cases[] = {
        {"A", U'A', 1, true},
        {"\xC3\xA9x", U'\u00E9', 2, true},
        {"\xE2\x80\x94", U'\u2014', 3, true},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"\xC0\xA1", U'\uFFFD', 1, false},          // overlong
        {"\xED\xA0\x80", U'\uFFFD', 1, false},     // surrogate
        {"\xE2\x80", U'\uFFFD', 1, false, 2},       // cut short
        {"\xE2\x80x", U'\uFFFD', 1, false, 2},      // broken off
        {"\xF0\x9F\x98", U'\uFFFD', 1, false, 3},  // cut short
        {"\xF0\x8F\x98\x80", U'\uFFFD', 1, false},  // overlong four bytes
        {"\x80", U'\uFFFD', 1, false},              // stray continuation byte
    };
    for (const Case& c : cases) {
        // Decoding starts at offset 0 and stops after one scalar, so the x that follows the two
        // bytes of the second row must not affect the result.
        const auto n = engine::utf8::next(c.bytes, 0);
        EXPECT_EQ(n.value, c.value) << c.bytes;
        EXPECT_EQ(n.length, c.length) << c.bytes;
        EXPECT_EQ(n.ok, c.ok) << c.bytes;
        if (c.ok) {
            // Encoding must give back exactly the bytes that were consumed: for the second row,
            // the first 2 of its 3.
            EXPECT_EQ(engine::utf8::encode(n.value), c.bytes.substr(0, c.length));
        } else {
            // E2 80 could begin a valid sequence, so both bytes count and the value is 2. C0 can
            // begin none, so its row expects 1.
            EXPECT_EQ(n.invalid_length, c.invalid_length) << c.bytes;
        }
    }
}

TEST(Env, SetAndPresentTests) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
        // present asks only whether the variable exists; set also needs its text to be valid
        // UTF-8, so FF FE is present but not set.
        bool present, set;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false, false},
        {"empty value counts as set", "", true, true},
        {"zero is still on", "0", true, true},
        {"text", "16.6667,0", true, true},
        {"non-ascii text", "caf\xc3\xa9", true, true},
        {"invalid utf-8 is present only", "\xff\xfe", true, false},
        {"surrogate is present only", "\xed\xb0\x80", true, false},
    };
    for (const auto& c : cases) {
        // The transparent std::less<> lets find take a string_view without building a std::string
        // for each lookup.
        std::map<std::string, std::string, std::less<>> table;
        // The absent case leaves the key out, which is not the same as storing an empty string:
        // only a missing key makes the lambda return nullopt.
        if (c.value) table["QUARNEL_FARCLIP"] = *c.value;
        // The lambda holds table by reference, and table dies with each round of the loop. No read
        // happens between that point and the next override_source, or the reset_source after the
        // loop.
        engine::env::override_source({[&](std::string_view n) -> std::optional<std::string> {
                                          auto it = table.find(n);
                                          if (it == table.end()) return std::nullopt;
                                          return it->second;
                                      },
                                      {}});
        EXPECT_EQ(engine::env::present("QUARNEL_FARCLIP"), c.present) << c.name;
        EXPECT_EQ(engine::env::set("QUARNEL_FARCLIP"), c.set) << c.name;
        // raw gives the bytes unchecked, so it must equal the input even where var reports
        // nothing.
        EXPECT_EQ(engine::env::raw("QUARNEL_FARCLIP"), c.value) << c.name;
        EXPECT_EQ(engine::env::var("QUARNEL_FARCLIP").has_value(), c.set) << c.name;
        if (c.set) {
            EXPECT_EQ(engine::env::var("QUARNEL_FARCLIP"), c.value) << c.name;
        }
    }
    engine::env::reset_source();
}

TEST(Env, ScopedEnvHidesTheProcessEnvironmentAndTakesWrites) {
    ::setenv("ENGINE_CORE_TEST_REAL", "real", 1);
    {
        // While it lives, the listed pairs are the whole environment, so the real variable set
        // just above cannot be seen.
        ScopedEnv env{{"QUARNEL_THREADS", "1"}};
        EXPECT_FALSE(engine::env::present("ENGINE_CORE_TEST_REAL"));
        EXPECT_TRUE(engine::env::equals("QUARNEL_THREADS", "1"));
        // The comparison is of text, not of numbers.
        EXPECT_FALSE(engine::env::equals("QUARNEL_THREADS", "01"));
        // put writes to whichever source is current, here the fake; the same call after the scope
        // changes what getenv returns.
        engine::env::put("QUARNEL_MSAA", "0");
        EXPECT_EQ(engine::env::var("QUARNEL_MSAA"), "0");
        {
            // A nested ScopedEnv replaces the outer one instead of adding to it, which is why
            // QUARNEL_THREADS is absent inside.
            ScopedEnv inner{{"QUARNEL_CULL_TRACE", ""}};
            EXPECT_FALSE(engine::env::present("QUARNEL_THREADS"));
            EXPECT_TRUE(engine::env::set("QUARNEL_CULL_TRACE"));
        }
        EXPECT_TRUE(engine::env::present("QUARNEL_THREADS"));  // the outer fake is back
    }
    // The process environment is back, and the fake's write did not leak into it.
    EXPECT_EQ(engine::env::var("ENGINE_CORE_TEST_REAL"), "real");
    EXPECT_FALSE(engine::env::present("QUARNEL_MSAA"));
    engine::env::put("ENGINE_CORE_TEST_REAL", "changed");
    EXPECT_STREQ(std::getenv("ENGINE_CORE_TEST_REAL"), "changed");
    ::unsetenv("ENGINE_CORE_TEST_REAL");
}

int g_reads = 0;
// The reader captures nothing and asks the seam when it runs, so its answer depends on the source
// installed at that moment.
engine::env::Once<bool> g_no_pace([] {
    ++g_reads;
    return engine::env::equals("QUARNEL_VIS_TRACE", "1");
});

TEST(Env, OnceReadsOnceUntilTheSeamChanges) {
    std::map<std::string, std::string, std::less<>> table{{"QUARNEL_VIS_TRACE", "1"}};
    engine::env::override_source({[&](std::string_view n) -> std::optional<std::string> {
                                      auto it = table.find(n);
                                      if (it == table.end()) return std::nullopt;
                                      return it->second;
                                  },
                                  {}});
    // The counter is global and would carry over if the test were repeated in one process.
    g_reads = 0;
    EXPECT_TRUE(g_no_pace.get());
    table["QUARNEL_VIS_TRACE"] = "true";  // changed behind the seam's back: still the cached value
    EXPECT_TRUE(g_no_pace.get());
    EXPECT_EQ(g_reads, 1);
    // Makes the next get run the reader again. The text is now "true", which does not equal "1",
    // so the result turns false and the count reaches 2.
    engine::env::reset_cached();
    EXPECT_FALSE(g_no_pace.get());
    EXPECT_EQ(g_reads, 2);
    engine::env::reset_source();
}

}  // namespace
