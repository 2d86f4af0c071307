// The baseline of an interface getter: a bare C function in the same interpreter that pushes what
// the getter returned for the same arguments, recorded once before the timing. It does no more than
// read its key arguments and push the recorded values, so a getter's time over the replay's is what
// its argument rules, model look-ups and copies add to the pushes every getter has to make.
#pragma once

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "quarnel_ui/script/host/budget.hpp"

namespace bench_ui_api {

struct Nil {};
using Value = std::variant<Nil, bool, lua_Number, std::string>;
using Results = std::vector<Value>;

// Which arguments pick the recorded results: the integer at `major`, or with `minor` set
// major * stride + the integer at `minor` (a bag and its slot).
struct ReplayKey {
    int major = 1;
    int minor = 0;
    lua_Integer stride = 0;
};

// The recorded results of one getter, by key; a key nothing was recorded for pushes nothing.
struct Replay {
    ReplayKey key{};
    std::vector<Results> by_key{};
};

inline void push_value(lua_State* L, const Value& value) {
    if (const auto* flag = std::get_if<bool>(&value))
        lua_pushboolean(L, *flag ? 1 : 0);
    else if (const auto* number = std::get_if<lua_Number>(&value))
        lua_pushnumber(L, *number);
    else if (const auto* text = std::get_if<std::string>(&value))
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
}

inline int replay_results(lua_State* L) {
    const auto* replay = static_cast<const Replay*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_Integer key = lua_tointeger(L, replay->key.major);
    if (replay->key.minor != 0) key = key * replay->key.stride + lua_tointeger(L, replay->key.minor);
    if (key < 0 || size_t(key) >= replay->by_key.size()) return 0;
    const Results& results = replay->by_key[size_t(key)];
    for (const Value& value : results) push_value(L, value);
    return int(results.size());
}

// Calls the global `getter` with `args` (integers, or the text when `word` is given first) and
// stores what it returned under the key those arguments make. False with the benchmark skipped
// when the call fails or returns a value the replay cannot push (a table or function).
inline bool record(benchmark::State& state, lua_State* L, Replay& replay, const char* getter, const char* word,
                   const std::vector<lua_Integer>& args) {
    quarnel_ui::script::host::LuaEntry entry(L);
    const int base = lua_gettop(L);
    lua_getglobal(L, getter);
    if (word) lua_pushstring(L, word);
    for (const lua_Integer arg : args) lua_pushinteger(L, arg);
    if (lua_pcall(L, int(args.size()) + (word ? 1 : 0), LUA_MULTRET, 0) != 0) {
        state.SkipWithError(fmt::format("{}: {}", getter, lua_tostring(L, -1)).c_str());
        lua_settop(L, base);
        return false;
    }
    Results results;
    for (int i = base + 1; i <= lua_gettop(L); ++i) {
        switch (lua_type(L, i)) {
        case LUA_TNIL:
            results.emplace_back(Nil{});
            break;
        case LUA_TBOOLEAN:
            results.emplace_back(lua_toboolean(L, i) != 0);
            break;
        case LUA_TNUMBER:
            results.emplace_back(lua_tonumber(L, i));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, i, &length);
            results.emplace_back(std::string(bytes, length));
            break;
        }
        default:
            state.SkipWithError(fmt::format("{} returned a {}", getter, luaL_typename(L, i)).c_str());
            lua_settop(L, base);
            return false;
        }
    }
    lua_settop(L, base);
    // The key is read the way the replay reads it: the word, when given, is argument 1.
    const size_t offset = word ? 2 : 1;
    lua_Integer key = args.at(size_t(replay.key.major) - offset);
    if (replay.key.minor != 0) key = key * replay.key.stride + args.at(size_t(replay.key.minor) - offset);
    if (key < 0) {
        state.SkipWithError(fmt::format("{}: negative replay key", getter).c_str());
        return false;
    }
    if (replay.by_key.size() <= size_t(key)) replay.by_key.resize(size_t(key) + 1);
    replay.by_key[size_t(key)] = std::move(results);
    return true;
}

// Sets the global `name` to the replay of `replay`, which must outlive the interpreter's use of it.
inline void install_replay(lua_State* L, const char* name, const Replay& replay) {
    quarnel_ui::script::host::LuaEntry entry(L);
    lua_pushlightuserdata(L, const_cast<Replay*>(&replay));
    lua_pushcclosure(L, &replay_results, 1);
    lua_setglobal(L, name);
}

}  // namespace bench_ui_api
