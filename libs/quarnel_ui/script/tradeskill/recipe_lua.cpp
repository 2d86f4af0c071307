/*
 * Reads the arguments of the trade-skill functions and pushes their longer results. The readers
 * raise a Lua error instead of returning a failure, which is why callers run them before borrowing
 * the model. The push functions return the number of values they pushed, which the caller hands
 * straight back to Lua.
 */
#include "quarnel_ui/script/tradeskill/recipe_lua.hpp"

#include <expected>
#include <string>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::tradeskill::recipe_lua {

uint64_t index_arg(lua_State* L, int index) {
    return object::value_or_raise(L, binding_abi::whole_integer_arg<uint64_t>(L, index));
}

uint32_t index_u32_arg(lua_State* L, int index) {
    return object::value_or_raise(L, binding_abi::whole_integer_arg<uint32_t>(L, index));
}

// Treats a missing argument and nil alike, which lets change_of and repeat_count tell "not given"
// from 0.
std::optional<int64_t> optional_whole_arg(lua_State* L, int index) {
    if (binding_abi::absent_or_nil(L, index)) return std::nullopt;
    return object::value_or_raise(L, binding_abi::whole_integer_arg<int64_t>(L, index));
}

int32_t link_index_arg(lua_State* L, int index, std::string_view usage) {
    const std::expected<int32_t, LuaError> number = binding_abi::number_arg(L, index, usage);
    // The raise must not return, because the next line reads the number without another check.
    if (!number) object::raise(L, number.error().message);
    return *number;
}

void reserve_results(lua_State* L, size_t count) {
    // Lua refuses more than a few thousand values at once; a list longer than that fails cleanly.
    if (count > size_t(INT32_MAX) || !lua_checkstack(L, int(count))) object::raise(L, "too many results");
}

int push_reagent_info(lua_State* L, std::span<const TradeSkillReagent> reagents, uint64_t index) {
    // Zero is refused first, since subtracting 1 from it would wrap.
    if (index == 0 || index > reagents.size()) {
        lua_pushnil(L);
        return 1;
    }
    const TradeSkillReagent& reagent = reagents[size_t(index - 1)];
    char_stats::args::push_optional_text(L, reagent.name);
    char_stats::args::push_optional_text(L, reagent.icon);
    char_stats::args::push_integer(L, reagent.count);
    char_stats::args::push_integer(L, reagent.player_count);
    return 4;
}

int push_tools(lua_State* L, std::span<const TradeSkillTool> tools) {
    // Each tool takes two slots, a name and a flag, so three tools need six.
    reserve_results(L, tools.size() * 2);
    for (const TradeSkillTool& tool : tools) {
        lua_pushlstring(L, tool.name.data(), tool.name.size());
        char_stats::args::push_flag(L, tool.present);
    }
    return int(tools.size() * 2);
}

}  // namespace quarnel_ui::script::tradeskill::recipe_lua
