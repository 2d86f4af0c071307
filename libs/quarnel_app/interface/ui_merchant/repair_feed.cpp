/*
 * Prices the player's damaged items at the open vendor and hands the prices to the interface.
 * feed_repair_costs gathers the inputs, compares them with those remembered from its last run, and
 * stops at the gate when none moved. Past the gate, repair_costs walks the worn items and every
 * container, repair_all_cost sums the part the player carries, and the pair is pushed only if it
 * differs from the last one pushed. The remembered values live in a memo tied to the interface
 * instance.
 */
#include "quarnel_app/interface/ui_merchant/repair_feed.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_merchant {

namespace qnet = ::quarnel_app::net;

namespace repair_feed_detail {

constexpr std::string_view kFeed = "feed_repair_costs";
// The carried containers are numbered from the backpack up to this one; repair_all_cost relies on
// the bank's containers lying outside that range.
constexpr int64_t kLastCarriedBag = 4;

// Binds one pricing and one discount for a whole walk. It keeps a reference, so the pricing must
// outlive it.
struct Pricer {
    const RepairPricing& pricing;
    double discount;

    // The item's price when it is there and costs something.
    [[nodiscard]] std::optional<uint32_t> of(std::optional<uint64_t> item) const {
        // An absent field and a zero GUID both mean an empty slot.
        if (!item || *item == 0) return std::nullopt;
        const uint32_t cost = pricing.cost(*item, discount);
        if (cost == 0) return std::nullopt;
        return cost;
    }
};

// Every item in the bag, by the bag's interface number; a bag reporting more slots than any bag has
// is walked for its first 36.
void bag_costs(RepairCosts& costs, const Pricer& price, const qnet::Objects& objects, int64_t bag_id,
               std::optional<uint64_t> bag_guid) {
    if (!bag_guid || *bag_guid == 0) return;
    const qnet::ObjectStore* bag = objects.object(*bag_guid);
    if (!bag) return;
    // A bag whose slot count is not known counts as having no slots and adds no entries.
    const uint32_t slots = std::min<uint32_t>(bag->fields.container_num_slots().value_or(0), ui_items::kMaxBagSlots);
    for (uint8_t slot = 0; slot < slots; ++slot)
        if (const auto cost = price.of(bag->fields.container_slot(slot))) costs.bagged[{bag_id, slot + 1u}] = *cost;
}

// Whether the discount moved, bit for bit; the memo keeps the new one.
bool discount_moved(std::optional<double>& memo, double now) {
    // Comparing bits gives a stable answer for every double: with ==, a NaN would differ from
    // itself and count as moved in each frame. An empty memo counts as moved.
    const bool moved = !memo || std::bit_cast<uint64_t>(*memo) != std::bit_cast<uint64_t>(now);
    memo = now;
    return moved;
}

// An empty memo differs from any value, so the first call reports a move even for 0 or false.
template <class T>
bool value_moved(std::optional<T>& memo, T now) {
    const bool moved = memo != now;
    memo = now;
    return moved;
}

// The query yields the player's own object only when its store changed, so reaching the loop's
// body at all is the answer.
bool self_changed(engine::World& world) {
    for ([[maybe_unused]] auto [e] :
         world.query<engine::Entity, engine::With<qnet::SelfPlayer>, engine::Changed<qnet::ObjectStore>>())
        return true;
    return false;
}

// The pointer is borrowed from the world's storage: use it within the frame and do not keep it.
const ObjectFields* player_fields(engine::World& world) {
    for (auto [store] : world.query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>()) return &store.fields;
    return nullptr;
}

}  // namespace repair_feed_detail

// Slots are counted from 0 in the player's fields and from 1 in the result, so the item in
// equipment slot 0 is priced under key 1. A slot that is empty or costs nothing leaves no entry,
// which keeps the results comparable.
RepairCosts repair_costs(const ObjectFields& player, const qnet::Objects& objects, const RepairPricing& pricing,
                         double discount) {
    using namespace repair_feed_detail;
    const Pricer price{pricing, discount};
    RepairCosts costs;
    for (uint8_t slot = 0; slot < ui_items::kEquipmentSlots; ++slot)
        if (const auto cost = price.of(player.player_inv_slot(slot))) costs.equipped[slot + 1u] = *cost;
    for (uint8_t slot = 0; slot < ui_items::kBackpackSlots; ++slot)
        if (const auto cost = price.of(player.player_pack_slot(slot)))
            costs.bagged[{ui_items::kBackpack, slot + 1u}] = *cost;
    for (uint8_t slot = 0; slot < ui_items::kBankSlots; ++slot)
        if (const auto cost = price.of(player.player_bank_slot(slot))) costs.bagged[{ui_items::kBank, slot + 1u}] = *cost;
    // A carried bag is itself an item in an inventory slot: the one in kFirstBagSlot is container
    // 1, the next container 2.
    for (uint8_t bag = 0; bag < ui_items::kBagSlots; ++bag)
        bag_costs(costs, price, objects, bag + 1, player.player_inv_slot(uint8_t(ui_items::kFirstBagSlot + bag)));
    // Bank bags have a field of their own on the player and a separate run of container numbers.
    for (uint8_t bag = 0; bag < ui_items::kBankBagSlots; ++bag)
        bag_costs(costs, price, objects, ui_items::kFirstBankBagContainer + bag, player.player_bank_bag_slot(bag));
    return costs;
}

uint32_t repair_all_cost(const RepairCosts& costs, bool repairer) {
    using namespace repair_feed_detail;
    if (!repairer) return 0;
    // Summed in 64 bits and capped at the end: two prices of 3,000,000,000 make 6,000,000,000 and
    // return 4,294,967,295, where a 32-bit sum would wrap to a smaller price.
    uint64_t total = 0;
    for (const auto& [slot, cost] : costs.equipped) total += cost;
    for (const auto& [place, cost] : costs.bagged)
        if (place.first >= ui_items::kBackpack && place.first <= kLastCarriedBag) total += cost;
    return uint32_t(std::min<uint64_t>(total, std::numeric_limits<uint32_t>::max()));
}

void feed_repair_costs(engine::World& world, engine::Local<RepairFeedState> state) {
    using namespace repair_feed_detail;
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    auto [memo, vm_reset] = state->memo.get_reset(*vm);
    const ObjectFields* player = player_fields(world);
    if (!player) return;

    const auto* merchant = world.res<MerchantOpen>();
    const WorldRepairs repairs(world, merchant ? merchant->vendor : std::nullopt, *player);
    // Without the vendor's object there is neither a discount nor a repairer.
    const bool repairer = repairs.vendor() && (repairs.vendor()->unit_npc_flags() & kRepairerFlag) != 0;
    const double discount = repairs.discount();

    const auto* templates = world.res<items::Items>();
    // Every check is stored in its own variable before the gate combines them. Several of them
    // update their memo as they compare, so calling them inside the || chain would skip those
    // after the first true one, and their stale memos would open the gate again later.
    const bool objects = state->changes.moved(world);
    const bool self = self_changed(world);
    // An item whose template is not cached is priced at 0, so a newer template cache has to bring
    // a new calculation.
    const bool templates_moved = value_moved(memo.templates_version, templates ? templates->cache.revision() : 0);
    const bool discount_changed = discount_moved(memo.discount, discount);
    const bool repairer_changed = value_moved(memo.repairer, repairer);
    const bool tables = world.res_changed_tick<RepairTables>() > world.last_run();
    ui_script::gate::trace(kFeed, {{"vm_reset", vm_reset},
                                   {"objects", objects},
                                   {"self", self},
                                   {"templates", templates_moved},
                                   {"discount", discount_changed},
                                   {"repairer", repairer_changed},
                                   {"tables", tables}});
    const ui_script::gate::Gate gate(vm_reset || objects || self || templates_moved || discount_changed ||
                                     repairer_changed || tables);
    if (gate.closed()) return;

    // Stays empty when there is no GUID index; the interface is then given no prices and a total
    // of 0.
    RepairFeedMemo::Result result;
    if (repairs.objects()) result.costs = repair_costs(*player, *repairs.objects(), repairs.pricing(), discount);
    result.repair_all = repair_all_cost(result.costs, repairer);
    // An empty memo equals no result, so the first result is pushed even if it holds no prices.
    if (memo.last == result) return;
    ui_script::gate::audit(gate, kFeed, "the repair costs");
    vm->set_repair_all_cost(result.repair_all);
    vm->set_repair_costs(result.costs);
    // Moved only after both setters have read it.
    memo.last = std::move(result);
}

}  // namespace quarnel_app::ui_merchant
