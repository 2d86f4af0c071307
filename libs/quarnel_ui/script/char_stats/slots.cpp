// The inventory slot look-ups: a slot of the player or of the inspected player for a unit token,
// the view of a bag, bank or key-ring slot, the inventory alerts and the repair cost of a slot.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/examine/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::char_stats {

namespace slots_detail {

// The durability alerts by alert index 1-11; the twelfth is the ammunition's.
constexpr std::array<uint32_t, 11> alert_slots{slot::head,  slot::shoulder, slot::chest, slot::waist,
                                               slot::legs,  slot::feet,     slot::wrist, slot::hands,
                                               slot::main_hand, slot::off_hand, slot::ranged};
// The item class of weapons.
constexpr uint32_t weapon_item_class = 2;
// Ammunition of this many or fewer raises the low-ammunition alert.
constexpr uint32_t low_ammo_count = 20;

// The text between the first "|h[" of the link and the next "]|h".
std::optional<std::string> link_display_name(const std::optional<std::string>& link) {
    if (!link) return std::nullopt;
    const std::string_view text(*link);
    // For "|Hitem:7|h[Oak Staff]|h" the opening mark is at 8, the name starts at 11 and the
    // closing mark is at 20, which leaves the nine characters of Oak Staff.
    const size_t open = text.find("|h[");
    if (open == std::string_view::npos) return std::nullopt;
    const size_t start = open + 3;
    // Searching from the start of the name keeps the length from going negative, and matching all
    // of "]|h" lets a lone bracket inside the name pass.
    const size_t close = text.find("]|h", start);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(start, close - start));
}

// Slot numbers here are the container's own, counted from 1, not inventory slot ids; callers
// convert first. A missing container and an empty slot both give no view.
std::optional<InvSlotView> container_view(const model::Model& model, int64_t container, uint64_t slot_number) {
    const auto bag = model.containers->find(container);
    if (bag == model.containers.end()) return std::nullopt;
    const auto found = bag->second.slots.find(uint32_t(slot_number));
    if (found == bag->second.slots.end()) return std::nullopt;
    return InvSlotView::from_container_slot(found->second);
}

// The order of the tests decides the level: the broken flag wins over the exemption, and the
// exemption wins over the durability numbers.
uint8_t durability_alert(const std::optional<InvSlotView>& view) {
    if (!view || view->item_id == 0) return alert_none;
    if (view->flags & broken_flag) return alert_broken;
    if (view->flags & no_alert_flag) return alert_none;
    // Must precede the zero test below, or an item without durability would be reported as broken.
    if (!view->has_durability || view->max_durability == 0) return alert_none;
    if (view->durability == 0) return alert_broken;
    // The limit is in points, not a percentage: 5 of 200 raises the alert and 6 of 200 does not.
    if (view->durability <= 5) return alert_damaged;
    return alert_none;
}

// The inspected player's view, when one is stored.
const InspectView* inspected_view(const model::Model& model) {
    // Points into the model, so it is valid only while the model is held and the stored view is
    // not replaced.
    return model.inspect->view ? &*model.inspect->view : nullptr;
}

}  // namespace slots_detail

bool template_is_weapon(const model::Model& model, uint32_t item_id) {
    const auto found = model.item_stats->templates.find(item_id);
    // An item whose template is not stored is answered as no weapon.
    return found != model.item_stats->templates.end() && found->second.klass == slots_detail::weapon_item_class;
}

InvSlotView InvSlotView::from_container_slot(const container::ContainerSlot& slot) {
    InvSlotView view;
    view.enchants = slot.enchants;
    view.texture = slot.texture;
    view.link = slot.link;
    view.creator = slot.creator;
    // The pair is current value, then maximum. A maximum of 0 leaves has_durability false, which
    // keeps the item out of the broken and damaged tests.
    if (slot.durability) {
        view.durability = slot.durability->first;
        view.max_durability = slot.durability->second;
        view.has_durability = slot.durability->second != 0;
    }
    view.item_id = slot.item_id;
    view.count = slot.count;
    view.quality = slot.quality.value_or(0);
    view.usable = slot.usable;
    view.soulbound = slot.bound;
    view.locked = slot.locked;
    view.name = slots_detail::link_display_name(slot.link);
    // An item wearable in the first bag slot, id 20, is taken to be a bag. The parameter called
    // slot does not hide the namespace here, because a name before :: is looked up among
    // namespaces and types only.
    view.is_container = std::ranges::find(slot.equip_slots, uint8_t(slot::first_bag)) != slot.equip_slots.end();
    return view;
}

// Entry i holds alert i + 1: the shoulder slot is alert 2 and sits in levels[1].
std::array<uint8_t, alert_count> inventory_alerts(const EquipmentSlots& equipment) {
    std::array<uint8_t, alert_count> levels{};
    for (size_t i = 0; i < slots_detail::alert_slots.size(); ++i)
        levels[i] = slots_detail::durability_alert(equipment[slots_detail::alert_slots[i]]);
    const std::optional<InvSlotView>& ammo = equipment[slot::ammo];
    // 20 pieces raise the alert and 21 do not. An empty ammunition slot raises none.
    levels[alert_count - 1] =
        ammo && ammo->item_id != 0 && ammo->count <= slots_detail::low_ammo_count ? alert_damaged : alert_none;
    return levels;
}

// The stored alerts are derived from the equipment, and get_inventory_alert_status reads only the
// stored copy, so a change of equipment shows there only after this has run.
void recompute_inventory_alerts(model::Model& model) {
    model.char_stats->alerts = inventory_alerts(model.char_stats->equipment);
}

// The first result accepts worn, bank, bank bag and key ring ids; the second leaves out the key
// ring. Id 90 gives true and false, id 30 gives false twice.
std::pair<bool, bool> inventory_slot_reader_accepts(uint32_t slot_less_one) {
    const uint32_t id = slot_less_one + 1;  // wraps: the id 0 arrives as 0xFFFFFFFF
    const bool worn_or_bank = id <= slot::last_bag || (id >= slot::first_bank && id <= slot::last_bank_bag);
    const bool key_ring = id >= slot::first_key_ring && id <= slot::last_key_ring;
    return {worn_or_bank || key_ring, worn_or_bank};
}

std::optional<InvSlotView> player_inv_slot(lua_State* L, std::optional<std::string_view> unit, int64_t slot) {
    // Negative slots must go before the cast below, which would turn -1 into a huge unsigned id.
    if (!unit || slot < 0) return std::nullopt;
    const model::ModelRef model = model::borrow(L);
    return model->inv_slot(*unit, uint64_t(slot));
}

}  // namespace quarnel_ui::script::char_stats

namespace quarnel_ui::script::model {

std::optional<char_stats::InvSlotView> Model::inv_slot(std::string_view token, uint64_t slot) const {
    namespace id = char_stats::slot;
    // The player token matches in any ASCII case, while the inspected unit's token further down
    // must match exactly.
    if (quarnel_bytes::ascii_iequals(token, "player")) {
        // Bank ids become container slots counted from 1: 40 - 39 = 1 and 63 - 39 = 24.
        if (slot >= id::first_bank && slot <= id::last_bank)
            return char_stats::slots_detail::container_view(*this, char_stats::bank_container, slot - (id::first_bank - 1));
        if (slot >= id::first_bank_bag && slot <= id::last_bank_bag) return char_stats->bank_bags[slot - id::first_bank_bag];
        // The key ring is numbered the same way: 82 - 81 = 1 and 113 - 81 = 32.
        if (slot >= id::first_key_ring && slot <= id::last_key_ring)
            return char_stats::slots_detail::container_view(*this, char_stats::key_ring_container,
                                                            slot - (id::first_key_ring - 1));
        // Bounds the array index; ids in the gaps, such as 24-39, fall through to no view.
        if (slot < char_stats::equipment_slot_count) return char_stats->equipment[slot];
        return std::nullopt;
    }
    const char_stats::InspectView* inspected = char_stats::slots_detail::inspected_view(*this);
    // An inspected player has equipment slots only, so bank, bank bag and key ring ids give
    // nothing for that token.
    if (inspected && inspected->unit == token && slot < char_stats::equipment_slot_count) return inspected->slots[slot];
    return std::nullopt;
}

// Bank and key ring ids are priced by container and container slot, with the same conversion as in
// inv_slot; the remaining ids go to equipped_cost unchanged.
uint32_t Model::inv_repair_cost(uint64_t slot) const {
    namespace id = char_stats::slot;
    if (slot >= id::first_bank && slot <= id::last_bank)
        return repair_costs->bag_cost(char_stats::bank_container, uint32_t(slot - (id::first_bank - 1)));
    if (slot >= id::first_key_ring && slot <= id::last_key_ring)
        return repair_costs->bag_cost(char_stats::key_ring_container, uint32_t(slot - (id::first_key_ring - 1)));
    // Without this test the cast would wrap: 4294967296 would become 0 and be priced as the
    // ammunition slot.
    if (slot > UINT32_MAX) return 0;
    return repair_costs->equipped_cost(uint32_t(slot));
}

}  // namespace quarnel_ui::script::model
