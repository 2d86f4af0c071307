// The Lua 5.0 dialect of the served game's interface on top of the embedded Lua 5.1: the 5.0
// table-size rule (`getn`/`setn` with a weak size table) and the table functions that follow it,
// the `bit` library, the 5.0 `gcinfo`/`collectgarbage` pair over an emulated threshold, the 5.0
// `assert`, `__pow`, and the removal of the 5.1 additions scripts of that era never saw.
//
// Every install step runs in protected mode and returns the first Lua failure as its error. The
// size functions `get_n`/`set_n` are for host functions already running inside a Lua call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::lua50 {

// Registry keys of the dialect's state.
inline constexpr const char* kSizesRegistryKey = "quarnel.lua50.sizes";
inline constexpr const char* kGcThresholdRegistryKey = "__quarnel_gc_threshold";

// The whole dialect, in its fixed order: the size table and the table functions, the removal of
// the 5.1 additions and of the string metatable, the bare 5.0 globals, `__pow`, `bit`, the
// collection pair, `assert` and the loop helper.
Step install(lua_State* L);

// The 5.0 forms of source text that 5.1 compiles differently or refuses, restored by rewriting the
// text before it is compiled: a generic `for` over a plain table, and long strings and long comments
// with a nested "[[" (5.0 ends them at the matching "]]"). No line break is added or removed.
namespace source {

// The global that rewritten loops call with their expression list. It has to be a global: a main
// chunk has no upvalues and no way to the registry, so reaching it otherwise would mean wrapping
// every chunk in a function (its tracebacks and profiler labels would no longer be a main chunk's)
// or giving a basic type a metatable (indexing that type would stop raising).
inline constexpr const char* kIterateHelper = "__quarnel_forin";

// How generic `for` loops are rewritten: not at all; each expression list handed to the helper,
// read once at the chunk's start into a local of the same name; or the same reading the global at
// each loop (for a chunk that has no room left for one more local or upvalue).
enum class Loops { Keep, LocalHelper, GlobalHelper };

struct Rewritten {
    std::string text;
    bool loops = false;  // a loop was rewritten
};

// The rewritten text, or none when the text has nothing to rewrite.
std::optional<Rewritten> rewrite(std::string_view text, Loops loops);

}  // namespace source

// Sets the global `source::kIterateHelper`: given a loop's values, a table without a __call
// metamethod gives `next`, the table and the third value (the 5.0 loop over a table); any other
// values come back unchanged. Marks the registry so that the chunk loader rewrites loops.
Step install_iteration(lua_State* L);
// Pushes the registry key (a light userdata) of that mark; the value there is true once installed.
void push_iteration_mark(lua_State* L);

namespace table_size {

// Creates the weak-keyed size table, stores it in the registry under kSizesRegistryKey and sets
// `table.getn`, `setn`, `insert`, `remove`, `foreachi`, `concat`, `sort` and the global `unpack`.
Step install(lua_State* L);

// The 5.0 size of the table at `table_index`, with the size table at `sizes_index`: a raw numeric
// field `n` that is not negative after truncation, else the size table's entry by the same rule,
// else the count of raw entries 1, 2, ... up to the first nil. Raw reads only; it raises only when
// memory runs out, like any Lua call, so call it inside a Lua call.
uint64_t get_n(lua_State* L, int sizes_index, int table_index);

// Stores `size` into the raw field `n` when that holds a number that is not negative after
// truncation, otherwise as the size table's entry for the table. Raw writes; like any Lua write it
// raises a Lua error when memory runs out, so call it inside a Lua call.
void set_n(lua_State* L, int sizes_index, int table_index, int64_t size);

}  // namespace table_size

// Creates the `bit` table with bnot, band, bor, bxor, lshift, rshift, arshift and mod.
Step install_bit(lua_State* L);

namespace install_gc {

// Sets the emulated threshold to twice the bytes in use, then the globals `gcinfo` and
// `collectgarbage`.
Step install(lua_State* L);

// The bytes the Lua state has allocated.
uint64_t live_bytes(lua_State* L);

// Sets the emulated threshold to twice `live_bytes` (saturating), stored as a number.
Step settle(lua_State* L);

}  // namespace install_gc

// Sets the global `assert` to the 5.0 assertion (returns its first argument only; the message is
// raised without a position).
Step install_assert(lua_State* L);

// A double truncated toward zero to a signed 64-bit integer (the bindings' one rule: at or above
// 2^63 gives 2^63 - 1, at or below -2^63 gives -2^63, NaN gives 0).
using binding_abi::saturating_i64;

}  // namespace quarnel_ui::script::lua50
