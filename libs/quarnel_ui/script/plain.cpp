/*
 * Copies a Lua stack value into a PlainValue by recursion: render turns scalars into plain values
 * itself and hands tables to render_table, which calls render again for the values one level
 * deeper. A single budget counter travels by reference through the whole recursion, so siblings
 * and nested tables draw on the same allowance. A table is first drained into a collector table
 * and only then rendered, as a list when its keys fill 1 to its length and otherwise as a map
 * whose keys key_string writes out.
 */
#include "quarnel_ui/script/plain.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"

namespace quarnel_ui::script::plain {

namespace plain_detail {

// Compared with `>` in render, so tables at depths 0 to 3 are opened: a chain of nested tables
// shows four levels and the fifth becomes the marker.
constexpr uint8_t kDeepestTable = 3;

// Fixes a relative index so that later pushes do not shift what it names: with 5 slots in use, -1
// becomes 5. Positive indices and pseudo-indices pass through unchanged.
int absolute_index(lua_State* L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Call only for a slot of type LUA_TSTRING, as both callers do: lua_tolstring rewrites a number in
// place and answers null for a table. The explicit length keeps embedded zero bytes.
std::string lua_text(lua_State* L, int index) {
    size_t length = 0;
    const char* data = lua_tolstring(L, index, &length);
    return binding_abi::lossy_utf8(std::string_view(data, length));
}

// A number with an exact 64-bit integer value; negative zero does not count.
std::optional<int64_t> exact_integer(double x) {
    // The negated range test also turns away NaN. The upper bound is exclusive because 2^63 is a
    // valid double but one more than int64_t can hold, and the cast below would be undefined for
    // it.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return std::nullopt;
    // 3.0 passes, 3.5 fails the trunc test, and -0.0 fails on its sign bit, which is how
    // key_string comes to print "-0".
    if (std::trunc(x) != x || (x == 0 && std::signbit(x))) return std::nullopt;
    return int64_t(x);
}

// The type test comes first because lua_tonumber also accepts the string "1", which is a different
// table key from the number 1.
std::optional<int64_t> integer_key(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
    return exact_integer(lua_tonumber(L, index));
}

// Collects the table's raw (key, value) pairs, in traversal order, into a new array table left on
// the stack (key i at 2i - 1, its value at 2i), until the end of the table or one pair more than
// `limit`. Keeping them off the stack holds the stack use of nested tables to a few slots each.
size_t collect_pairs(lua_State* L, int table, size_t limit) {
    lua_createtable(L, 0, 0);
    const int collector = lua_gettop(L);
    size_t count = 0;
    // A nil key asks lua_next for the first pair; after that, the previous key must be on top
    // whenever lua_next is called.
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        ++count;
        // lua_rawseti pops what it stores, so copies are stored and the traversal's own key and
        // value stay put. The first pair lands in slots 1 and 2, the second in 3 and 4.
        lua_pushvalue(L, -2);
        lua_rawseti(L, collector, int(2 * count - 1));
        lua_pushvalue(L, -1);
        lua_rawseti(L, collector, int(2 * count));
        lua_pop(L, 1);
        // On an early stop the key is still on the stack and has to go; at the natural end
        // lua_next has popped it already. The one pair beyond the limit is kept on purpose: with 2
        // units left and 5 scalar entries, 3 pairs are collected and the third renders as the
        // truncation marker.
        if (count > limit) {
            lua_pop(L, 1);
            break;
        }
    }
    return count;
}

// `table` must be an absolute index, since the collector is pushed above it; render sees to that.
PlainValue render_table(lua_State* L, int table, uint8_t depth, size_t& budget) {
    // Each nested level holds its collector, a key and a value, plus what the value's own
    // rendering pushes; the depth bound keeps the total small.
    if (!lua_checkstack(L, 6)) return PlainValue(std::string(kDeepTable));
    const int base = lua_gettop(L);
    const size_t length = lua_objlen(L, table);
    const size_t count = collect_pairs(L, table, budget);
    const int collector = base + 1;
    const auto push_pair = [&](size_t i) {
        lua_rawgeti(L, collector, int(2 * i + 1));
        lua_rawgeti(L, collector, int(2 * i + 2));
    };

    // Table keys are distinct, so as many integer keys as the length, all within 1 to length, fill
    // each place exactly once. {10, 20, x = 1} has length 2 but 3 pairs and becomes a map, as does
    // an empty table. So does a long array cut by the budget: 600 elements with 511 units left
    // give 512 pairs.
    bool sequence = length > 0 && count == length;
    for (size_t i = 0; sequence && i < count; ++i) {
        lua_rawgeti(L, collector, int(2 * i + 1));
        const auto k = integer_key(L, -1);
        lua_pop(L, 1);
        sequence = k && *k >= 1 && uint64_t(*k) <= length;
    }

    PlainValue out;
    if (sequence) {
        PlainValue::List list(length);
        for (size_t i = 0; i < count; ++i) {
            push_pair(i);
            const auto k = *integer_key(L, -2);
            // Placed by key, not by visit, because lua_next promises no order.
            list[size_t(k - 1)] = render(L, -1, uint8_t(depth + 1), budget);
            lua_pop(L, 2);
        }
        out = PlainValue(std::move(list));
    } else {
        PlainValue::Map map;
        map.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            push_pair(i);
            std::string key = key_string(L, -2);
            // Entries are appended without merging, so the number 1 and the string "1" give two
            // entries with the same key text.
            map.emplace_back(std::move(key), render(L, -1, uint8_t(depth + 1), budget));
            lua_pop(L, 2);
        }
        out = PlainValue(std::move(map));
    }
    lua_settop(L, base);
    return out;
}

}  // namespace plain_detail

PlainValue PlainValue::from(const types::ScriptValue& value) {
    struct Converter {
        PlainValue operator()(const types::ScriptValue::Nil&) const { return PlainValue(); }
        PlainValue operator()(bool flag) const { return PlainValue(flag); }
        // Integers beyond 2^53 are rounded: 9007199254740993 becomes 9007199254740992.
        PlainValue operator()(int64_t number) const { return PlainValue(double(number)); }
        PlainValue operator()(double number) const { return PlainValue(number); }
        PlainValue operator()(const std::string& text) const { return PlainValue(text); }
    };
    return std::visit(Converter{}, value.value);
}

PlainValue render(lua_State* L, int index, uint8_t depth, size_t& budget) {
    // Testing before the decrement keeps the unsigned counter from wrapping round at zero.
    if (budget == 0) return PlainValue(std::string(kTruncated));
    --budget;
    index = plain_detail::absolute_index(L, index);
    switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return PlainValue();
    case LUA_TBOOLEAN:
        return PlainValue(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        return PlainValue(double(lua_tonumber(L, index)));
    case LUA_TSTRING:
        return PlainValue(plain_detail::lua_text(L, index));
    case LUA_TFUNCTION:
        return PlainValue("<function>");
    case LUA_TTHREAD:
        return PlainValue("<thread>");
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return PlainValue("<userdata>");
    case LUA_TTABLE:
        if (depth > plain_detail::kDeepestTable) return PlainValue(std::string(kDeepTable));
        return plain_detail::render_table(L, index, depth, budget);
    default:
        return PlainValue("<?>");
    }
}

std::string key_string(lua_State* L, int index) {
    index = plain_detail::absolute_index(L, index);
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: {
        const double x = lua_tonumber(L, index);
        if (const auto integer = plain_detail::exact_integer(x)) return std::to_string(*integer);
        if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
        // Shortest round-trip digits, written out without an exponent (1e21 is 22 digits).
        std::array<char, 400> digits{};
        // The buffer holds the longest cases: the largest double has 309 integer digits, and the
        // smallest positive one, 5e-324, takes 326 characters.
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), x, std::chars_format::fixed).ptr;
        return std::string(digits.data(), end);
    }
    case LUA_TSTRING:
        return plain_detail::lua_text(L, index);
    case LUA_TNIL:
        return "<nil>";
    case LUA_TLIGHTUSERDATA:
        return "<lightuserdata>";
    case LUA_TTABLE:
        return "<table>";
    case LUA_TFUNCTION:
        return "<function>";
    case LUA_TTHREAD:
        return "<thread>";
    case LUA_TUSERDATA:
        return "<userdata>";
    default:
        return "<other>";
    }
}

}  // namespace quarnel_ui::script::plain
