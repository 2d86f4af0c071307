// The item tooltip builders' shared helpers: template and random-property copies out of the model,
// the money hook and the worn-item search of the compare tooltips.
#include "quarnel_ui/script/tooltip_item/view.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::tooltip_item {

namespace item_view_detail {

// The player's slots by inventory type: 1 head ... 19 tabard, rings and trinkets in two slots, a
// one-hand weapon in either hand.
struct CompareRow {
    uint8_t count = 0;
    std::array<uint32_t, 2> slots{};
};

constexpr std::array<CompareRow, 29> kCompareRows{{
    {},           // 0
    {1, {1}},     // head
    {1, {2}},     // neck
    {1, {3}},     // shoulder
    {1, {4}},     // body (shirt)
    {1, {5}},     // chest
    {1, {6}},     // waist
    {1, {7}},     // legs
    {1, {8}},     // feet
    {1, {9}},     // wrist
    {1, {10}},    // hand
    {2, {11, 12}},  // finger
    {2, {13, 14}},  // trinket
    {2, {16, 17}},  // one-hand weapon
    {1, {17}},    // shield
    {1, {18}},    // ranged
    {1, {15}},    // cloak
    {1, {16}},    // two-hand weapon
    {},           // bag
    {1, {19}},    // tabard
    {1, {5}},     // robe
    {1, {16}},    // main-hand weapon
    {1, {17}},    // off-hand weapon
    {1, {17}},    // held in off hand
    {},           // ammunition
    {1, {18}},    // thrown
    {1, {18}},    // ranged (right)
    {},           // quiver
    {1, {18}},    // relic
}};

// The item id worn in the player's slot; 0 for an empty or unknown slot.
uint32_t worn_item_id(const model::Model& model, uint32_t slot) {
    const std::optional<char_stats::InvSlotView> worn = model.inv_slot("player", slot);
    return worn ? worn->item_id : 0;
}

// The slot of the skip-th worn item of the view's class in the view's compare row.
std::optional<uint32_t> compare_slot_for(const model::Model& model, const ItemTemplateView& view, double skip) {
    for (const uint32_t slot : compare_slots(view.inventory_type)) {
        const uint32_t item_id = worn_item_id(model, slot);
        if (item_id == 0) continue;
        const auto worn = model.item_stats->templates.find(item_id);
        if (worn == model.item_stats->templates.end() || worn->second.klass != view.klass) continue;
        if (skip > 0) {
            skip -= 1;
            continue;
        }
        return slot;
    }
    return std::nullopt;
}

void mark_equipped_header(model::Model& model, widget::FrameHandle tooltip) {
    widget::Frame* frame = model.arena.frame_mut(tooltip);
    if (frame == nullptr) return;
    if (auto* state = std::get_if<widget::kinds::TooltipState>(&frame->state)) state->equipped_header = true;
}

// Protected body of the compare call: (tooltip, slot) -> tooltip:SetInventoryItem("player", slot).
int show_worn_slot(lua_State* L) {
    lua_getfield(L, 1, "SetInventoryItem");
    if (!lua_isfunction(L, -1)) return luaL_error(L, "SetInventoryItem is not a function");
    lua_pushvalue(L, 1);
    lua_pushlstring(L, "player", 6);
    lua_pushvalue(L, 2);
    lua_call(L, 3, 0);
    return 0;
}

}  // namespace item_view_detail

std::optional<ItemTemplateView> view_of(lua_State* L, uint32_t item_id) {
    model::ModelMut model = model::borrow_mut(L);
    const auto found = model->item_stats->templates.find(item_id);
    if (found != model->item_stats->templates.end()) return found->second;
    item_stats::ask_template(model->item_stats, item_id);
    return std::nullopt;
}

std::vector<container::EnchantView> roll_enchants(lua_State* L, uint32_t property_id) {
    const model::ModelRef model = model::borrow(L);
    const auto found = model->item_stats->random_properties.find(property_id);
    if (found == model->item_stats->random_properties.end()) return {};
    return found->second.enchants;
}

void fire_add_money(lua_State* L, widget::FrameHandle tooltip, uint64_t amount) {
    const ids::ScriptId id = model::borrow_mut(L)->frame_id(tooltip);
    const types::ScriptValue args[] = {types::ScriptValue(double(amount))};
    const Step fired = event::fire_values(L, id, "OnTooltipAddMoney", std::nullopt, args);
    if (!fired) model::borrow_mut(L)->record_script_error(fired.error().message);
}

std::span<const uint32_t> compare_slots(uint32_t inventory_type) {
    if (inventory_type >= item_view_detail::kCompareRows.size()) return {};
    const item_view_detail::CompareRow& row = item_view_detail::kCompareRows[inventory_type];
    return std::span<const uint32_t>(row.slots.data(), row.count);
}

std::expected<bool, LuaError> compare_against_worn(lua_State* L, int self, widget::FrameHandle tooltip,
                                                   const ItemTemplateView& view, double skip) {
    std::optional<uint32_t> slot;
    {
        model::ModelMut model = model::borrow_mut(L);
        slot = item_view_detail::compare_slot_for(*model, view, skip);
        if (!slot) return false;
        item_view_detail::mark_equipped_header(*model, tooltip);
    }
    // The look-up is an ordinary field read, so a SetInventoryItem set on the tooltip itself comes
    // before the method table's; its results are dropped.
    if (self < 0 && self > LUA_REGISTRYINDEX) self = lua_gettop(L) + self + 1;
    lua_pushcfunction(L, &item_view_detail::show_worn_slot);
    lua_pushvalue(L, self);
    lua_pushnumber(L, lua_Number(*slot));
    const Step called = pcall_step(L, 2, 0);
    if (!called) return std::unexpected(called.error());
    return true;
}

}  // namespace quarnel_ui::script::tooltip_item
