// Lua values rendered as plain data: sequences against keyed maps, the depth and budget bounds (a
// self-referencing table ends), raw reads past metamethods, marker texts and the texts of keys.
#include "quarnel_ui/script/plain.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <lua.hpp>

namespace quarnel_ui::script::plain {

// Readable failures: the value as a short JSON-like text (file-local, found by argument lookup).
static void PrintTo(const PlainValue& v, std::ostream* os) {
    struct Printer {
        std::ostream* os;
        void operator()(const PlainValue::Null&) const { *os << "null"; }
        void operator()(bool b) const { *os << (b ? "true" : "false"); }
        void operator()(double d) const { *os << d; }
        void operator()(const std::string& s) const { *os << '"' << s << '"'; }
        void operator()(const PlainValue::List& list) const {
            *os << '[';
            for (size_t i = 0; i < list.size(); ++i) {
                if (i) *os << ", ";
                PrintTo(list[i], os);
            }
            *os << ']';
        }
        void operator()(const PlainValue::Map& map) const {
            *os << '{';
            for (size_t i = 0; i < map.size(); ++i) {
                if (i) *os << ", ";
                *os << map[i].first << ": ";
                PrintTo(map[i].second, os);
            }
            *os << '}';
        }
    };
    std::visit(Printer{os}, v.value);
}

}  // namespace quarnel_ui::script::plain

namespace {

using quarnel_ui::script::plain::key_string;
using quarnel_ui::script::plain::PlainValue;
using quarnel_ui::script::plain::render;
using quarnel_ui::script::types::ScriptValue;
using List = PlainValue::List;
using Map = PlainValue::Map;

class PlainLua {
public:
    PlainLua() { luaL_openlibs(L); }
    ~PlainLua() { lua_close(L); }
    PlainLua(const PlainLua&) = delete;
    PlainLua& operator=(const PlainLua&) = delete;

    // Runs the chunk and renders its results in order, sharing one budget.
    std::vector<PlainValue> results(const char* chunk, size_t& budget) {
        const int base = lua_gettop(L);
        if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_settop(L, base);
            return {};
        }
        std::vector<PlainValue> out;
        for (int i = base + 1; i <= lua_gettop(L); ++i) out.push_back(render(L, i, 0, budget));
        EXPECT_EQ(lua_gettop(L) - base, int(out.size())) << "rendering leaves the stack as it was";
        lua_settop(L, base);
        return out;
    }

    PlainValue one(const char* chunk, size_t budget = quarnel_ui::script::plain::kRequestBudget) {
        auto values = results(chunk, budget);
        EXPECT_EQ(values.size(), 1u) << chunk;
        return values.empty() ? PlainValue() : values.front();
    }

    lua_State* L = luaL_newstate();
};

TEST(PlainRender, ScalarsTablesAndMarkers) {
    PlainLua lua;
    struct Case {
        const char* chunk;
        PlainValue want;
    };
    const std::vector<Case> cases = {
        {"return nil", PlainValue()},
        {"return true", PlainValue(true)},
        {"return -2.5", PlainValue(-2.5)},
        {"return 'text'", PlainValue("text")},
        {"return 'a\\255b'", PlainValue("a\xEF\xBF\xBD" "b")},
        {"return print", PlainValue("<function>")},
        {"return coroutine.create(function() end)", PlainValue("<thread>")},
        {"return newproxy()", PlainValue("<userdata>")},
        {"return {}", PlainValue(Map{})},
        {"return {10, 20, 30}", PlainValue(List{10.0, 20.0, 30.0})},
        {"return {10, nil, 30}", PlainValue(Map{{"1", 10.0}, {"3", 30.0}})},
        {"local t = {10, 20}; t.x = 'y'; return t", PlainValue(Map{{"1", 10.0}, {"2", 20.0}, {"x", "y"}})},
        {"return {[true] = 1}", PlainValue(Map{{"true", 1.0}})},
        {"return {[2] = 'b', [1] = 'a'}", PlainValue(List{"a", "b"})},
        // A list holding one list is spelled with PlainValue: a braced List{List{..}} may be read as a copy.
        {"return {{{{{1}}}}}",
         PlainValue(List{PlainValue(List{PlainValue(List{PlainValue(List{"<table>"})})})})},
        {"local t = {}; t.self = t; return t",
         PlainValue(Map{{"self", Map{{"self", Map{{"self", Map{{"self", "<table>"}}}}}}}})},
        // Read raw: neither the length nor the index metamethod is asked.
        {"return setmetatable({}, {__len = function() return 3 end, __index = function() return 1 end})",
         PlainValue(Map{})},
    };
    for (const Case& c : cases) EXPECT_EQ(lua.one(c.chunk), c.want) << c.chunk;
}

TEST(PlainRender, BudgetIsSharedAndBoundsEachTable) {
    PlainLua lua;
    // A table of 600 takes one unit and collects one pair more than the 511 left: no longer a
    // sequence, so a map whose last value finds the budget spent.
    size_t budget = 512;
    const auto big = lua.results("local t = {}; for i = 1, 600 do t[i] = i end; return t", budget);
    ASSERT_EQ(big.size(), 1u);
    const auto* map = std::get_if<Map>(&big[0].value);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size(), 512u);
    for (size_t i = 0; i < 511; ++i) {
        EXPECT_EQ((*map)[i].first, std::to_string(i + 1));
        EXPECT_EQ((*map)[i].second, PlainValue(double(i + 1)));
    }
    EXPECT_EQ(map->back().second, PlainValue("<truncated>"));
    EXPECT_EQ(budget, 0u);

    // Results of one request share the budget; a table counts as one value and so do its markers.
    budget = 4;
    const auto three = lua.results("return 1, {2}, 'x', 'y'", budget);
    EXPECT_EQ(three, (std::vector<PlainValue>{1.0, List{2.0}, "x", "<truncated>"}));
    budget = 3;
    EXPECT_EQ(lua.results("return {1, 2, 3}", budget), (std::vector<PlainValue>{PlainValue(List{1.0, 2.0, "<truncated>"})}));
    budget = 3;
    EXPECT_EQ(lua.results("return {1, 2, 3, 4}", budget), (std::vector<PlainValue>{PlainValue(Map{{"1", 1.0}, {"2", 2.0}, {"3", "<truncated>"}})}));
    budget = 0;
    EXPECT_EQ(lua.results("return nil", budget), (std::vector<PlainValue>{"<truncated>"}));

    // Deep recursion stays within a small stack: a wide table of wide tables at a large budget.
    budget = 100000;
    const auto wide = lua.results(
        "local t = {} for i = 1, 50 do local u = {} for j = 1, 50 do u['k'..j] = {j} end t['k'..i] = u end return t",
        budget);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(std::get<Map>(wide[0].value).size(), 50u);
    EXPECT_EQ(budget, 100000u - 1 - 50 - 50 * 50 * 2);
}

TEST(PlainKeyString, KeysAsText) {
    PlainLua lua;
    struct Case {
        const char* chunk;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"return true", "true"},
        {"return false", "false"},
        {"return 42", "42"},
        {"return -3", "-3"},
        {"return 1.5", "1.5"},
        {"return 1e-7", "0.0000001"},
        {"return 1e21", "1000000000000000000000"},
        {"return -2^63", "-9223372036854775808"},
        {"return 2^63", "9223372036854775808"},
        {"return 1/0", "inf"},
        {"return -1/0", "-inf"},
        {"return -0", "-0"},
        {"return 'k\\255'", "k\xEF\xBF\xBD"},
        {"return {}", "<table>"},
        {"return print", "<function>"},
        {"return nil", "<nil>"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(luaL_dostring(lua.L, c.chunk), 0) << c.chunk;
        EXPECT_EQ(key_string(lua.L, -1), c.want) << c.chunk;
        lua_settop(lua.L, 0);
    }
    // Keys are not merged: the integer 1 and the string "1" are two entries.
    const PlainValue both = lua.one("return {[1] = 'a', ['1'] = 'b', [3] = 'c'}");
    const auto& map = std::get<Map>(both.value);
    ASSERT_EQ(map.size(), 3u);
    size_t ones = 0;
    for (const auto& [key, value] : map) ones += key == "1";
    EXPECT_EQ(ones, 2u);
}

TEST(PlainFrom, GameSideValuesCopyAcross) {
    EXPECT_EQ(PlainValue::from(ScriptValue()), PlainValue());
    EXPECT_EQ(PlainValue::from(ScriptValue(false)), PlainValue(false));
    EXPECT_EQ(PlainValue::from(ScriptValue(int64_t(-9))), PlainValue(-9.0));
    EXPECT_EQ(PlainValue::from(ScriptValue(0.25)), PlainValue(0.25));
    EXPECT_EQ(PlainValue::from(ScriptValue("moo")), PlainValue("moo"));
}

}  // namespace

namespace {

TEST(PlainRender, WideNestedTablesRenderWhole) {
    // Four nested levels of 3,000 pairs each: were the pairs of every open level kept on the Lua
    // stack, they would need 24,000 slots at once, more than a stack may grow to.
    PlainLua lua;
    size_t budget = 1'000'000;
    const auto values = lua.results(
        "local function wide(d) local t = {} for i = 1, 3000 do t[i] = (d > 1 and i == 1) and wide(d - 1) or i end "
        "return t end return wide(4)",
        budget);
    ASSERT_EQ(values.size(), 1u);
    const PlainValue* level = &values[0];
    for (int depth = 0; depth < 4; ++depth) {
        const auto* list = std::get_if<List>(&level->value);
        ASSERT_NE(list, nullptr) << depth;
        ASSERT_EQ(list->size(), 3000u) << depth;
        EXPECT_EQ(list->back(), PlainValue(3000.0)) << depth;
        level = &list->front();
    }
    EXPECT_EQ(*level, PlainValue(1.0));
    EXPECT_EQ(budget, 1'000'000u - (4 + 3 * 2999 + 3000));  // four tables and their numbers
}

}  // namespace
