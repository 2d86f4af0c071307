// The reader of an item argument: a number, a numeric text or an "item:" text, as GetItemInfo and the
// item functions of the other modules take it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::item_stats {

namespace item_arg_detail {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equals_folded(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (ascii_lower(text[i]) != lower[i]) return false;
    return true;
}

size_t digit_run(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - at;
}

// A decimal floating-point number and nothing else: sign, digits with an optional fraction and
// exponent, or inf, infinity and nan in any case. Hexadecimal forms are not numbers here.
std::optional<double> decimal_number(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (equals_folded(body, "inf") || equals_folded(body, "infinity"))
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (equals_folded(body, "nan")) return 0.0;  // a NaN id reads as 0 anyway
    size_t at = 0;
    const size_t whole = digit_run(body, at);
    at += whole;
    size_t fraction = 0;
    if (at < body.size() && body[at] == '.') {
        fraction = digit_run(body, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) return std::nullopt;
    if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
        size_t exp = at + 1;
        if (exp < body.size() && (body[exp] == '+' || body[exp] == '-')) ++exp;
        const size_t digits = digit_run(body, exp);
        if (digits == 0) return std::nullopt;
        at = exp + digits;
    }
    if (at != body.size()) return std::nullopt;
    // The syntax is checked above, so strtod reads the whole text; out-of-range values come back as
    // HUGE_VAL or a value near 0, which is what the id conversion wants.
    const std::string copy(body);
    const double value = std::strtod(copy.c_str(), nullptr);
    return negative ? -value : value;
}

// An optional '-' and a digit run up to the first other character, saturating at 4294967295.
std::pair<bool, uint32_t> link_field(std::string_view field) {
    const bool negative = !field.empty() && field.front() == '-';
    if (negative) field.remove_prefix(1);
    uint64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') break;
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), UINT32_MAX);
    }
    return {negative, uint32_t(value)};
}

ItemArg item_string_arg(std::string_view rest) {
    std::array<std::string_view, 4> fields{};
    size_t count = 0;
    while (count < 4) {
        const size_t colon = count == 3 ? std::string_view::npos : rest.find(':');
        fields[count++] = rest.substr(0, colon);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    ItemArg arg;
    const auto [id_negative, id] = link_field(fields[0]);
    arg.id = id_negative ? -int64_t(id) : int64_t(id);
    uint32_t* const numbers[3] = {&arg.enchant, &arg.suffix, &arg.unique};
    for (size_t i = 1; i < count; ++i) {
        const auto [negative, value] = link_field(fields[i]);
        *numbers[i - 1] = negative ? 0 : value;
    }
    return arg;
}

}  // namespace item_arg_detail

std::expected<ItemArg, LuaError> parse_item_arg(lua_State* L, int index) {
    const auto usage = [] { return std::unexpected(LuaError{std::string(kItemInfoUsage)}); };
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER) return ItemArg{binding_abi::saturating_i64(double(lua_tonumber(L, index)))};
    if (type != LUA_TSTRING) return usage();
    size_t size = 0;
    const char* data = lua_tolstring(L, index, &size);
    const std::string_view text(data, size);
    if (!binding_abi::is_utf8(text)) return usage();
    if (const std::optional<double> number = item_arg_detail::decimal_number(toc::trim(text)))
        return ItemArg{binding_abi::saturating_i64(*number)};
    if (text.size() >= 5 && item_arg_detail::equals_folded(text.substr(0, 5), "item:"))
        return item_arg_detail::item_string_arg(text.substr(5));
    return ItemArg{};
}

}  // namespace quarnel_ui::script::item_stats
