// Reading interface strings from the script state and choosing their plural form.
#include "quarnel_ui/strings.hpp"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using quarnel_ui::strings::global;
using quarnel_ui::strings::plural;

// Lets unique_ptr close the state on each way out of a test, including the early return of a
// failed ASSERT.
struct LuaCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

// A number global comes back in Lua's own number text, so 1e15 reads as "1e+15". An empty string
// counts as no text, just like a table, a boolean, an unset name or bytes that are not valid
// UTF-8.
TEST(UiStringsGlobal, StringsAndNumbersAreTextOtherValuesAreNone) {
    std::unique_ptr<lua_State, LuaCloser> state(luaL_newstate());
    lua_State* L = state.get();
    luaL_openlibs(L);
    // The doubled backslashes leave decimal escapes for Lua to read, which make BROKEN the two
    // bytes 0xFF 0xFE; neither can occur in UTF-8.
    ASSERT_EQ(luaL_dostring(L, "TEXT = '%d sec'; WHOLE = 3; HALF = 2.5; HUGE_N = 1e15; EMPTY = ''; "
                               "TABLE = {}; FLAG = true; BROKEN = '\\255\\254'"),
              0);
    // A global table that answers every name must not be asked: nothing of the script runs.
    ASSERT_EQ(luaL_dostring(L, "setmetatable(_G, { __index = function() error('asked') end })"), 0);
    struct Case {
        const char* key;
        std::optional<std::string> want;
    };
    for (const Case& c : {Case{"TEXT", "%d sec"}, Case{"WHOLE", "3"}, Case{"HALF", "2.5"}, Case{"HUGE_N", "1e+15"},
                          Case{"EMPTY", std::nullopt}, Case{"TABLE", std::nullopt}, Case{"FLAG", std::nullopt},
                          Case{"BROKEN", std::nullopt}, Case{"UNSET", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(global(L, c.key), c.want) << c.key;
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is left as it was";
    // lua_tolstring turns a number into a string in the stack slot it is given. Reading the global
    // again shows that such a conversion did not reach the value in the globals table.
    lua_getglobal(L, "WHOLE");
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER) << "the number global keeps its type";
}

// The strict read: a string global's bytes, empty and not valid UTF-8 included; a number is no string.
TEST(UiStringsGlobal, TheStringReadTakesStringsOnly) {
    std::unique_ptr<lua_State, LuaCloser> state(luaL_newstate());
    lua_State* L = state.get();
    luaL_openlibs(L);
    ASSERT_EQ(luaL_dostring(L, "TEXT = 'lol'; WHOLE = 5; EMPTY = ''; TABLE = {}; BROKEN = '\\255\\254'"), 0);
    ASSERT_EQ(luaL_dostring(L, "setmetatable(_G, { __index = function() error('asked') end })"), 0);
    struct Case {
        const char* key;
        std::optional<std::string> want;
    };
    // lua_isstring also accepts numbers, so WHOLE is the row that a looser type check would let
    // through. EMPTY expects a present but empty string, where the other read gives none.
    for (const Case& c : {Case{"TEXT", "lol"}, Case{"WHOLE", std::nullopt}, Case{"EMPTY", ""},
                          Case{"TABLE", std::nullopt}, Case{"BROKEN", "\xff\xfe"}, Case{"UNSET", std::nullopt}})
        EXPECT_EQ(quarnel_ui::strings::string_global(L, c.key), c.want) << c.key;
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is left as it was";
}

// A count other than 1, with 0 and -1 among them, asks for the key with _P1 added and falls back
// to the bare key if that text is missing or empty: DAYS with 2 finds DAYS_P1 empty and ends at
// "%d day". A count of 1, or no count, asks for the bare key alone, so ONLY_P1 with 1 finds
// nothing although ONLY_P1_P1 exists.
TEST(UiStringsPlural, CountOtherThanOneTriesTheP1FormFirst) {
    // The transparent comparator lets find take the string_view key without building a string.
    const std::map<std::string, std::string, std::less<>> texts = {
        {"HOURS", "%d hour"}, {"HOURS_P1", "%d hours"}, {"DAYS", "%d day"}, {"DAYS_P1", ""}, {"ONLY_P1_P1", "x"}};
    std::vector<std::string> asked;
    // Records each key before answering, so the test can check the order of the lookups and that
    // no needless one was made, not just the final text.
    const quarnel_ui::strings::Lookup lookup = [&](std::string_view key) -> std::optional<std::string> {
        asked.emplace_back(key);
        const auto it = texts.find(key);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    };
    struct Case {
        const char* key;
        std::optional<std::int64_t> count;
        std::optional<std::string> want;
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"HOURS", 1, "%d hour", {"HOURS"}},
        {"HOURS", 2, "%d hours", {"HOURS_P1"}},
        {"HOURS", 0, "%d hours", {"HOURS_P1"}},
        {"HOURS", -1, "%d hours", {"HOURS_P1"}},
        {"HOURS", std::nullopt, "%d hour", {"HOURS"}},
        {"DAYS", 2, "%d day", {"DAYS_P1", "DAYS"}},
        {"ONLY_P1", 1, std::nullopt, {"ONLY_P1"}},
        {"NONE", 5, std::nullopt, {"NONE_P1", "NONE"}},
    };
    for (const Case& c : cases) {
        // The lookup appends to this one vector, so keys from the row before would otherwise be
        // counted in this row.
        asked.clear();
        EXPECT_EQ(plural(c.key, c.count, lookup), c.want) << c.key;
        EXPECT_EQ(asked, c.asked) << c.key;
    }
}

}  // namespace
