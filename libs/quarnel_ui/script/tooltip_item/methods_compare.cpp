// The two compare methods: the worn item a vendor or auction item would replace, shown on the
// tooltip they are called on. Their arguments are read loosely (any value; a number, or a string
// whose whole text is a decimal number) and a slot, type or index they cannot read is a usage error.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

namespace {

constexpr std::string_view kMerchantCompareUsage = "Usage: SetMerchantCompareItem(\"slot\" [, offset])";
constexpr std::string_view kAuctionCompareUsage = "Usage: SetAuctionCompareItem(\"type\", index [, offset])";

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Whether the whole text is a decimal floating-point number: an optional sign, then "inf",
// "infinity" or "nan" in any case, or digits with an optional fraction (at least one digit in
// all) and an optional exponent. No white space anywhere.
bool is_decimal_number(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::string_view rest = text.substr(i);
    if (ascii_iequals(rest, "inf") || ascii_iequals(rest, "infinity") || ascii_iequals(rest, "nan")) return true;
    const auto digits = [&] {
        size_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++n;
        return n;
    };
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// The number of a compare argument: a Lua number unchanged, a string whose whole text is a
// decimal number, else none (an absent argument included).
std::optional<double> compare_number(lua_State* L, int index) {
    if (index > lua_gettop(L)) return std::nullopt;
    if (lua_type(L, index) == LUA_TNUMBER) return double(lua_tonumber(L, index));
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    const std::string text(bytes, length);
    if (!is_decimal_number(text)) return std::nullopt;
    // strtod reads the same grammar (and more); overflow gives an infinity, as it should here.
    return std::strtod(text.c_str(), nullptr);
}

// A 1-based position as a 0-based index: the whole part of (value - 1), none below 0, above
// 4294967295 or for NaN.
std::optional<uint32_t> compare_index(double value) {
    const double index = std::trunc(value - 1);
    if (!(index >= 0 && index <= 4294967295.0)) return std::nullopt;
    return uint32_t(index);
}

// The number of matching worn items to pass over: 0 without a readable offset; none (no result)
// for NaN or an offset below 1.
std::optional<double> compare_skip(lua_State* L, int index) {
    const std::optional<double> offset = compare_number(L, index);
    if (!offset) return 0.0;
    if (std::isnan(*offset)) return std::nullopt;
    const double skip = std::trunc(*offset) - 1;
    if (skip < 0) return std::nullopt;
    return skip;
}

int push_compare_result(lua_State* L, widget::FrameHandle tip, uint32_t item_id, double skip) {
    const std::optional<ItemTemplateView> view = view_of(L, item_id);
    if (!view) {
        lua_pushnil(L);
        return 1;
    }
    const bool shown = object::value_or_raise(L, compare_against_worn(L, 1, tip, *view, skip));
    if (shown)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace

int lua_set_merchant_compare_item(lua_State* L) {
    check_self_table(L);
    const widget::FrameHandle tip = resolve_tooltip(L);
    const std::optional<double> slot = compare_number(L, 2);
    if (!slot) object::raise(L, kMerchantCompareUsage);
    const std::optional<uint32_t> index = compare_index(*slot);
    const std::optional<double> skip = index ? compare_skip(L, 3) : std::nullopt;
    std::optional<uint32_t> item_id;
    if (index && skip) {
        const model::ModelRef model = model::borrow(L);
        const auto& vendor = model->cursor_world->merchant;
        if (vendor && *index < vendor->items.size()) item_id = vendor->items[*index].item_id;
    }
    if (!item_id) {
        lua_pushnil(L);
        return 1;
    }
    return push_compare_result(L, tip, *item_id, *skip);
}

int lua_set_auction_compare_item(lua_State* L) {
    check_self_table(L);
    const widget::FrameHandle tip = resolve_tooltip(L);
    std::string type;
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        type.assign(bytes, length);
    } else if (lua_type(L, 2) == LUA_TNUMBER) {
        type = binding_abi::lua_number_text(lua_tonumber(L, 2));  // a number's text names no list
    } else {
        object::raise(L, kAuctionCompareUsage);
    }
    const std::optional<double> position = compare_number(L, 3);
    if (!position) object::raise(L, kAuctionCompareUsage);
    const std::optional<uint32_t> index = compare_index(*position);
    const std::optional<double> skip = index ? compare_skip(L, 4) : std::nullopt;
    std::optional<uint32_t> item_id;
    if (index && skip) {
        const model::ModelRef model = model::borrow(L);
        const std::optional<size_t> list = auction::list_index_of(type);
        if (model->auction && list) {
            const auto& rows = model->auction->lists[*list].rows;
            if (*index < rows.size()) item_id = rows[*index].item_id;
        }
    }
    if (!item_id) {
        lua_pushnil(L);
        return 1;
    }
    return push_compare_result(L, tip, *item_id, *skip);
}

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
