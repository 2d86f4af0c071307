// The frame objects that the interface's Lua scripts see. Every frame of the frame tree stands in
// Lua as one plain table, its wrapper: raw index 0 holds a light userdata whose pointer value is the
// frame's script id, the metatable is its kind's, and every other key belongs to the scripts.
// Wrappers are made once and cached for the life of the state, so the same table always comes
// back for the same frame. Region wrappers use the same identity and the same cache.
//
// Host functions resolve their frame argument through `frame_handle_of` (or `check_frame`) and
// hand frames to Lua only through `frame_wrapper`. Errors raised by host functions are Lua strings
// "runtime error: " followed by the message, without a position (`raise`).
//
// Everything here runs on the script host's thread. The model is borrowed only around the steps
// that need it and is never held while Lua code can run (global reads and writes, SetScale).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"

struct lua_State;

namespace quarnel_ui::script::object {

using ids::ScriptId;
using widget::FrameHandle;
using widget::FrameKind;

// A C function as Lua calls it (the same type as lua_CFunction).
using HostFunction = int (*)(lua_State*);

// ---- registry names ------------------------------------------------------------------------------
inline constexpr const char* wrappers_key = "__quarnel_wrappers";          // id -> wrapper
inline constexpr const char* scripts_key = "__quarnel_scripts";            // handlers per frame
inline constexpr const char* frame_methods_key = "__quarnel_frame_methods";  // name -> function
inline constexpr const char* frame_meta_by_kind_key = "__quarnel_frame_meta_by_kind";
inline constexpr const char* frame_meta_key = "__quarnel_frame_meta";      // the plain metatable
inline constexpr const char* frame_meta_global = "__framescript_meta";

// ---- errors --------------------------------------------------------------------------------------
inline constexpr std::string_view missing_identity_message =
    "not a quarnel frame/region object (missing T[0] identity)";
inline constexpr std::string_view stale_frame_message = "stale or invalid frame handle";

// The prefix every caught host error carries in Lua.
inline constexpr std::string_view runtime_error_prefix = "runtime error: ";

// Raises `message` as the running host function's error: the Lua string "runtime error: " and the
// message, without a position. A message that already carries the prefix (an error passed on from
// a nested host call) is raised as it stands.
[[noreturn]] void raise(lua_State* L, std::string_view message);
[[noreturn]] inline void raise(lua_State* L, const LuaError& error) { raise(L, error.message); }

// Raises the binding layer's argument error, "bad argument #<index> (<what>)" (see `raise`).
[[noreturn]] inline void raise_bad_argument(lua_State* L, int index, std::string_view what) {
    raise(L, "bad argument #" + std::to_string(index) + " (" + std::string(what) + ")");
}

// The value of a fallible step, or its error raised (see `raise`).
template <class T>
T value_or_raise(lua_State* L, std::expected<T, LuaError> result) {
    if (!result) raise(L, result.error());
    return std::move(*result);
}
inline void value_or_raise(lua_State* L, Step result) {
    if (!result) raise(L, result.error());
}

// The binding's conversion error for an argument that is not a table: "bad argument #<index>
// (table expected, got <type>)".
LuaError table_expected(lua_State* L, int index);

// A required text argument: a string, or a number in its text form, that is valid UTF-8; otherwise
// "bad argument #<index> (string expected, got <type>)" or "(invalid UTF-8 text)" is raised.
std::string text_argument(lua_State* L, int index);

// ---- identity ------------------------------------------------------------------------------------
// Pushes the light userdata that stands for the id at a wrapper's index 0.
void push_identity(lua_State* L, ScriptId id);

// The script id at raw index 0 of the table at `index`; a value there that is not a light
// userdata (or a missing one, or a non-table argument) is the missing-identity error. Consults no
// model: region ids and ids of dead objects decode too.
std::expected<ScriptId, LuaError> decode_id(lua_State* L, int index);

// The frame handle recorded for the wrapper at `index`: decode_id's error unchanged, then
// "stale or invalid frame handle" when the frame id table has no entry for the id. The handle is
// returned as recorded; whether it still lives is the caller's question. Creates nothing.
// Borrows the model for reading: call it while not holding the model.
std::expected<FrameHandle, LuaError> frame_handle_of(lua_State* L, int index);

// A frame method's receiver or frame argument: a non-table raises the conversion error, then
// frame_handle_of's error is raised.
FrameHandle check_frame(lua_State* L, int index);

// Pushes the frame's wrapper: the cached one, or a new table with the identity, the metatable of
// the frame's kind (none for an id that names no live frame) and, for a named frame, its name
// published as a global. On failure nothing is pushed; a wrapper already cached or a metatable
// already set stays. Borrows the model: call it while not holding the model.
Step frame_wrapper(lua_State* L, ScriptId id);

// Pushes the metatable of frames of the kind (none: the plain frame metatable), building and
// caching it on first use. A method table of the kind's chain that is not registered is an error.
Step frame_meta_for(lua_State* L, std::optional<FrameKind> kind);

// Sets the global `name` to the value at `value_index` when the global is nil (ordinary read and
// write, metamethods apply); any other value stays. Errors of the metamethods come back.
Step publish_global(lua_State* L, std::string_view name, int value_index);

// Pushes the registry table stored under `key`; nothing is pushed and an error returned when the
// value there is not a table.
Step push_registry_table(lua_State* L, const char* key);

// ---- method tables -------------------------------------------------------------------------------
struct Method {
    const char* name;
    HostFunction function;
};

// Stores each function raw in the table at `table_index` under its name.
void set_methods(lua_State* L, int table_index, std::span<const Method> methods);

// The registry names of the kind's chain of method tables, most specific first; empty for Frame,
// WorldFrame, MovieFrame and no kind.
std::span<const char* const> method_chain(std::optional<FrameKind> kind);

// Builds `__quarnel_frame_methods`: a new table filled by the method installers of
// object/modules.hpp in their order; the first failure stops and is returned.
Step install_frame_methods(lua_State* L);

// Installs the object system into a new state (the host's install step): the registry tables, the
// frame method table, the region and widget method tables, the plain frame metatable (also the
// global `__framescript_meta`) and the globals CreateFrame, GetScreenWidth, GetScreenHeight,
// SetupFullscreenScale, GetCursorPosition, IsShiftKeyDown, IsControlKeyDown and IsAltKeyDown.
Step install(lua_State* L);

// ---- named targets -------------------------------------------------------------------------------
// A frame or region named by a string, looked up before the model is borrowed.
struct NamedTarget {
    // What the global of that name was when it was a table: its identity when it had one.
    struct Table {
        std::optional<ScriptId> identity;
        bool operator==(const Table&) const = default;
    };

    std::string name;  // after "$parent" resolution
    std::optional<Table> table;

    // The target of a name that is not valid UTF-8.
    static NamedTarget unreadable();
    bool operator==(const NamedTarget&) const = default;
};

// With a base, "$parent" at the start of the name becomes the base; then the global of that name
// is read (an ordinary read). Only a table is kept. Never fails. Call it while not holding the model.
NamedTarget prefetch_named_target(lua_State* L, std::string_view name, std::optional<std::string_view> base);

// The id of the object the target's table stands for, when the frame or region id table has an
// entry for it; none otherwise.
std::optional<ScriptId> resolve_named_target(const model::Model& model, const NamedTarget& target);

// ---- CreateFrame and the kind vocabulary ---------------------------------------------------------
// The kind a text names (trimmed of white space, ASCII letters upper-cased): "FRAME" and
// "TAXIROUTEFRAME" a Frame, "WORLDFRAME", "BUTTON", ... "MINIMAP"; none otherwise.
std::optional<FrameKind> frame_kind_from_str(std::string_view text);
// The same parse, for element tags of layout files.
std::optional<FrameKind> frame_kind_from_tag(std::string_view tag);
// frame_kind_from_str, except that WorldFrame is none once a world frame was created.
std::optional<FrameKind> registered_frame_kind(lua_State* L, std::string_view text);
// Whether CreateFrame made the world frame in this state.
bool world_frame_created(lua_State* L);

// The name that "$parent" stands for under `parent`: the nearest non-empty name from the parent
// up, "Top" without a parent, without a named frame on the way or at a stale handle.
std::string parent_token_base(const model::Model& model, std::optional<FrameHandle> parent);
// parent_token_base of the frame's own parent ("Top" for a stale handle or a parentless frame).
std::string frame_parent_token_base(const model::Model& model, FrameHandle frame);
// A name beginning with "$parent" (ASCII letters in any case) with those seven characters
// replaced by the base; any other name unchanged.
std::string resolve_parent_token(std::string_view name, std::string_view base);

// The body of CreateFrame: the kind text as passed and the stack indexes of the name, parent and
// inherits arguments (absent indexes read as none). Pushes the new frame's wrapper.
Step create_frame(lua_State* L, std::string_view kind_text, int name_index, int parent_index, int inherits_index);

// The registered name of the template CreateFrame would use for `name` (the model's templates,
// which the layout-file loader fills): the exact name, else one equal with ASCII case folded.
std::optional<std::string> find_template(lua_State* L, std::string_view name);

}  // namespace quarnel_ui::script::object
