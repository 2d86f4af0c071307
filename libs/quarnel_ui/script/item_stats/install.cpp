// The item functions of the interface: GetItemQualityColor and GetItemInfo over the stored item
// templates, the reader of their item argument, the item link builder and the test of whether the
// player may use an item.
#include "quarnel_ui/script/item_stats/item_stats.hpp"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::item_stats {

namespace item_stats_detail {

constexpr std::array<QualityColor, 7> kQualityColors{{
    {157, 157, 157, "|cff9d9d9d"},
    {255, 255, 255, "|cffffffff"},
    {30, 255, 0, "|cff1eff00"},
    {0, 112, 221, "|cff0070dd"},
    {163, 53, 238, "|cffa335ee"},
    {255, 128, 0, "|cffff8000"},
    {230, 204, 128, "|cffe6cc80"},
}};

// GetItemInfo's equip location, by inventory type.
constexpr std::array<std::string_view, 29> kEquipLocations{
    "",
    "INVTYPE_HEAD",
    "INVTYPE_NECK",
    "INVTYPE_SHOULDER",
    "INVTYPE_BODY",
    "INVTYPE_CHEST",
    "INVTYPE_WAIST",
    "INVTYPE_LEGS",
    "INVTYPE_FEET",
    "INVTYPE_WRIST",
    "INVTYPE_HAND",
    "INVTYPE_FINGER",
    "INVTYPE_TRINKET",
    "INVTYPE_WEAPON",
    "INVTYPE_SHIELD",
    "INVTYPE_RANGED",
    "INVTYPE_CLOAK",
    "INVTYPE_2HWEAPON",
    "INVTYPE_BAG",
    "INVTYPE_TABARD",
    "INVTYPE_ROBE",
    "INVTYPE_WEAPONMAINHAND",
    "INVTYPE_WEAPONOFFHAND",
    "INVTYPE_HOLDABLE",
    "INVTYPE_AMMO",
    "INVTYPE_THROWN",
    "INVTYPE_RANGEDRIGHT",
    "INVTYPE_QUIVER",
    "INVTYPE_RELIC",
};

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

// Whether a slot of the player's spellbook holds the spell.
bool player_knows_spell(const model::Model& model, uint32_t spell_id) {
    return std::any_of(model.spellbook.slots.begin(), model.spellbook.slots.end(),
                       [spell_id](const spellbook::SpellSlotView& slot) { return slot.spell_id == spell_id; });
}

bool has_bit(uint32_t mask, uint32_t id) { return (mask >> ((uint32_t(uint8_t(id - 1))) % 32)) & 1; }

[[noreturn]] void raise_text(lua_State* L, std::string_view text) {
    lua_pushlstring(L, text.data(), text.size());
    lua_error(L);
    std::abort();  // lua_error does not return
}

int get_item_quality_color(lua_State* L) {
    const lua_Number number = luaL_checknumber(L, 1);
    const uint32_t quality = uint32_t(uint64_t(binding_abi::saturating_i64(number)));
    const QualityColor& row = quality_color(quality);
    lua_pushnumber(L, lua_Number(double(row.red) / 255.0));
    lua_pushnumber(L, lua_Number(double(row.green) / 255.0));
    lua_pushnumber(L, lua_Number(double(row.blue) / 255.0));
    lua_pushlstring(L, row.code.data(), row.code.size());
    return 4;
}

// What GetItemInfo answers, copied out so that nothing is borrowed while the values are pushed.
struct ItemInfoRow {
    std::string name;
    uint32_t quality = 0;
    uint32_t required_level = 0;
    std::string class_name;
    std::string subclass_name;
    uint32_t stackable = 0;
    std::string_view equip_location;
    std::optional<std::string> icon;
};

std::optional<ItemInfoRow> item_info_row(lua_State* L, uint32_t id) {
    model::ModelMut model = model::borrow_mut(L);
    ItemStatsState& state = model->item_stats;
    const auto found = state.templates.find(id);
    if (found == state.templates.end()) {
        ask_template(state, id);
        return std::nullopt;
    }
    const ItemTemplateView& view = found->second;
    return ItemInfoRow{view.name,
                       view.quality,
                       view.required_level,
                       view.class_name.value_or(std::string{}),
                       view.subclass_name.value_or(std::string{}),
                       view.stackable,
                       equip_location(view.inventory_type),
                       view.icon};
}

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

int get_item_info(lua_State* L) {
    const std::expected<ItemArg, LuaError> arg = parse_item_arg(L, 1);
    if (!arg) raise_text(L, arg.error().message);
    if (arg->id < 0 || arg->id > int64_t(UINT32_MAX)) return 0;
    const std::optional<ItemInfoRow> row = item_info_row(L, uint32_t(arg->id));
    if (!row) return 0;
    push_text(L, row->name);
    push_text(L, fmt::format("item:{}:{}:{}:{}", arg->id, arg->enchant, arg->suffix, arg->unique));
    lua_pushnumber(L, lua_Number(row->quality));
    lua_pushnumber(L, lua_Number(row->required_level));
    push_text(L, row->class_name);
    push_text(L, row->subclass_name);
    lua_pushnumber(L, lua_Number(row->stackable));
    push_text(L, row->equip_location);
    if (row->icon)
        push_text(L, *row->icon);
    else
        lua_pushnil(L);
    return 9;
}

}  // namespace item_stats_detail

const QualityColor& quality_color(uint32_t quality) {
    return item_stats_detail::kQualityColors[quality < item_stats_detail::kQualityColors.size() ? quality : 1];
}

std::string_view equip_location(uint32_t inventory_type) {
    return inventory_type < item_stats_detail::kEquipLocations.size()
               ? item_stats_detail::kEquipLocations[inventory_type]
               : std::string_view{};
}

std::expected<ItemArg, LuaError> parse_item_arg(lua_State* L, int index) {
    const auto usage = [] { return std::unexpected(LuaError{std::string(kItemInfoUsage)}); };
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER) return ItemArg{binding_abi::saturating_i64(double(lua_tonumber(L, index)))};
    if (type != LUA_TSTRING) return usage();
    size_t size = 0;
    const char* data = lua_tolstring(L, index, &size);
    const std::string_view text(data, size);
    if (!binding_abi::is_utf8(text)) return usage();
    if (const std::optional<double> number = item_stats_detail::decimal_number(toc::trim(text)))
        return ItemArg{binding_abi::saturating_i64(*number)};
    if (text.size() >= 5 && item_stats_detail::equals_folded(text.substr(0, 5), "item:"))
        return item_stats_detail::item_string_arg(text.substr(5));
    return ItemArg{};
}

std::string item_link(uint32_t quality, uint32_t item_id, std::string_view name) {
    return fmt::format("{}|Hitem:{}:0:0:0|h[{}]|h|r", quality_color(quality).code, item_id, name);
}

bool item_usable_by_id(const model::Model& model, uint32_t item_id) {
    if (item_id == 0) return true;
    const ItemStatsState& state = model.item_stats;
    const auto found = state.templates.find(item_id);
    if (found == state.templates.end()) return true;
    const ItemTemplateView& item = found->second;
    const PlayerReqState& player = state.player_req;
    if (player.level == 0) return true;
    if (item.required_level > player.level) return false;
    if (player.klass == 0 || !item_stats_detail::has_bit(item.allowable_class, player.klass)) return false;
    if (player.race == 0 || !item_stats_detail::has_bit(item.allowable_race, player.race)) return false;
    if (const auto mask = player.proficiencies.find(item.klass); mask != player.proficiencies.end())
        if (((mask->second >> (item.subclass % 32)) & 1) == 0) return false;
    if (item.required_skill != 0) {
        const auto skill = player.skills.find(item.required_skill);
        if (skill == player.skills.end() || skill->second < item.required_skill_rank) return false;
    }
    if (item.required_spell != 0 && !item_stats_detail::player_knows_spell(model, item.required_spell)) return false;
    if (item.required_honor_rank != 0 && item.required_honor_rank > player.honor_rank) return false;
    if (item.required_city_rank != 0) return false;
    if (item.required_rep_faction == 0) return true;
    const auto standing = player.reputations.find(item.required_rep_faction);
    const uint32_t rank = standing == player.reputations.end() ? 0 : standing->second;
    return rank >= item.required_rep_rank;
}

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"GetItemQualityColor", &item_stats_detail::get_item_quality_color},
        {"GetItemInfo", &item_stats_detail::get_item_info},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::item_stats
