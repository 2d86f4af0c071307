// GetItemQualityColor and GetItemInfo over the stored item templates, the quality colour and
// equip-location tables, and the item link builder.
#include "quarnel_ui/script/item_stats/item_stats.hpp"

#include <array>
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
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::item_stats {

namespace item_stats_detail {

// The index is the quality. Each row holds one colour twice, as bytes and as hex digits, and both
// must change together: 30, 255, 0 is 1eff00. GetItemQualityColor returns both forms, while
// item_link uses the code alone.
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

int get_item_quality_color(lua_State* L) {
    // A numeric string passes this test too, as Lua converts it.
    if (lua_type(L, 1) == LUA_TNONE || !lua_isnumber(L, 1))
        object::raise(L, "bad argument #1 (number expected, got " + std::string(binding_abi::value_type_name(L, 1)) + ")");
    const lua_Number number = lua_tonumber(L, 1);
    // The low 32 bits of the saturated integer are the quality, so a negative number becomes a
    // large one and takes the fallback row: -1 turns into 4294967295 and answers white.
    const uint32_t quality = uint32_t(uint64_t(binding_abi::saturating_i64(number)));
    const QualityColor& row = quality_color(quality);
    // Colour bytes are scaled to the range 0 to 1, so the 30 of quality 2 becomes about 0.118.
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
    // A view is enough here: it points into the constant table or is empty, so it outlives the
    // borrow.
    std::string_view equip_location;
    std::optional<std::string> icon;
};

// The borrow is mutable because a miss writes to the ask set. It ends on return, before the caller
// pushes strings, which can raise a Lua memory error.
std::optional<ItemInfoRow> item_info_row(lua_State* L, uint32_t id) {
    model::ModelMut model = model::borrow_mut(L);
    ItemStatsState& state = model->item_stats;
    const auto found = state.templates.find(id);
    if (found == state.templates.end()) {
        ask_template(state, id);
        return std::nullopt;
    }
    // This reference is good only while the borrow lasts, hence the copies. A missing class or
    // subclass name becomes an empty string, while a missing icon stays empty and is later
    // answered as nil.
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
    if (!arg) object::raise(L, arg.error());
    // Ids that do not fit 32 bits get no values and leave no ask. Without this test the cast below
    // would wrap them, and 4294967296 would be looked up as item 0.
    if (arg->id < 0 || arg->id > int64_t(UINT32_MAX)) return 0;
    const std::optional<ItemInfoRow> row = item_info_row(L, uint32_t(arg->id));
    // The first call for an unknown item returns nothing and leaves an ask behind; a later call
    // answers once set_item_template has stored the template.
    if (!row) return 0;
    push_text(L, row->name);
    // The link text comes from the argument and not from the template, so the numbers of a given
    // link are kept: "item:1234:5" yields item:1234:5:0:0, and plain 1234 yields item:1234:0:0:0.
    push_text(L, fmt::format("item:{}:{}:{}:{}", arg->id, arg->enchant, arg->suffix, arg->unique));
    lua_pushnumber(L, lua_Number(row->quality));
    lua_pushnumber(L, lua_Number(row->required_level));
    push_text(L, row->class_name);
    push_text(L, row->subclass_name);
    lua_pushnumber(L, lua_Number(row->stackable));
    push_text(L, row->equip_location);
    // The nil keeps the count at nine, which must match the number of pushes above.
    if (row->icon)
        push_text(L, *row->icon);
    else
        lua_pushnil(L);
    return 9;
}

}  // namespace item_stats_detail

const QualityColor& quality_color(uint32_t quality) {
    // The bound follows the table's size, so a row added there is reachable without a change here.
    return item_stats_detail::kQualityColors[quality < item_stats_detail::kQualityColors.size() ? quality : 1];
}

std::string_view equip_location(uint32_t inventory_type) {
    return inventory_type < item_stats_detail::kEquipLocations.size()
               ? item_stats_detail::kEquipLocations[inventory_type]
               : std::string_view{};
}

std::string item_link(uint32_t quality, uint32_t item_id, std::string_view name) {
    // The three numbers after the id are fixed at 0, unlike in GetItemInfo's link text. A quality
    // without a row still gives a valid link, in white.
    return fmt::format("{}|Hitem:{}:0:0:0|h[{}]|h|r", quality_color(quality).code, item_id, name);
}

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"GetItemQualityColor", &item_stats_detail::get_item_quality_color},
        {"GetItemInfo", &item_stats_detail::get_item_info},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::item_stats
