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
#include "quarnel_ui/script/unit/bindings_first.hpp"
#include "quarnel_ui/script/unit/bindings_second.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"

namespace quarnel_ui::script::unit::bindings {

namespace unit_args_detail {

// A string's bytes when they are valid UTF-8, else the conversion error; a number's text form; any
// other value the conversion error for its type.
std::string checked_text(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t length = 0;
        const char* data = lua_tolstring(L, index, &length);
        const std::string_view bytes(data, length);
        if (!binding_abi::is_utf8(bytes)) object::raise(L, fmt::format("bad argument #{} (invalid UTF-8 text)", index));
        return std::string(bytes);
    }
    return object::text_argument(L, index);
}

}  // namespace unit_args_detail

std::optional<std::string> optional_unit(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return unit_args_detail::checked_text(L, index);
}

std::string required_unit(lua_State* L, int index, std::string_view usage) {
    return object::value_or_raise(L, binding_abi::string_arg(L, index, usage));
}

std::string text_arg(lua_State* L, int index) { return unit_args_detail::checked_text(L, index); }

std::optional<std::string> optional_text_arg(lua_State* L, int index) { return optional_unit(L, index); }

void check_token(lua_State* L, const std::optional<std::string>& token) {
    if (token) check_token(L, std::string_view(*token));
}

void check_token(lua_State* L, std::string_view token) { object::value_or_raise(L, check_unit_token(token)); }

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

// The first family, then the second, which begins right after UnitPlayerOrPetInRaid.
Step install(lua_State* L) {
    if (Step first = install_first(L); !first) return first;
    return install_second(L);
}

}  // namespace quarnel_ui::script::unit::bindings
