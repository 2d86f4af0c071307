/*
 * Turns a Lua argument into an optional 32-bit filter value without raising an error. The
 * argument's Lua type picks the rule, so the number 3.9 gives 3 while the text "3.9" gives none.
 */
#include "quarnel_ui/script/auction/args.hpp"

#include <lua.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::auction {

std::optional<uint32_t> query_number_u32(double x) {
    if (std::isnan(x) || x < 0) return std::nullopt;
    if (x <= 4294967295.0) return uint32_t(x);
    constexpr double kTwo63 = 9223372036854775808.0;
    // 5000000000 gives none, while 4294967295.5 and 2^63 reach the last line and give 4294967295.
    if (x < kTwo63 && std::trunc(x) == x) return std::nullopt;
    return UINT32_MAX;
}

std::optional<uint32_t> query_text_u32(std::string_view text) {
    text = toc::trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // A second sign or an inner space is refused here, so "+ 5" gives none.
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: "4294967296" gives none.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint32_t> query_arg_u32(lua_State* L, int index) {
    if (index > lua_gettop(L)) return std::nullopt;
    switch (lua_type(L, index)) {
    case LUA_TNUMBER: return query_number_u32(lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        return query_text_u32(std::string_view(bytes, length));
    }
    default: return std::nullopt;
    }
}

}  // namespace quarnel_ui::script::auction
