// The API's argument readers against values made by real Lua code (numeric strings, nil against an
// absent argument, huge and non-finite numbers), the served game's number printing, and the
// replacement of invalid UTF-8.
#include "quarnel_ui/script/binding_abi.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

namespace {

namespace abi = quarnel_ui::script::binding_abi;

// A Lua state whose stack holds the results of one chunk, so each case's argument is a value as
// Lua code makes it. Index 0 in a case means "absent": one beyond the top.
class AbiArguments {
public:
    // Each expression in the list becomes one stack slot, counted from 1, because LUA_MULTRET
    // keeps all results. An empty list leaves the stack empty. A chunk that fails is reported but
    // does not stop the test; its error text then sits where the first value would be.
    explicit AbiArguments(const char* values) {
        const std::string chunk = std::string("return ") + values;
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
            ADD_FAILURE() << lua_tostring(L, -1);
    }
    ~AbiArguments() { lua_close(L); }
    AbiArguments(const AbiArguments&) = delete;
    AbiArguments& operator=(const AbiArguments&) = delete;

    // The absent index depends on the current top: with eight values it is 9, and a test that
    // pushes a value must pop it before asking again.
    int at(int index) const { return index == 0 ? lua_gettop(L) + 1 : index; }

    lua_State* L = luaL_newstate();
};

constexpr const char* kUsage = "Usage: Probe(n)";

// The expected numbers follow three steps: drop the fraction toward zero, clamp to the 64-bit
// range, keep the low 32 bits. So 4294967297 (2^32 + 1) gives 1, and 2147483648 sets just the top
// bit and reads as the lowest int32_t.
TEST(BindingAbiNumberArg, TruncatesSaturatesAndWrapsToThirtyTwoBits) {
    struct Case {
        const char* value;
        std::optional<int32_t> want;  // none: the usage message
    };
    // 1/0 clamps to 2^63 - 1 like the 2^63 case, hence -1, while NaN is pinned to 0. Numeric
    // strings convert, even in hexadecimal with spaces around them; a boolean does not count as a
    // number.
    const std::vector<Case> cases = {
        {"'12'", 12},
        {"2.9", 2},
        {"-2.9", -2},
        {"4294967297", 1},
        {"2147483648", -2147483647 - 1},
        {"' 0x10 '", 16},
        {"2^63", -1},   // 2^63 - 1, low half all ones
        {"-2^70", 0},   // -2^63, low half zero
        {"0/0", 0},
        {"1/0", -1},
        {"'abc'", std::nullopt},
        {"nil", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const Case& c : cases) {
        AbiArguments args(c.value);
        const auto got = abi::number_arg(args.L, 1, kUsage);
        if (c.want) {
            ASSERT_TRUE(got.has_value()) << c.value;
            EXPECT_EQ(*got, *c.want) << c.value;
        } else {
            ASSERT_FALSE(got.has_value()) << c.value;
            EXPECT_EQ(got.error().message, kUsage);
        }
    }
    AbiArguments none("");
    EXPECT_FALSE(abi::number_arg(none.L, none.at(0), kUsage).has_value());
}

TEST(BindingAbiBoolOrDefault, ReadsFlagsAsTheClientDoes) {
    struct Case {
        const char* value;  // nullptr: absent
        int want;           // 0 false, 1 true, -1 the default
    };
    // Numbers count as if cut to 32-bit integers first: 0.9 and 4294967296 become 0 and are false,
    // 0.5 + 1 becomes 1 and is true. Texts match in any case but without trimming, so ' on' and
    // 'ON ' fall to the default. A given nil is false, whereas an absent argument takes the
    // default.
    const std::vector<Case> cases = {
        {"'yes'", 1},   {"'True'", 1},   {"'1'", 1},      {"'on'", 1},     {"'ENABLED'", 1}, {"'9 lives'", 1},
        {"'t'", 1},     {"true", 1},     {"-1", 1},       {"0.5 + 1", 1},  {"'no'", 0},      {"'false'", 0},
        {"'0'", 0},     {"'off'", 0},    {"'Disabled'", 0}, {"'Nope'", 0}, {"false", 0},     {"nil", 0},
        {"0.9", 0},     {"4294967296", 0}, {"0/0", 0},    {"'maybe'", -1}, {"''", -1},       {"'\\255on'", -1},
        {"' on'", -1},  {"{}", -1},      {"function() end", -1},   {"'ON '", -1},   {nullptr, -1},
    };
    for (const Case& c : cases) {
        AbiArguments args(c.value ? c.value : "");
        const int index = c.value ? 1 : args.at(0);
        // Both defaults are tried so that a real answer can be told from a fallback: cases marked
        // 0 or 1 must ignore the default, those marked -1 must follow it.
        for (bool fallback : {false, true}) {
            const bool want = c.want < 0 ? fallback : c.want == 1;
            EXPECT_EQ(abi::bool_or_default(args.L, index, fallback), want)
                << (c.value ? c.value : "(absent)") << " with default " << fallback;
        }
    }
}

TEST(BindingAbiTexts, StringsAndNumbersAreTextOthersAreNot) {
    AbiArguments args("12, true, {}, 'x', nil, 0.1, '\\255a', 1e15");
    EXPECT_EQ(abi::optional_string(args.L, 1), "12");
    // lua_tolstring turns a number on the stack into a string in place, so a reader has to convert
    // a copy; this type check would catch one that did not.
    EXPECT_EQ(lua_type(args.L, 1), LUA_TNUMBER) << "the argument itself is not converted";
    EXPECT_EQ(abi::optional_string(args.L, 2), std::nullopt);
    EXPECT_EQ(abi::optional_string(args.L, 3), std::nullopt);
    EXPECT_EQ(abi::optional_string(args.L, 4), "x");
    EXPECT_EQ(abi::optional_string(args.L, 5), std::nullopt);
    EXPECT_EQ(abi::optional_string(args.L, 6), "0.1");
    // The literal is split because a hex escape would take the following a as another digit.
    EXPECT_EQ(abi::optional_string(args.L, 7), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(abi::optional_string(args.L, args.at(0)), std::nullopt);
    // A number becomes the text Lua's own conversion gives (1e+15, not the served game's 1e+015).
    lua_pushvalue(args.L, 8);
    // lua_tostring converts the pushed copy at -1, so slot 8 is still a number for the checks that
    // follow.
    EXPECT_EQ(abi::optional_string(args.L, 8), lua_tostring(args.L, -1));
    EXPECT_EQ(abi::optional_string(args.L, 8), "1e+15");
    lua_pop(args.L, 1);
    // The viewing form gives the same texts; a plain ASCII string is its own bytes, nothing copied.
    for (int index : {1, 2, 3, 4, 5, 6, 7, 8, args.at(0)}) {
        std::string held;
        const std::optional<std::string_view> viewed = abi::optional_text(args.L, index, held);
        EXPECT_EQ(viewed, abi::optional_string(args.L, index)) << index;
    }
    for (int index : {1, 6, 8}) EXPECT_EQ(lua_type(args.L, index), LUA_TNUMBER) << "number " << index << " stays one";
    std::string unused;
    // Equal pointers, not just equal text, show that the view is Lua's own storage.
    EXPECT_EQ(abi::optional_text(args.L, 4, unused)->data(), lua_tostring(args.L, 4));
    EXPECT_TRUE(unused.empty());

    EXPECT_EQ(abi::string_arg(args.L, 4, kUsage), "x");
    EXPECT_EQ(abi::string_arg(args.L, 1, kUsage), "12");
    // Here nil and an absent argument are errors like a boolean or a table; text_arg below accepts
    // both as no text.
    for (int index : {2, 3, 5, args.at(0)}) {
        const auto got = abi::string_arg(args.L, index, kUsage);
        ASSERT_FALSE(got.has_value()) << index;
        EXPECT_EQ(got.error().message, kUsage);
    }

    // Text setters: nothing for nil or absent, text for strings and numbers, an error otherwise.
    const auto text_at = [&](int index) {
        const auto got = abi::text_arg(args.L, index);
        EXPECT_TRUE(got.has_value()) << index;
        // A failed reading becomes a marker text, so it cannot pass for the nullopt expected of
        // nil.
        return got.value_or(std::optional<std::string>{"(error)"});
    };
    EXPECT_EQ(text_at(5), std::nullopt);
    EXPECT_EQ(text_at(args.at(0)), std::nullopt);
    EXPECT_EQ(text_at(4), "x");
    EXPECT_EQ(text_at(1), "12");
    const auto flag = abi::text_arg(args.L, 2);
    ASSERT_FALSE(flag.has_value());
    EXPECT_EQ(flag.error().message, "string expected, got boolean");
    EXPECT_FALSE(abi::text_arg(args.L, 3).has_value());
    EXPECT_EQ(lua_gettop(args.L), 8) << "the readers leave the stack as it was";
}

TEST(BindingAbiNumbers, CoercedNumberAndPositiveFlagFallBackQuietly) {
    AbiArguments args("'3.5', 'x', {}, 0, '-1', ' 0.5 ', nil, 2");
    EXPECT_EQ(abi::coerced_number(args.L, 1), 3.5);
    EXPECT_EQ(abi::coerced_number(args.L, 2), 0);
    EXPECT_EQ(abi::coerced_number(args.L, 3), 0);
    EXPECT_EQ(abi::coerced_number(args.L, 7), 0);
    EXPECT_EQ(abi::coerced_number(args.L, args.at(0)), 0);
    EXPECT_EQ(abi::coerced_number(args.L, 8), 2);

    // The flag tests the number before any rounding, so ' 0.5 ' is true. Values that are no number
    // count as 0 and give false, not an error, which is why each result must be present.
    const std::vector<std::pair<int, bool>> flags = {{1, true},  {2, false}, {3, false}, {4, false},
                                                     {5, false}, {6, true},  {7, false}, {args.at(0), false}};
    for (auto [index, want] : flags) {
        const auto got = abi::positive_number_flag(args.L, index);
        ASSERT_TRUE(got.has_value()) << index;
        EXPECT_EQ(*got, want) << index;
    }
}

TEST(BindingAbiNumberText, PrintsAsTheServedGame) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        const char* want;
    };
    // The text has at most 14 significant digits with trailing zeros dropped: 9007199254740992
    // rounds to 9.0071992547410 and loses its last 0. The exponent form starts at exponent 14 and
    // below -4, so 0.0001 stays plain and 0.00001 does not. The two NaN texts differ by the sign
    // bit.
    const std::vector<Case> cases = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.33333333333333"},
        {100, "100"},
        {-2.5, "-2.5"},
        {1e14, "1e+014"},
        {1e14 - 1, "99999999999999"},
        {99999999999999.7, "1e+014"},  // rounds up to 15 digits, so the exponent is 14
        {1e15, "1e+015"},
        {9007199254740992.0, "9.007199254741e+015"},
        {0.0001, "0.0001"},
        {0.00001, "1e-005"},
        {1.5e-7, "1.5e-007"},
        {-1.25e-10, "-1.25e-010"},
        {1.5e300, "1.5e+300"},
        {1e-300, "1e-300"},
        {3.14159265358979, "3.1415926535898"},
        {123456.789, "123456.789"},
        {0.0, "0"},
        {-0.0, "0"},
        {inf, "1.#INF"},
        {-inf, "-1.#INF"},
        {nan, "1.#QNAN"},
        {-nan, "-1.#IND"},
    };
    for (const Case& c : cases) EXPECT_EQ(abi::lua_number_text(c.x), c.want) << c.want;
}

TEST(BindingAbiUtf8, ReplacesEachMaximalInvalidSequenceOnce) {
    const std::string r = "\xEF\xBF\xBD";
    // The counts come from where a sequence stops being possible: F0 9F 98 is a good start and is
    // replaced once, but ED cannot be followed by A0, so ED, A0 and 80 are replaced one by one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xFF", r},
        {"a\xE2\x82", "a" + r},             // a sequence cut short is one replacement
        {"\xF0\x9F\x98" "a", r + "a"},
        {"\xC0\xAF", r + r},                // overlong lead bytes are never valid
        {"\xED\xA0\x80", r + r + r},        // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\x80\xBF", r + r},
    };
    for (const auto& [bytes, want] : cases) {
        EXPECT_EQ(abi::lossy_utf8(bytes), want) << bytes;
        EXPECT_EQ(abi::is_utf8(bytes), bytes == want) << bytes;
    }
}

}  // namespace
