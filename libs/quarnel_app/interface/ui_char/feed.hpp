// The character sheet's feed: the paper doll's facing, the temporary weapon enchantments (every
// frame), and behind its gate the player's combat statistics, the 24 inventory slot views and the
// six bank-bag views, each pushed only when it differs from the one pushed last.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "quarnel_app/session/items/changes.hpp"
#include "quarnel_app/interface/ui_char/combat_stats.hpp"
#include "quarnel_app/interface/ui_char/slot_views.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_char {

using EquipmentSlots = quarnel_ui::script::char_stats::EquipmentSlots;
using BankBagSlots = quarnel_ui::script::char_stats::BankBagSlots;

// The feed's memo of what it pushed into the interpreter `vm`; emptied for a new interpreter.
struct CharFeedState {
    ui_script::gate::Watch templates;      // the item template cache's answer counter
    ui_script::gate::Watch names;          // the name cache's change counter
    ui_script::gate::Watch deadlines;      // the item countdowns' steps
    ui_script::gate::Watch pending_epoch;  // the pending item operations' counter
    std::optional<EquipmentSlots> last_slots;
    std::optional<BankBagSlots> last_bank_bags;
    std::optional<UnitCombatStats> last_stats;
    std::array<uint64_t, 6> bank_bag_guids{};  // 0 for an empty bank-bag slot
    uint64_t vm = 0;
    items::ItemChanges changes;  // this feed's reader of item changes
};

void feed_char(engine::World& world);

}  // namespace quarnel_app::ui_char
