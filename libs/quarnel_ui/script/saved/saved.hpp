// The saved-variables writer: a list of global names turned into Lua source that, run at the next
// interface load, recreates those globals; and the RegisterForSave global through which the
// interface's own scripts name the variables of its own saved file. The names registered and the
// saved files held (never overwritten) live in the script model (`saved_globals`,
// `held_saved_files`); reading the files back, choosing their paths and writing them are the game
// side's work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::saved {

// Tables nested deeper than this are dropped (the top-level table of a variable is depth 1).
inline constexpr uint32_t MAX_DEPTH = 32;

// The start of the one warning that names the globals the writer skipped.
inline constexpr std::string_view SKIPPED_WARNING = "saved variables: not serializable, skipped: ";

// The tables being written right now: the chain of ancestors of the value being written, by the
// identity Lua gives each table (lua_topointer).
using OpenTables = std::unordered_set<const void*>;

// The most text one file may take (128 MiB). Tables are written once per path that reaches them, so
// a few kilobytes of tables that share their children can stand for more text than any memory
// holds; past this bound the value being written is skipped as too large.
inline constexpr size_t MAX_TEXT_BYTES = size_t(128) << 20;

// One file's writing: the open tables and the size the text may reach, exhausted once passed.
struct Walk {
    OpenTables open;
    size_t limit = MAX_TEXT_BYTES;
    bool exhausted = false;
};

// Sets the global RegisterForSave.
Step install(lua_State* L);

// The quoted Lua string literal of the bytes: NUL, line feed, carriage return, the double quote and
// the backslash escaped; every other byte copied unchanged.
std::string quote(std::string_view bytes);

// The text of a number as a value: integral numbers in the signed 64-bit range as their digits (a
// negative zero as 0), any other finite number as its shortest round-trip digits in positional
// notation; none for NaN and the infinities.
std::optional<std::string> number_text(double value);

// Whether the name can stand on the left of an assignment as written: an ASCII Lua identifier that
// is not a reserved word.
bool is_lua_name(std::string_view name);

// Adds the file to the files the writer leaves untouched, unless an equal path is held already.
void hold_saved_file(lua_State* L, const std::filesystem::path& path);

// The value at `index` as Lua source, or none when it cannot be written (NaN, infinities,
// functions, threads, userdata; a table too deep or already open; the text past the walk's
// budget). Raises only on exhausted memory.
std::optional<std::string> serialize(lua_State* L, int index, uint32_t depth, Walk& walk);

// One table block at `depth` (inside serialize): integer keys (integral numbers in the signed
// 64-bit range) first in numeric order, then string keys in byte order; a pair whose value cannot
// be written, or whose key is of any other kind, is left out without a word. None when the table
// is too deep or already open.
std::optional<std::string> table(lua_State* L, int index, uint32_t depth, Walk& walk);

// The file text of the globals and the warning naming what was skipped (empty when nothing was):
// the names whose global could not be written (a name that is no Lua name, a lookup that raised, a
// value that cannot be written); what is left out inside tables is not named.
struct FileText {
    std::string text;
    std::string warning;
};
FileText file_text(lua_State* L, std::span<const std::string> names, size_t max_bytes = MAX_TEXT_BYTES);

}  // namespace quarnel_ui::script::saved
