// Key names, binding lists and the key-binding Lua functions of the interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/keybind/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::keybind {

// The canonical form of a key name (modifier prefixes "SHIFT-", "CTRL-", "ALT-" then one key, ASCII
// letters upper-cased), or none when the text names no key.
std::optional<std::string> normalize_binding_key(std::string_view key);

// Removes the key's pair, then appends (key, command) when a non-empty command is given.
void bind_key(PairList& list, std::string_view key, std::optional<std::string_view> command);

// The list built by binding each raw pair in order; pairs with invalid keys are dropped.
PairList key_list(const std::vector<Pair>& raw);

// The raw (key, command) pairs of a bindings file's "bind <key> <command>" lines, in file order.
std::vector<Pair> parse_bindings_wtf(std::string_view text);

// Runs a registered command's script as a key press (`down`) or release. Unknown commands, and
// releases of commands that do not run on release, do nothing and yield false.
std::expected<bool, LuaError> run_command(lua_State* L, std::string_view command, bool down);

// The key-binding globals: GetNumBindings, GetBinding, SetBinding, RunBinding, GetBindingKey,
// GetBindingAction, LoadBindings, SaveBindings, GetCurrentBindingSet.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::keybind
