// The stable window as the interface reads it, built from the open window's state: the pets by the
// slot they are in (the three the window has), each with its family, diet, icon and loyalty name,
// the slots bought, the next slot's price and whether the player has a pet.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "quarnel_app/interface/ui_pet_stats/tables.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"
#include "quarnel_ui/script/stable/state.hpp"

namespace quarnel_app::ui_stable {

using quarnel_ui::script::stable::StablePetSlot;
using quarnel_ui::script::stable::StableState;

inline constexpr uint8_t kWindowSlots = 3;

struct SnapshotSources {
    const ui_pet_stats::PetFamilyTables* families = nullptr;
    const ui_pet_stats::PetStatTables* stats = nullptr;
    // The creature family of a creature entry, when its record is cached (asking once otherwise).
    std::function<std::optional<uint32_t>(uint32_t entry)> family_of;
};

// The price of the slot after `purchased`; 0 without the table or past its rows.
[[nodiscard]] uint32_t next_slot_cost(const StableSlotPrices* prices, uint8_t purchased);

// None while the window is closed. A pet in a slot the window does not have is left out (and
// logged); of two pets in one slot the later one is shown.
[[nodiscard]] std::optional<StableState> snapshot(const StableOpen& open, uint32_t next_cost, bool has_pet,
                                                  const SnapshotSources& sources);

}  // namespace quarnel_app::ui_stable
