// ASCII case folding: only A-Z fold; bytes outside ASCII and the neighbours of the letter ranges
// stay as they are, so UTF-8 names never compare equal by accident.
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_bytes/ascii_order.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <string_view>

namespace {

using quarnel_bytes::ascii_compare_ci;
using quarnel_bytes::ascii_iequals;
using quarnel_bytes::ascii_lower;
using quarnel_bytes::ascii_starts_with_ci;

TEST(AsciiCase, FoldsOnlyTheAsciiLetters) {
    EXPECT_EQ(ascii_lower("Interface\\AddOns\\MyAddon.TOC"), "interface\\addons\\myaddon.toc");
    EXPECT_EQ(ascii_lower("@[`{"), "@[`{");                 // the bytes around A-Z and a-z
    EXPECT_EQ(ascii_lower("\xC3\x84rger"), "\xC3\x84rger");  // "Ä" is not folded to "ä"
}

TEST(AsciiCase, ComparesAndMatchesPrefixes) {
    struct Case {
        std::string_view a, b;
        bool equal, prefix;
    };
    const Case cases[] = {
        {"FarClip", "farclip", true, true},
        {"farclip", "farclip2", false, false},
        {"RequiredDeps", "requireddep", false, true},
        {"\xC3\x84", "\xC3\xA4", false, false},  // Ä and ä differ
        {"[", "{", false, false},
        {"", "", true, true},
        {"Dep", "", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascii_iequals(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(ascii_starts_with_ci(c.a, c.b), c.prefix) << c.a << " / " << c.b;
    }
    static_assert(ascii_iequals("GxResolution", "gxresolution"));
}

TEST(AsciiCase, OrdersWithLettersFoldedAndPrefixesFirst) {
    struct Case {
        std::string_view a, b;
        std::weak_ordering order;
    };
    const Case cases[] = {
        {"alice", "Alice", std::weak_ordering::equivalent},
        {"Al", "alice", std::weak_ordering::less},   // a proper prefix first
        {"Zed", "zoe", std::weak_ordering::less},    // Z folds to z before e and o meet
        {"_x", "ax", std::weak_ordering::less},      // '_' (0x5F) stays below 'a', though above 'A'
        {"\xC3\x84", "z", std::weak_ordering::greater},  // bytes above 0x7F compare unsigned
        {"", "", std::weak_ordering::equivalent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascii_compare_ci(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(ascii_compare_ci(c.b, c.a), 0 <=> c.order) << c.b << " / " << c.a;
    }
}

}  // namespace
