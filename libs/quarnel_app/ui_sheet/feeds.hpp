// The character sheet's and the tooltips' feeds and the pure conversions they make: the player's
// fields into the combat statistics, an item object into a worn or bag slot, and the standings into
// the reputation rows. Each feed keeps a memo per interpreter and stores only what changed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "quarnel_app/net/session_world.hpp"
#include "quarnel_app/ui_script/vm_memo.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/reputation/state.hpp"
#include "quarnel_ui/script/skills/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_formats::factions {
class FactionCatalog;
}
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}

namespace quarnel_app::ui_sheet {

using quarnel_protocol::messages::items::ItemInfo;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using InvSlotView = quarnel_ui::script::char_stats::InvSlotView;
using EquipmentSlots = quarnel_ui::script::char_stats::EquipmentSlots;
using UnitCombatStats = quarnel_ui::script::char_stats::UnitCombatStats;
using ContainerSlot = quarnel_ui::script::container::ContainerSlot;
using ContainerState = quarnel_ui::script::container::ContainerState;
using ReputationState = quarnel_ui::script::reputation::ReputationState;
using SkillsState = quarnel_ui::script::skills::SkillsState;
using UnitState = quarnel_ui::script::unit::UnitState;

// ---- conversions -------------------------------------------------------------------------------


// The player's least combat statistics: the primary statistics with their buffs, the armour and
// resistances, weapon damage and speed, attack power and the avoidance chances.
UnitCombatStats combat_stats(const ObjectFields& player);

// An item object as a worn slot: its entry, the template's quality, icon-less link and durability.
// The template may be missing (not yet answered); the slot then carries the id only.
InvSlotView worn_slot_view(const ObjectFields& item, const ItemInfo* info);
// The same item as a bag slot.
ContainerSlot bag_slot_view(const ObjectFields& item, const ItemInfo* info);

// The reputation rows of the standings the server sent, named by the faction table (a list id the
// table does not name is left out); hidden entries are not visible. `race` and `class_id` pick the
// base standing. Without a table there are no rows.
ReputationState reputation_rows(const net::Reputations& reputations, const quarnel_formats::factions::FactionCatalog* catalog,
                                uint8_t race, uint8_t class_id, std::optional<int32_t> watched);

// The skill panel's rows of the player's skill slots, in slot order: names, descriptions and
// categories from the skill tables, the value and its maximum, the temporary bonus as the modifier
// and the permanent one as the rank bonus, and the minimum level, cost type, single-rank and
// abandonable marks of the rule for the player's race and class. A slot whose line the tables do not
// name is left out; without the tables there are no rows.
SkillsState skill_rows(const ObjectFields& player, const quarnel_formats::skill_lines::SkillLineCatalog* tables);

// ---- memos -------------------------------------------------------------------------------------

struct SheetMemo {
    std::optional<UnitCombatStats> combat;
    std::optional<EquipmentSlots> slots;
    std::optional<ReputationState> reputation;
    std::optional<SkillsState> skills;
};

struct SheetFeedMemos {
    ui_script::VmMemo<SheetMemo> memo;
};

}  // namespace quarnel_app::ui_sheet
