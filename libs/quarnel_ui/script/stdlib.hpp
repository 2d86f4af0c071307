// The script host's replacements for the Lua libraries it removes, and the text services behind
// them: the sandbox (no files, processes, modules or debug library), the clock and error-handler
// globals, the prelude chunk of the served game's bare global aliases, the strftime-style date
// formatter, the 5.0-style stack traceback and the source-only chunk loader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::stdlib {

// Reads the wall clock as whole Unix seconds; `date` and `time` ask it for "now".
using WallClock = std::uint64_t (*)();

// Removes io, os, package, require, dofile, loadfile, load, module, newproxy and debug (in that
// order), then installs the host functions `debugstack` and `loadstring`.
Step sandbox(lua_State* L);

// Installs seterrorhandler, geterrorhandler, time and date, the clock and zone-text functions, and
// then runs the prelude chunk "=[quarnel stdlib]". Needs the 5.0 dialect already in place.
Step install(lua_State* L);
// The same with another wall clock for `time` and `date` (a fixed one in tests).
Step install(lua_State* L, WallClock clock);

// The text of `date` for a Unix time and a strftime-style format, in UTC. Never fails.
std::string format_epoch(std::int64_t seconds, std::string_view format);

// What the interpreter tells of one stack level, as the traceback line needs it.
struct StackLevel {
    std::optional<std::string> source;        // the chunk's source or name; none when unknown
    std::optional<std::string> short_source;  // the interpreter's own short form
    std::optional<std::int64_t> current_line;
    std::optional<std::int64_t> line_defined;
    std::string name;  // the function's name, empty when unknown
    std::string kind;  // "Lua", "C", "main" or "tail"
};

// The debug information of one level of the running stack; none when the stack has no such level
// (level 0 is the running function).
std::optional<StackLevel> stack_level(lua_State* L, std::uint64_t level);
// Whether the running stack has the level.
bool has_stack_level(lua_State* L, std::uint64_t level);

// A level's short source as a traceback line gives it.
std::string short_source(const StackLevel& level);
// One 5.0-style traceback line, without a line end.
std::string traceback_frame(const StackLevel& level);
// The traceback of the running stack: the first `top` levels from `start`, then either the rest
// or a "..." line and the last `bottom` levels. Every line ends with "\n".
std::string traceback_frames(lua_State* L, std::uint64_t start, std::uint64_t top, std::uint64_t bottom);

// The message text of a script error: a syntax or run-time error's message exactly as raised.
std::string lua_message(const LuaError& error);

// Pushes the function installed by `seterrorhandler` and answers true; pushes nothing and answers
// false when the registry holds no function under the handler's key.
bool error_handler(lua_State* L);

// Drops a leading UTF-8 byte-order mark, then a first line beginning with "#" (its line feed stays,
// so line numbers keep counting from the file's first line).
std::string_view strip_source_preamble(std::string_view source);

// Precompiled chunks are refused everywhere: the interpreter does not verify bytecode, so a crafted
// chunk from an addon or a saved-variables file could corrupt memory.
bool is_binary_chunk(std::string_view bytes);
// The refusal's message.
inline constexpr std::string_view binary_chunk_message = "attempt to load a binary chunk (mode is 't')";

// Compiles `bytes` (no preamble handling) as Lua source under `chunk_name` and pushes the function.
// A binary chunk is refused with `binary_chunk_message`; a syntax or memory error comes back as its
// message. Nothing is pushed on failure.
Step load_source(lua_State* L, std::string_view bytes, std::string_view chunk_name);

}  // namespace quarnel_ui::script::stdlib
