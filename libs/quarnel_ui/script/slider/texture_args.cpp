/*
 * Reads setter arguments from the Lua stack and turns them into floats, a layer, an orientation or
 * a texture's content. Some readers raise on a wrong type, while others quietly fall back to 0 or
 * to no layer, so the choice of reader decides how strict a method is. The texture setter finishes
 * its reading and its UTF-8 check before it borrows the model, and it keeps colour and file
 * exclusive by resetting one whenever it sets the other.
 */
#include "quarnel_ui/script/slider/texture_args.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::widget_args {

namespace texture_args_detail {

[[noreturn]] void raise_conversion(lua_State* L, int index, const char* expected) {
    const int type = lua_type(L, index);
    lua_pushfstring(L, "bad argument #%d (%s expected, got %s)", index, expected,
                    type == LUA_TNONE ? "no value" : lua_typename(L, type));
    // Copied before the pop, because Lua may collect the string once it has left the stack.
    const std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    object::raise(L, message);
}

}  // namespace texture_args_detail

float number_argument(lua_State* L, int index) {
    const int type = lua_type(L, index);
    // The string "12.5" passes as 12.5; `true` at index 2 raises "bad argument #2 (number
    // expected, got boolean)".
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
        return static_cast<float>(lua_tonumber(L, index));
    }
    texture_args_detail::raise_conversion(L, index, "number");
}

float number_or_zero(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
}

std::optional<uint8_t> layer_argument(lua_State* L, int index) {
    // Numbers are turned away here too, so `lua_tolstring` never converts a stack slot in place.
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    const std::string_view text(bytes, length);
    if (!binding_abi::is_utf8(text)) return std::nullopt;
    return object::draw_layer_from_str(text);
}

bool orientation_argument(lua_State* L, int index) {
    // A number is read as its text, as Lua's string arguments are.
    if (!lua_isstring(L, index)) texture_args_detail::raise_conversion(L, index, "string");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    const std::string word(bytes, length);
    // Only this copy is upper-cased; the error below quotes the word as the script wrote it.
    std::string upper = word;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (upper == "VERTICAL") return true;
    if (upper == "HORIZONTAL") return false;
    object::raise(L, "SetOrientation: unknown orientation '" + word + "'");
}

void apply_texture_content(lua_State* L, ids::ScriptId region, int first) {
    // The actual type decides, not convertibility: the string "1" is a file path, the number 1 a
    // red component.
    const int type = lua_type(L, first);
    if (type == LUA_TNUMBER) {
        const float r = number_or_zero(L, first);
        const float g = number_or_zero(L, first + 1);
        const float b = number_or_zero(L, first + 2);
        const int alpha_type = lua_type(L, first + 3);
        float a = 0;
        // (1, 0, 0) gives an opaque red, while a fourth argument of another type, such as a string
        // or `false`, leaves alpha at 0.
        if (alpha_type == LUA_TNUMBER) a = static_cast<float>(lua_tonumber(L, first + 3));
        else if (alpha_type == LUA_TNIL || alpha_type == LUA_TNONE) a = 1;
        auto model = model::borrow_mut(L);
        const auto handle = model->regions_by_id.get(region);
        // An id that no longer names a region is ignored without an error.
        if (!handle) return;
        types::RegionData& data = model->region_data[*handle];
        data.solid_color = types::Color{r, g, b, a};
        data.texture.reset();
        model->touch_layout_fill(*handle);
        return;
    }
    if (type != LUA_TSTRING) return;
    // The raw bytes: a path that is not UTF-8 is refused, never repaired.
    size_t length = 0;
    const char* bytes = lua_tolstring(L, first, &length);
    std::string path(bytes, length);
    // Raised before the borrow and before any write, so a refused path leaves the old content in
    // place.
    if (!binding_abi::is_utf8(path)) object::raise(L, fmt::format("bad argument #{} (invalid UTF-8 text)", first));
    auto model = model::borrow_mut(L);
    const auto handle = model->regions_by_id.get(region);
    if (!handle) return;
    types::RegionData& data = model->region_data[*handle];
    data.texture = std::move(path);
    data.solid_color.reset();
    model->touch_layout_fill(*handle);
}

}  // namespace quarnel_ui::script::widget_args
