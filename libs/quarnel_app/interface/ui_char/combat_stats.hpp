// A unit's combat statistics as the character and pet sheets show them, read from its update
// fields, and the interface events that tell which groups of them changed. Both operations keep no
// state: the caller remembers the record it pushed last.
#pragma once

#include <optional>
#include <string_view>

#include "quarnel_ui/script/char_stats/records.hpp"

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_char {

using UnitCombatStats = quarnel_ui::script::char_stats::UnitCombatStats;

// The attack time of an unset or zero attack-time field.
inline constexpr uint32_t kDefaultAttackTimeMs = 2000;

// The statistics in one unit's fields: primary stats, armour and resistances with their buffs,
// melee and ranged damage, the three attack times and attack powers. Fields outside the unit's
// block read 0 (a damage multiplier 1, an attack time 2000 ms). The off-hand attack time is read
// whatever the off hand holds, so a server change of it under a shield still reaches the
// interface. The player-only values (weapon skills, defence, the avoidance chances and the two
// weapon flags) are left empty for the caller.
UnitCombatStats unit_combat_stats(const quarnel_protocol::messages::update_object::fields::ObjectFields& fields);

// Fires, for each group of statistics whose values differ between `previous` and `current`, the
// group's event with `unit` as its one argument; every group fires without a previous record.
// Damage is compared in steps of 1/32.
void fire_stat_transitions(quarnel_ui::script::UiScript& vm, std::string_view unit,
                           const std::optional<UnitCombatStats>& previous, const UnitCombatStats& current);

}  // namespace quarnel_app::ui_char
