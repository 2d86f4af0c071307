// The frame every unit function shares: argument kinds, the token check, the answers, and the
// installer of the family's 64 names.
#include "quarnel_ui/script/unit/bindings.hpp"

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::unit::bindings {

std::optional<std::string> optional_unit(lua_State* L, int index) {
    if (index > lua_gettop(L) || lua_isnil(L, index)) return std::nullopt;
    return object::text_argument(L, index);
}

std::string required_unit(lua_State* L, int index, std::string_view usage) {
    return object::value_or_raise(L, binding_abi::string_arg(L, index, usage));
}

std::string text_arg(lua_State* L, int index) { return object::text_argument(L, index); }

std::optional<std::string> optional_text_arg(lua_State* L, int index) { return optional_unit(L, index); }

bool is_player_token(std::string_view token) { return quarnel_bytes::ascii_iequals(token, "player"); }

int push_flag(lua_State* L, bool yes) {
    if (yes)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

int push_number(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

int push_optional_text(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
    return 1;
}

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::unit::bindings
