#include "quarnel_ui/loader/decorate/editbox_text.hpp"

#include <expected>

namespace quarnel_ui::loader::decor {

std::optional<LuaRef> editbox_own_text_region(lua_State* /*L*/, const LuaRef& /*editbox*/) { return std::nullopt; }

script::Step adopt_editbox_text_region(lua_State* /*L*/, const LuaRef& /*editbox*/, const LuaRef& /*region*/) {
    return std::unexpected(script::LuaError{"edit box text regions are not available"});
}

}  // namespace quarnel_ui::loader::decor
