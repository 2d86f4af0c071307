// What the trade-skill and craft functions share in Lua: their argument readers (rows and reagent
// indices, the optional whole numbers of the verbs, the loosely read link indices) and the answers
// both windows give the same way (a reagent's four values, the list of required tools).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quarnel_ui/script/tradeskill/state.hpp"

struct lua_State;

namespace quarnel_ui::script::tradeskill::recipe_lua {

// A non-negative whole number (a row or an index); anything else raises the binding's argument
// error naming the position.
uint64_t index_arg(lua_State* L, int index);
// The same within the unsigned 32-bit range.
uint32_t index_u32_arg(lua_State* L, int index);
// None for an absent argument or nil; otherwise a whole number in the signed 64-bit range, or the
// argument error.
std::optional<int64_t> optional_whole_arg(lua_State* L, int index);
// A link function's index: Lua's number coercion (numeric strings too), truncated toward zero and
// read as its low 32 bits, signed; a missing or non-numeric argument raises `usage` as it stands.
int32_t link_index_arg(lua_State* L, int index, std::string_view usage);

// Makes room for `count` more values on the stack, or raises a Lua error.
void reserve_results(lua_State* L, size_t count);

// The reagent at a 1-based index: its name (or nil), icon (or nil), count and the player's count;
// one nil without such a reagent. Returns the number of values pushed.
int push_reagent_info(lua_State* L, std::span<const TradeSkillReagent> reagents, uint64_t index);
// Each tool's name, then 1 when present or nil when not. Returns the number of values pushed.
int push_tools(lua_State* L, std::span<const TradeSkillTool> tools);

}  // namespace quarnel_ui::script::tradeskill::recipe_lua
