// The `bit` library's 32-bit rules, the 5.0 collection pair over its emulated threshold, the 5.0
// assert and `__pow`.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "lua50_fixture.hpp"
#include "quarnel_ui/script/lua50.hpp"

namespace quarnel_ui::script::lua50 {
namespace {

using testing::DialectState;
using testing::expect_snippets;

// Arguments are cut toward zero, reduced to their low 32 bits and read as signed, so -3.9 becomes
// -3 and 2147483648 becomes -2147483648. NaN counts as 0, which makes bnot(0/0) -1. 2^63 saturates
// to the largest 64-bit integer, whose low half is all ones, so its bnot is 0.
TEST(Lua50Bit, Operations) {
    DialectState lua;
    // Shift counts use just their low five bits: 32 shifts by 0, -1 by 31, and 33 by 1, so
    // lshift(3, 33) is 6. rshift fills with zeros and arshift with the sign bit. mod takes the
    // sign of the dividend, and -2^31 by -1 must give 0, a division that overflows in plain 32-bit
    // C++. 4294967296 has zero low bits, so it divides by zero like 0 does.
    expect_snippets(lua, {
        {"return bit.bnot(0), bit.bnot(1), bit.bnot(4294967295), bit.bnot(0/0)", "-1,-2,0,-1"},
        {"return bit.bnot(2^63), bit.bnot(-2^63), bit.bnot(1e300)", "0,-1,0"},  // saturated, then low 32 bits
        {"return bit.band(-1, 255), bit.bor(2147483648, 0), bit.bxor(5, 3)", "255,-2147483648,6"},
        {"return bit.band(3.9, 7), bit.band(-3.9, -1), bit.band('12', 4)", "3,-3,4"},
        {"return bit.lshift(1, 31), bit.lshift(1, 32), bit.lshift(1, -1), bit.lshift(3, 33)", "-2147483648,1,-2147483648,6"},
        {"return bit.rshift(-1, 28), bit.rshift(-1, 0), bit.rshift(-1, 1), bit.arshift(-16, 2)", "15,-1,2147483647,-4"},
        {"return bit.arshift(-1, 31), bit.arshift(2147483647, 30), bit.arshift(-16, 32)", "-1,1,-16"},
        {"return bit.mod(-7, 3), bit.mod(7, -3), bit.mod(7, 3), bit.mod(-2^31, -1), bit.mod(-2^31, 3)", "-1,1,1,0,-2"},
        {"return bit.mod(7, 0)", "error: bit.mod: division by zero"},
        {"return bit.mod(7, 4294967296)", "error: bit.mod: division by zero"},
        {"return bit.band(1, 3, 'ignored')", "1"},
    });
    // Conversion errors carry no position, like every failure of a host function.
    expect_snippets(lua, {
        {"return bit.band(1)", "error: snippet:1: bad argument #2 to 'band' (number expected, got no value)"},
        {"return bit.bnot(nil)", "error: snippet:1: bad argument #1 to 'bnot' (number expected, got nil)"},
        {"return bit.bor({}, 1)", "error: snippet:1: bad argument #1 to 'bor' (number expected, got table)"},
        {"return bit.bxor(1, 'x')", "error: snippet:1: bad argument #2 to 'bxor' (number expected, got string)"},
    });
}

TEST(Lua50Gc, GcinfoReportsUseAndThreshold) {
    DialectState lua;
    lua_State* L = lua.get();
    ASSERT_TRUE(install_gc::settle(L).has_value());
    // Measured before the snippet runs, because running it allocates and would change the use. The
    // threshold is kept in bytes, while gcinfo answers in KiB, hence the division.
    const double settled_kib = double(install_gc::live_bytes(L) * 2 / 1024);
    // Right after settling the threshold is twice the use (as measured then).
    const std::string first = lua.run("local used, limit = gcinfo() return limit, limit >= 2 * used - 2");
    // The comparison in the snippet leaves 2 KiB of slack, as used and limit are rounded to KiB
    // separately and used is read later than the threshold was set.
    EXPECT_EQ(first, std::to_string(int64_t(settled_kib)) + ",true");
    // With use past the threshold, gcinfo first doubles it from the current use.
    lua_pushnumber(L, 1024);
    // 1024 bytes is 1 KiB, far below the use of a running state, so the next gcinfo finds the
    // threshold passed. An untouched threshold would read as 1, which is why the snippet checks
    // limit > 1.
    lua_setfield(L, LUA_REGISTRYINDEX, kGcThresholdRegistryKey);
    EXPECT_EQ(lua.run("local used, limit = gcinfo() return limit > 1, limit >= 2 * used - 2, limit <= 2 * used + 64"),
              "true,true,true");
    // A threshold that is not a number counts as 0 and is rebuilt.
    lua_pushliteral(L, "junk");
    lua_setfield(L, LUA_REGISTRYINDEX, kGcThresholdRegistryKey);
    EXPECT_EQ(lua.run("local used, limit = gcinfo() return limit >= 2 * used - 2"), "true");
}

TEST(Lua50Gc, CollectgarbageSetsTheThreshold) {
    DialectState lua;
    lua_State* L = lua.get();
    // Reads the stored threshold in bytes and pops it again, so that repeated calls leave the Lua
    // stack as it was.
    const auto threshold = [&] {
        lua_getfield(L, LUA_REGISTRYINDEX, kGcThresholdRegistryKey);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    };
    // A limit at or below the use collects and leaves twice what survived.
    for (const char* call : {"collectgarbage(0)", "collectgarbage()", "collectgarbage(nil)", "collectgarbage(' 0 ')"}) {
        // Setting garbage to nil before the call leaves the 2,000 tables unreachable, so a full
        // collection can free them. All four forms of the call mean a limit of 0.
        EXPECT_EQ(lua.run(std::string("garbage = {} for i = 1, 2000 do garbage[i] = {} end garbage = nil ") + call),
                  "(none)") << call;
        // The match is exact to the byte, so live_bytes has to be read before anything else
        // allocates in this state.
        EXPECT_EQ(threshold(), 2.0 * double(install_gc::live_bytes(L))) << call;
        EXPECT_LT(install_gc::live_bytes(L), 200u * 1024u) << call;  // the 2,000 tables are gone
    }
    struct Case {
        const char* limit;
        double bytes;
    };
    // Limits are in KiB and the stored threshold in bytes, capped at 4294967295. 4194303 KiB is
    // 4294966272 bytes and still fits, while 5000000 KiB does not and is capped, as are negative
    // numbers, NaN and infinities. Fractions are dropped, so '+2048.9' gives 2048 KiB. The last
    // string wraps 3000 in a no-break and an ideographic space, written as UTF-8 bytes, and both
    // are trimmed.
    const Case raised[] = {{"-1", 4294967295.0},   {"5000000", 4294967295.0}, {"0/0", 4294967295.0},
                           {"' 640 '", 640.0 * 1024}, {"4194303", 4194303.0 * 1024}, {"'1e4'", 1e4 * 1024},
                           {"'+2048.9'", 2048.0 * 1024}, {"'inf'", 4294967295.0}, {"'-Infinity'", 4294967295.0},
                           {"'1e999'", 4294967295.0}, {"'\\194\\160 3000\\227\\128\\128'", 3000.0 * 1024}};
    for (const auto& c : raised) {
        // A limit above the use only raises the threshold.
        EXPECT_EQ(lua.run(std::string("collectgarbage(") + c.limit + ")"), "(none)") << c.limit;
        // A limit at or below the current use would collect and set twice the survivors instead,
        // so the exact value is checked only above it.
        if (c.bytes > double(install_gc::live_bytes(L))) {
            EXPECT_EQ(threshold(), c.bytes) << c.limit;
        }
    }
    // This puts the threshold at its cap, a value that a collection would replace. If a refused
    // string below were taken as 0, the final check would notice.
    lua.run("collectgarbage(5000000)");
    // The argument is always a number here, so 'count', an option name in later Lua versions, is
    // refused like any other text. Empty text and a lone byte that is not valid UTF-8 are refused
    // as well.
    for (const char* bad : {"'count'", "'0x10'", "'1e'", "'.'", "''", "'\\255'"}) {
        EXPECT_EQ(lua.run(std::string("collectgarbage(") + bad + ")"),
                  "error: bad argument #1 to `collectgarbage' (number expected, got string)") << bad;
    }
    EXPECT_EQ(threshold(), 4294967295.0);  // unchanged by the refusals
    expect_snippets(lua, {
        {"collectgarbage(true)", "error: bad argument #1 to `collectgarbage' (number expected, got boolean)"},
        {"collectgarbage({})", "error: bad argument #1 to `collectgarbage' (number expected, got table)"},
        {"collectgarbage(print or gcinfo)", "error: bad argument #1 to `collectgarbage' (number expected, got function)"},
    });
}

TEST(Lua50Assert, FiveZeroBehaviour) {
    DialectState lua;
    // Only the first argument is returned, and 0 counts as true as usual in Lua. A number is
    // accepted as the message and turned into text, but a table, boolean or function is refused
    // instead of being raised as the error value. An explicit nil message gives the default text.
    // The invalid byte 255 comes out as U+FFFD, the bytes EF BF BD.
    expect_snippets(lua, {
        {"return assert(1, 2)", "1"},
        {"return assert('v', nil, 3)", "v"},
        {"return assert(0)", "0"},
        {"assert(false)", "error: assertion failed!"},
        {"assert(nil, nil)", "error: assertion failed!"},
        {"assert(nil, 42)", "error: 42"},
        {"assert(nil, 0.5)", "error: 0.5"},
        {"assert(false, 'plain')", "error: plain"},  // no position prefix
        {"assert(false, 'a\\255b')", "error: a\xEF\xBF\xBD" "b"},
        {"assert(false, {})", "error: bad argument #2 to `assert' (string expected, got table)"},
        {"assert(false, true)", "error: bad argument #2 to `assert' (string expected, got boolean)"},
        {"assert(false, gcinfo)", "error: bad argument #2 to `assert' (string expected, got function)"},
        {"assert()", "error: bad argument #1 to `assert' (value expected)"},
        {"return pcall(assert, false, 'm')", "false,m"},
    });
}

TEST(Lua50Pow, PowerFunction) {
    DialectState lua;
    // A negative base with a fractional exponent gives NaN, and comparing the result with itself
    // using ~= detects that without relying on how NaN prints. The string '2' is converted as in
    // Lua arithmetic.
    expect_snippets(lua, {
        {"return __pow(2, 10), __pow('2', 0.5) == math.sqrt(2), __pow(-8, 1/3) ~= __pow(-8, 1/3)", "1024,true,true"},
    });
    // Here the message carries the snippet:1: position, unlike the errors of assert and
    // collectgarbage above.
    EXPECT_EQ(lua.run("return __pow(2)"), "error: snippet:1: bad argument #2 to '__pow' (number expected, got no value)");
}

}  // namespace
}  // namespace quarnel_ui::script::lua50
