/*
 * Fills a Lua state's globals with host functions and takes stock libraries away. `sandbox` and
 * `install` do their work inside `protect`, so a Lua error there comes back as a `Step`. The
 * registered C functions read arguments through `arguments`, call the formatter, traceback or
 * chunk loader, and push the results. Two pieces of state outlive a call, both held by Lua: the
 * clock in a closure's upvalue and the error handler in the registry.
 */
#include "quarnel_ui/script/stdlib.hpp"

#include <limits>

#include <lua.hpp>

#include "quarnel_ui/civil.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/session/session.hpp"
#include "quarnel_ui/script/stdlib/arguments.hpp"
#include "quarnel_ui/script/stdlib/prelude.hpp"
#include "quarnel_ui/script/zone_text/zone_text.hpp"

namespace quarnel_ui::script::stdlib {

namespace {

// `stdlib_seterrorhandler` writes the registry under this key and `error_handler` reads it back,
// so both must use the same string.
constexpr const char* stdlib_error_handler_key = "__quarnel_errorhandler";

// The wall clock of `time` and `date`, kept as their upvalue.
struct StdlibClockBox {
    WallClock read;
};

// Works only inside a closure made by `stdlib_set_clock_function`, which puts the box at upvalue
// 1.
std::uint64_t stdlib_now(lua_State* L) {
    return static_cast<const StdlibClockBox*>(lua_touserdata(L, lua_upvalueindex(1)))->read();
}

int stdlib_time(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(stdlib_now(L)));
    return 1;
}

void stdlib_set_field(lua_State* L, const char* key, lua_Number value) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

int stdlib_date(lua_State* L) {
    std::string format = arguments::optional_text(L, 1, "date").value_or("%c");
    const std::optional<std::int64_t> given = arguments::optional_integer(L, 2, "date");
    std::int64_t seconds = 0;
    if (given) {
        seconds = *given;
    } else {
        // The clock is unsigned and the formatter takes signed seconds, so a reading above the
        // signed maximum is clamped; a plain cast would turn it into a time before 1970.
        const std::uint64_t now = stdlib_now(L);
        seconds = now > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                      ? std::numeric_limits<std::int64_t>::max()
                      : static_cast<std::int64_t>(now);
    }
    // Every conversion is in UTC already, so the "!" prefix changes nothing.
    if (format.starts_with('!')) format.erase(0, 1);
    // Compared after the "!" is gone, so "*t" and "!*t" both give the table.
    if (format == "*t") {
        const civil::CivilTime t = civil::from_unix(seconds);
        // Room for nine named fields: eight numbers and `isdst`.
        lua_createtable(L, 0, 9);
        stdlib_set_field(L, "year", static_cast<lua_Number>(t.year));
        stdlib_set_field(L, "month", t.month);
        stdlib_set_field(L, "day", t.day);
        stdlib_set_field(L, "hour", t.hour);
        stdlib_set_field(L, "min", t.minute);
        stdlib_set_field(L, "sec", t.second);
        // `weekday` counts from 0 for Sunday while Lua's `wday` counts from 1: Thursday is 4 here
        // and becomes 5.
        stdlib_set_field(L, "wday", t.weekday + 1);
        stdlib_set_field(L, "yday", t.year_day);
        // UTC has no daylight saving, so the field is false for every time.
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "isdst");
        return 1;
    }
    const std::string text = format_epoch(seconds, format);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int stdlib_seterrorhandler(lua_State* L) {
    // Only a real function passes: nil raises too, so a script can replace the handler but not
    // clear it, and so does a table with a `__call` metamethod.
    if (lua_type(L, 1) != LUA_TFUNCTION) arguments::raise(L, "Usage: seterrorhandler(errfunc)");
    lua_pushstring(L, stdlib_error_handler_key);
    lua_pushvalue(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

int stdlib_geterrorhandler(lua_State* L) {
    // On false nothing was pushed, so nil fills the slot that the result count of 1 promises.
    if (!error_handler(L)) lua_pushnil(L);
    return 1;
}

// A count argument of debugstack: only a number counts, anything else keeps the default.
std::uint64_t stdlib_stack_count(lua_State* L, int index, std::uint64_t fallback) {
    // The type test is strict: the string "5" keeps the default although Lua could convert it.
    if (lua_type(L, index) != LUA_TNUMBER) return fallback;
    const lua_Number value = lua_tonumber(L, index);
    // The upper bound matters because the largest signed integer rounds up to 2^63 as a double, so
    // 2^63 itself would otherwise compare equal to its saturated value.
    const bool whole = value == static_cast<lua_Number>(binding_abi::saturating_i64(value)) &&
                       value >= -9223372036854775808.0 && value < 9223372036854775808.0;
    // Whole numbers below 1 count as 0, but a negative fraction takes the default: with a default
    // of 12, -3 gives 0, -2.5 gives 12 and 2.7 gives 2. NaN fails both tests and ends as 0.
    if (whole) return value < 1 ? 0 : static_cast<std::uint64_t>(value);
    if (value < 0) return fallback;
    return arguments::truncate_to_u64(value);
}

int stdlib_debugstack(lua_State* L) {
    const std::uint64_t start = stdlib_stack_count(L, 1, 1);
    const std::uint64_t top = stdlib_stack_count(L, 2, 12);
    const std::uint64_t bottom = stdlib_stack_count(L, 3, 10);
    const std::string text = traceback_frames(L, start, top, bottom);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int stdlib_loadstring(lua_State* L) {
    const int type = lua_type(L, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        arguments::raise(L, std::string("bad argument #1 to `loadstring' (string expected, got ") + luaL_typename(L, 1) + ")");
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    // The view points into the Lua string at index 1, so that slot must stay untouched until the
    // chunk is loaded.
    const std::string_view source(text, length);
    std::string name;
    const int name_type = lua_type(L, 2);
    if (name_type == LUA_TNONE || name_type == LUA_TNIL) {
        // Without a name the chunk is named after its own text, taken before the preamble is
        // stripped.
        name = binding_abi::lossy_utf8(source);
    } else if (name_type == LUA_TSTRING || name_type == LUA_TNUMBER) {
        std::size_t name_length = 0;
        const char* name_text = lua_tolstring(L, 2, &name_length);
        name = binding_abi::lossy_utf8(std::string_view(name_text, name_length));
    } else {
        arguments::raise(L, std::string("bad argument #2 to `loadstring' (string expected, got ") + luaL_typename(L, 2) + ")");
    }
    // On success the function is already on the stack and nil follows it; on failure nothing was
    // pushed, and the results are nil and the message.
    const Step loaded = load_source(L, strip_source_preamble(source), name);
    if (loaded) {
        lua_pushnil(L);
        return 2;
    }
    const std::string message = lua_message(loaded.error());
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

void stdlib_set_global_function(lua_State* L, const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setglobal(L, name);
}

void stdlib_set_clock_function(lua_State* L, const char* name, lua_CFunction function, WallClock clock) {
    // Lua owns the box and frees it with the closure. It holds just a function pointer, so it
    // needs no `__gc`. `lua_pushcclosure` pops it off the stack as upvalue 1.
    auto* box = static_cast<StdlibClockBox*>(lua_newuserdata(L, sizeof(StdlibClockBox)));
    box->read = clock;
    lua_pushcclosure(L, function, 1);
    lua_setglobal(L, name);
}

Step stdlib_run_prelude(lua_State* L) {
    const std::string_view source = prelude_source();
    return protect(L, [source](lua_State* state) {
        // A failed load leaves its message on the stack, which is what `lua_error` raises.
        if (luaL_loadbuffer(state, source.data(), source.size(), prelude_chunk_name.data()) != 0) lua_error(state);
        // The chunk gets the positional formatter as its one argument. `string.format` must still
        // be a C function at this point, or the push raises an error and the prelude does not run.
        push_positional_format(state);
        lua_call(state, 1, 0);
    });
}

}  // namespace

Step sandbox(lua_State* L) {
    return protect(L, [](lua_State* state) {
        for (const char* name : {"io", "os", "package", "require", "dofile", "loadfile", "load", "module", "newproxy", "debug"}) {
            lua_pushnil(state);
            lua_setglobal(state, name);
        }
        stdlib_set_global_function(state, "debugstack", stdlib_debugstack);
        // Overwrites the stock `loadstring`, so scripts compile text through `load_source` and its
        // refusal of binary chunks.
        stdlib_set_global_function(state, "loadstring", stdlib_loadstring);
    });
}

Step install(lua_State* L) { return install(L, civil::unix_seconds); }

Step install(lua_State* L, WallClock clock) {
    Step globals = protect(L, [clock](lua_State* state) {
        stdlib_set_global_function(state, "seterrorhandler", stdlib_seterrorhandler);
        stdlib_set_global_function(state, "geterrorhandler", stdlib_geterrorhandler);
        stdlib_set_clock_function(state, "time", stdlib_time, clock);
        stdlib_set_clock_function(state, "date", stdlib_date, clock);
    });
    // The first failing step ends the installation, and globals set by earlier steps stay in
    // place.
    if (!globals) return globals;
    // A name before `::` is looked up among namespaces and types only, so the parameter `clock`
    // does not hide the namespace.
    if (Step step = clock::install(L); !step) return step;
    if (Step step = zone_text::install(L); !step) return step;
    return stdlib_run_prelude(L);
}

std::string lua_message(const LuaError& error) { return error.message; }

bool error_handler(lua_State* L) {
    lua_pushstring(L, stdlib_error_handler_key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The type is checked again on reading; any other value is popped, so the stack is level when
    // the answer is false.
    if (lua_type(L, -1) == LUA_TFUNCTION) return true;
    lua_pop(L, 1);
    return false;
}

}  // namespace quarnel_ui::script::stdlib
