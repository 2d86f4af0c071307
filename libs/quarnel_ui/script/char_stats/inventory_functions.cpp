// The inventory slot functions of the paper doll: what a worn, bank or inspected slot holds, its
// count and durability state, the inventory alerts and the slot names.
#include <lua.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/char_stats/functions.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::char_stats::functions {

namespace inventory_fn_detail {

// Answers scripts' questions about single slots by turning the Lua arguments into a copied
// InvSlotView and pushing one aspect of it. The texture, link, quality and broken queries share
// slot_view_args, which treats a missing unit as no view, while the count query checks its
// arguments strictly and raises. Alert levels and the off-hand test read the stored model state
// directly under a short borrow. Slot names are resolved from a constant table that needs no model
// at all.
struct SlotName {
    std::string_view name;
    uint32_t id;
    std::string_view texture;
};

// Searched in this order; the first row whose name matches (ASCII case folded) wins.
constexpr std::array<SlotName, 36> slot_names{{
    {"AmmoSlot", 0, "Ranged"},
    {"HeadSlot", 1, "Head"},
    {"NeckSlot", 2, "Neck"},
    {"ShoulderSlot", 3, "Shoulder"},
    {"ShirtSlot", 4, "Shirt"},
    {"ChestSlot", 5, "Chest"},
    {"WaistSlot", 6, "Waist"},
    {"LegsSlot", 7, "Legs"},
    {"FeetSlot", 8, "Feet"},
    {"WristSlot", 9, "Wrists"},
    {"HandsSlot", 10, "Hands"},
    {"Finger0Slot", 11, "Finger"},
    {"Finger1Slot", 12, "Finger"},
    {"Trinket0Slot", 13, "Trinket"},
    {"Trinket1Slot", 14, "Trinket"},
    {"BackSlot", 15, "Chest"},
    {"MainHandSlot", 16, "MainHand"},
    {"SecondaryHandSlot", 17, "SecondaryHand"},
    {"RangedSlot", 18, "Ranged"},
    {"TabardSlot", 19, "Tabard"},
    {"Bag0Slot", 20, "Bag"},
    {"Bag1Slot", 21, "Bag"},
    {"Bag2Slot", 22, "Bag"},
    {"Bag3Slot", 23, "Bag"},
    {"Bag1", 64, "Bag"},
    {"Bag2", 65, "Bag"},
    {"Bag3", 66, "Bag"},
    {"Bag4", 67, "Bag"},
    {"Bag5", 68, "Bag"},
    {"Bag6", 69, "Bag"},
    {"Bag7", 70, "Bag"},
    {"Bag8", 71, "Bag"},
    {"Bag9", 72, "Bag"},
    {"Bag10", 73, "Bag"},
    {"Bag11", 74, "Bag"},
    {"Bag12", 75, "Bag"},
}};

constexpr std::string_view slot_texture_prefix = "interface\\paperdoll\\UI-PaperDoll-Slot-";
constexpr std::string_view count_usage = "Usage: GetInventoryItemCount(unit, slot)";
constexpr std::string_view count_invalid = "Invalid inventory slot in GetInventoryItemCount";

// The view the (optional unit, slot) arguments of the plain slot functions name.
std::optional<InvSlotView> slot_view_args(lua_State* L) {
    // Both arguments are read before the unit is tested, so the slot argument goes through
    // args::slot_id even when the unit is missing.
    const std::optional<std::string> unit = args::optional_text(L, 1);
    const int64_t slot = args::slot_id(L, 2);
    if (!unit) return std::nullopt;
    return player_inv_slot(L, *unit, slot);
}

// The exemption is tested before the broken flag, so flags of 24 (16 + 8) report false here,
// whereas durability_alert tests the broken flag first.
bool reported_broken(const InvSlotView& view) {
    if (view.item_id == 0 || (view.flags & no_alert_flag)) return false;
    if (view.flags & broken_flag) return true;
    // The maximum must be non-zero: 0 of 60 is broken, but 0 of 0 is an item that has no
    // durability.
    return view.has_durability && view.durability == 0 && view.max_durability != 0;
}

}  // namespace inventory_fn_detail

namespace ifd = inventory_fn_detail;

int get_inventory_item_texture(lua_State* L) {
    const std::optional<InvSlotView> view = ifd::slot_view_args(L);
    args::push_optional_text(L, view ? view->texture : std::nullopt);
    return 1;
}

int get_inventory_item_link(lua_State* L) {
    const std::optional<InvSlotView> view = ifd::slot_view_args(L);
    args::push_optional_text(L, view ? view->link : std::nullopt);
    return 1;
}

int get_inventory_item_count(lua_State* L) {
    const std::string unit = object::value_or_raise(L, binding_abi::string_arg(L, 1, ifd::count_usage));
    const int32_t slot = object::value_or_raise(L, binding_abi::number_arg(L, 2, ifd::count_invalid));
    // The reader takes the id less one, so slot 0 wraps to 0xFFFFFFFF and is accepted as the
    // ammunition slot. Ids such as 24 or 70 lie between the accepted ranges and raise.
    if (!inventory_slot_reader_accepts(uint32_t(slot) - 1).first) object::raise(L, ifd::count_invalid);
    const std::optional<InvSlotView> view = player_inv_slot(L, unit, slot);
    int64_t count = 1;  // an empty slot counts one, as the served game's interface expects
    // Containers are tested before plain stacks. A bag worn in 20-23 shows the sum of its
    // contents, while a bag lying in a bank slot, say id 45, shows 0 rather than its own stack
    // count.
    if (view && view->is_container)
        count = slot <= int32_t(slot::last_bag) ? view->contained_count : 0;
    else if (view)
        count = view->count;
    args::push_integer(L, count);
    return 1;
}

int get_inventory_item_quality(lua_State* L) {
    const std::optional<InvSlotView> view = ifd::slot_view_args(L);
    // An item id of 0 counts as empty and gives nil; a real item of unknown quality gives 0.
    if (view && view->item_id != 0)
        args::push_integer(L, view->quality);
    else
        lua_pushnil(L);
    return 1;
}

int get_inventory_item_broken(lua_State* L) {
    const std::optional<InvSlotView> view = ifd::slot_view_args(L);
    args::push_flag(L, view && ifd::reported_broken(*view));
    return 1;
}

int get_inventory_item_cooldown(lua_State* L) {
    (void)args::optional_text(L, 1);
    (void)args::slot_id(L, 2);
    args::push_integer(L, 0);
    args::push_integer(L, 0);
    args::push_integer(L, 1);
    return 3;
}

int get_inventory_alert_status(lua_State* L) {
    const uint64_t index = args::non_negative(L, 1);
    uint8_t level = alert_none;
    // Lua indices start at 1, so 12 reads alerts[11], the ammunition entry. Index 0 or 13 skips
    // the array access and answers alert_none.
    if (index >= 1 && index <= alert_count) level = model::borrow(L)->char_stats->alerts[index - 1];
    args::push_integer(L, level);
    return 1;
}

int offhand_has_weapon(lua_State* L) {
    bool weapon = false;
    {
        // The borrow lives only in this block, and off_hand refers into the model, so just the
        // bool leaves it. An off-hand item without a stored template counts as no weapon.
        const model::ModelRef model = model::borrow(L);
        const std::optional<InvSlotView>& off_hand = model->char_stats->equipment[slot::off_hand];
        weapon = off_hand && off_hand->item_id != 0 && template_is_weapon(*model, off_hand->item_id);
    }
    args::push_flag(L, weapon);
    return 1;
}

int get_inventory_slot_info(lua_State* L) {
    const std::string name = object::text_argument(L, 1);
    for (const ifd::SlotName& row : ifd::slot_names) {
        if (!quarnel_bytes::ascii_iequals(name, row.name)) continue;
        // The row HeadSlot yields the prefix followed by Head.blp. The row's spelling is used, so
        // the case the script typed does not reach the path.
        std::string texture(ifd::slot_texture_prefix);
        texture.append(row.texture).append(".blp");
        args::push_integer(L, row.id);
        lua_pushlstring(L, texture.data(), texture.size());
        // Decided by id, not by texture: AmmoSlot shares the Ranged picture but answers false.
        args::push_flag(L, row.id == slot::ranged);
        return 3;
    }
    // Reached only when no row matched, since a match returns from inside the loop.
    object::raise(L, "Invalid inventory slot in GetInventorySlotInfo");
}

}  // namespace quarnel_ui::script::char_stats::functions
