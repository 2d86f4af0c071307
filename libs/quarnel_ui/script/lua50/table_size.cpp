// The Lua 5.0 size rule and the table functions that follow it. Under 5.0 an array's length is an
// explicit size (its numeric field `n`, or a hidden entry set by `setn`), not 5.1's border `#`;
// the hidden entries live in one weak-keyed table per state so they vanish with their tables.
// Every element access here is raw. The checks of insert, remove and unpack run before anything
// is touched, so a refused call leaves the table as it was.
#include <lua.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/lua50/support.hpp"

namespace quarnel_ui::script::lua50 {

namespace table_size {

namespace {

// Bounds on the work one call can do with a wild position or range.
constexpr int64_t kMaxMovedSlots = 1'000'000;
constexpr int64_t kMaxUnpackSpan = 999'999;

// The value on top read as an explicit size: a number whose truncation is not negative.
bool explicit_size_on_top(lua_State* L, uint64_t& size) {
    if (lua_type(L, -1) != LUA_TNUMBER) return false;
    const int64_t value = saturating_i64(lua_tonumber(L, -1));
    if (value < 0) return false;
    size = static_cast<uint64_t>(value);
    return true;
}

// An integer argument: a number or numeric string, truncated toward zero.
int64_t integer_argument(lua_State* L, int index, const char* function) {
    return saturating_i64(detail::number_argument(L, index, function));
}

int64_t optional_integer_argument(lua_State* L, int index, int64_t fallback, const char* function) {
    return lua_isnoneornil(L, index) ? fallback : integer_argument(L, index, function);
}

// Sizes are non-negative 64-bit values by construction, so this cast never wraps.
int64_t size_of(lua_State* L, int table) {
    return static_cast<int64_t>(get_n(L, lua_upvalueindex(1), table));
}

int table_getn(lua_State* L) {
    detail::expect_argument_type(L, 1, LUA_TTABLE, "getn");
    lua_pushnumber(L, static_cast<lua_Number>(get_n(L, lua_upvalueindex(1), 1)));
    return 1;
}

int table_setn(lua_State* L) {
    detail::expect_argument_type(L, 1, LUA_TTABLE, "setn");
    const int64_t size = integer_argument(L, 2, "setn");
    set_n(L, lua_upvalueindex(1), 1, size);
    return 0;
}

int table_insert(lua_State* L) {
    const int given = lua_gettop(L);
    if (given == 0 || lua_type(L, 1) != LUA_TTABLE) detail::raise_text(L, "bad argument #1 to 'insert' (table expected)");
    int64_t end = detail::saturating_add(size_of(L, 1), 1);
    int64_t position = end;
    int value_index = 0;  // 0: insert nil
    if (given == 2) {
        value_index = 2;
    } else if (given >= 3) {
        // A numeric string is refused here, unlike the other integer arguments.
        if (lua_type(L, 2) != LUA_TNUMBER) detail::raise_text(L, "bad argument #2 to 'insert' (number expected)");
        position = saturating_i64(lua_tonumber(L, 2));
        value_index = 3;
        if (position > end) end = position;
    }
    if (detail::saturating_sub(end, position) > kMaxMovedSlots) detail::raise_text(L, "table too big to insert into");
    set_n(L, lua_upvalueindex(1), 1, end);
    for (int64_t k = end; k > position; --k) {
        detail::raw_get_at(L, 1, k - 1);
        detail::raw_set_at(L, 1, k);
    }
    if (value_index == 0) {
        lua_pushnil(L);
    } else {
        lua_pushvalue(L, value_index);
    }
    detail::raw_set_at(L, 1, position);
    return 0;
}

int table_remove(lua_State* L) {
    detail::expect_argument_type(L, 1, LUA_TTABLE, "remove");
    const int64_t size = size_of(L, 1);
    const int64_t position = optional_integer_argument(L, 2, size, "remove");
    if (size <= 0) return 0;
    if (detail::saturating_sub(size, position) > kMaxMovedSlots) detail::raise_text(L, "table too big to remove from");
    set_n(L, lua_upvalueindex(1), 1, size - 1);
    detail::raw_get_at(L, 1, position);  // the removed value stays on the stack as the result
    for (int64_t i = position; i < size; ++i) {
        detail::raw_get_at(L, 1, i + 1);
        detail::raw_set_at(L, 1, i);
    }
    lua_pushnil(L);
    detail::raw_set_at(L, 1, size);
    return 1;
}

int table_foreachi(lua_State* L) {
    detail::expect_argument_type(L, 1, LUA_TTABLE, "foreachi");
    detail::expect_argument_type(L, 2, LUA_TFUNCTION, "foreachi");
    const int64_t size = size_of(L, 1);
    // A Lua callback runs VM instructions of its own each round, which the count hook sees; only a
    // host function as the callback needs the loop to count its rounds, or a wild size would hang.
    std::optional<detail::HookCharge> charge;
    if (lua_iscfunction(L, 2)) charge.emplace(L);
    for (int64_t i = 1; i <= size; ++i) {
        if (charge) charge->round();
        lua_pushvalue(L, 2);
        lua_pushnumber(L, static_cast<lua_Number>(i));
        detail::raw_get_at(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    return 0;
}

// The stock concatenation reads its indices as C ints; keep them in that range so a wild index
// cannot wrap around into a different range.
lua_Number stock_index(int64_t index) {
    constexpr int64_t low = std::numeric_limits<int>::min();
    constexpr int64_t high = std::numeric_limits<int>::max();
    return static_cast<lua_Number>(index < low ? low : index > high ? high : index);
}

int table_concat(lua_State* L) {
    detail::expect_argument_type(L, 1, LUA_TTABLE, "concat");
    lua_settop(L, 4);
    const lua_Number first = stock_index(optional_integer_argument(L, 3, 1, "concat"));
    const lua_Number last = stock_index(lua_isnil(L, 4) ? size_of(L, 1) : integer_argument(L, 4, "concat"));
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    if (lua_isnil(L, 2)) {
        lua_pushliteral(L, "");
    } else {
        const int kind = lua_type(L, 2);
        if (kind != LUA_TSTRING && kind != LUA_TNUMBER) detail::raise_argument(L, 2, "concat", "string");
        lua_pushvalue(L, 2);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);  // converts the copy, not the argument
        if (!binding_abi::is_utf8(std::string_view(text, length))) {
            lua_pushliteral(L, "bad argument #2 to 'concat' (invalid UTF-8)");
            detail::raise_at_caller(L);
        }
    }
    lua_pushnumber(L, first);
    lua_pushnumber(L, last);
    lua_call(L, 4, 1);
    return 1;
}

int table_sort(lua_State* L) {
    detail::expect_argument_type(L, 1, LUA_TTABLE, "sort");
    if (!lua_isnoneornil(L, 2)) detail::expect_argument_type(L, 2, LUA_TFUNCTION, "sort");
    lua_settop(L, 2);
    const int64_t size = size_of(L, 1);
    const size_t border = lua_objlen(L, 1);
    const int64_t length = border > static_cast<size_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(border);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    if (size >= length) {
        lua_call(L, 2, 0);
        return 0;
    }
    // Entries beyond the 5.0 size stay out of the stock sort, which orders up to the border: park
    // them in a side table, sort, and put them back whatever the sort did.
    const int64_t hidden = length - size;
    lua_createtable(L, hidden > INT_MAX ? INT_MAX : static_cast<int>(hidden), 0);
    const int parked = lua_gettop(L);
    for (int64_t k = 1; k <= hidden; ++k) {
        detail::raw_get_at(L, 1, size + k);
        detail::raw_set_at(L, parked, k);
    }
    for (int64_t k = 1; k <= hidden; ++k) {
        lua_pushnil(L);
        detail::raw_set_at(L, 1, size + k);
    }
    lua_pushvalue(L, parked - 3);
    lua_pushvalue(L, parked - 2);
    lua_pushvalue(L, parked - 1);
    const int status = lua_pcall(L, 2, 0, 0);
    for (int64_t k = 1; k <= hidden; ++k) {
        detail::raw_get_at(L, parked, k);
        detail::raw_set_at(L, 1, size + k);
    }
    if (status != 0) lua_error(L);  // the sort's own error value, still on top
    return 0;
}

int dialect_unpack(lua_State* L) {
    detail::expect_argument_type(L, 1, LUA_TTABLE, "unpack");
    const int64_t first = optional_integer_argument(L, 2, 1, "unpack");
    const int64_t last = lua_isnoneornil(L, 3) ? size_of(L, 1) : integer_argument(L, 3, "unpack");
    if (detail::saturating_sub(last, first) > kMaxUnpackSpan) detail::raise_text(L, "too many results to unpack");
    if (last < first) return 0;
    const int64_t count = last - first + 1;
    // A C function may hold 8,000 stack slots; more results than that cannot be returned.
    if (count > INT_MAX || !lua_checkstack(L, static_cast<int>(count))) detail::raise_text(L, "too many results to unpack");
    for (int64_t k = first; k <= last; ++k) detail::raw_get_at(L, 1, k);
    return static_cast<int>(count);
}

// Sets t[name] (t on top) to a closure over the size table at `sizes`, plus an optional stock
// function found under the same name.
void set_size_function(lua_State* L, int table, int sizes, const char* name, lua_CFunction fn, bool wraps_stock) {
    lua_pushvalue(L, sizes);
    int upvalues = 1;
    if (wraps_stock) {
        lua_getfield(L, table, name);
        if (lua_type(L, -1) != LUA_TFUNCTION) {
            lua_pushfstring(L, "table.%s is not a function", name);
            lua_error(L);
        }
        upvalues = 2;
    }
    lua_pushcclosure(L, fn, upvalues);
    lua_setfield(L, table, name);
}

}  // namespace

uint64_t get_n(lua_State* L, int sizes_index, int table_index) {
    const int sizes = detail::absolute_index(L, sizes_index);
    const int table = detail::absolute_index(L, table_index);
    uint64_t size = 0;
    lua_pushliteral(L, "n");
    lua_rawget(L, table);
    const bool from_field = explicit_size_on_top(L, size);
    lua_pop(L, 1);
    if (from_field) return size;
    lua_pushvalue(L, table);
    lua_rawget(L, sizes);
    const bool from_entry = explicit_size_on_top(L, size);
    lua_pop(L, 1);
    if (from_entry) return size;
    for (int64_t k = 1;; ++k) {
        detail::raw_get_at(L, table, k);
        const bool end = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (end) return static_cast<uint64_t>(k - 1);
    }
}

void set_n(lua_State* L, int sizes_index, int table_index, int64_t size) {
    const int sizes = detail::absolute_index(L, sizes_index);
    const int table = detail::absolute_index(L, table_index);
    uint64_t current = 0;
    lua_pushliteral(L, "n");
    lua_rawget(L, table);
    const bool in_field = explicit_size_on_top(L, current);
    lua_pop(L, 1);
    if (in_field) {
        lua_pushliteral(L, "n");
        lua_pushnumber(L, static_cast<lua_Number>(size));
        lua_rawset(L, table);
    } else {
        lua_pushvalue(L, table);
        lua_pushnumber(L, static_cast<lua_Number>(size));
        lua_rawset(L, sizes);
    }
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        const int sizes = lua_gettop(state);
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, sizes);
        lua_pushvalue(state, sizes);
        lua_setfield(state, LUA_REGISTRYINDEX, kSizesRegistryKey);

        lua_getglobal(state, "table");
        if (lua_type(state, -1) != LUA_TTABLE) detail::raise_text(state, "the global table is not a table");
        const int table = lua_gettop(state);
        set_size_function(state, table, sizes, "getn", table_getn, false);
        set_size_function(state, table, sizes, "setn", table_setn, false);
        set_size_function(state, table, sizes, "insert", table_insert, false);
        set_size_function(state, table, sizes, "remove", table_remove, false);
        set_size_function(state, table, sizes, "foreachi", table_foreachi, false);
        set_size_function(state, table, sizes, "concat", table_concat, true);
        set_size_function(state, table, sizes, "sort", table_sort, true);

        lua_pushvalue(state, sizes);
        lua_pushcclosure(state, dialect_unpack, 1);
        lua_setglobal(state, "unpack");
    });
}

}  // namespace table_size

}  // namespace quarnel_ui::script::lua50
