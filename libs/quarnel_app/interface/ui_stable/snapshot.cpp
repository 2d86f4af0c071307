/*
 * Builds the stable window's view from StableOpen. snapshot() places each listed pet by its slot
 * number, with slot_view() filling in what the tables know of it, and then copies the window-wide
 * values. The price comes in as an argument, which next_slot_cost() can supply.
 */
#include "quarnel_app/interface/ui_stable/snapshot.hpp"

#include <utility>

#include "engine/core/log.hpp"

namespace quarnel_app::ui_stable {

namespace snapshot_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_stable"};

StablePetSlot slot_view(const StabledPet& pet, const SnapshotSources& sources) {
    // An empty std::function would throw when called, so it is tested first; an unknown family
    // goes on as 0.
    const std::optional<uint32_t> family = sources.family_of ? sources.family_of(pet.entry) : std::nullopt;
    ui_pet_stats::FamilyView view = ui_pet_stats::family_view(sources.families, family.value_or(0));
    StablePetSlot slot;
    slot.name = pet.name;
    slot.food_types = std::move(view.foods);
    slot.icon = std::move(view.icon);
    slot.family = std::move(view.name);
    slot.loyalty = ui_pet_stats::loyalty_name(sources.stats, pet.loyalty);
    slot.pet_number = pet.number;
    slot.level = pet.level;
    return slot;
}

}  // namespace snapshot_detail

// A result of 0 covers both a missing table and no further row, so callers cannot tell them apart.
uint32_t next_slot_cost(const StableSlotPrices* prices, uint8_t purchased) {
    return prices ? prices->prices.next_slot_price(purchased).value_or(0) : 0;
}

std::optional<StableState> snapshot(const StableOpen& open, uint32_t next_cost, bool has_pet,
                                    const SnapshotSources& sources) {
    if (!open.master) return std::nullopt;
    StableState state;
    for (const StabledPet& pet : open.pets) {
        // This must come before the indexing below: slots 0 to 2 pass, slot 3 is skipped.
        if (pet.slot >= kWindowSlots) {
            engine::log::debug(snapshot_detail::kLog, "ui_stable: pet {} arrived in slot {} — past the {} the window has, dropped",
                               pet.number, pet.slot, kWindowSlots);
            continue;
        }
        state.slots[pet.slot] = snapshot_detail::slot_view(pet, sources);
    }
    state.num_slots = open.purchased_slots;
    state.next_slot_cost = next_cost;
    state.has_active_pet = has_pet;
    return state;
}

}  // namespace quarnel_app::ui_stable
