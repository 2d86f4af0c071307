// The character sheet's combat statistics and inventory slot functions: the installer of their Lua
// globals and the look-ups the item tooltips and the inspection share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::char_stats {

// Sets the module's twenty-four Lua globals in their order; the first failure ends it (the ones
// already set stay set).
Step install(lua_State* L);

// The weapon skill line an item weapon subclass trains; none for subclasses without one.
[[nodiscard]] std::optional<uint32_t> weapon_subclass_skill(uint32_t subclass);

// Five times the level of the unit the token names; 0 when there is no such unit. The weapon and
// defence skill reported for the pet.
[[nodiscard]] int64_t cgunit_skill(const model::Model& model, std::string_view unit);

// The record a unit argument names: "player" and "pet" (exact bytes) their stored records; any
// other text, no text, or a record not stored gives the empty record.
[[nodiscard]] const UnitCombatStats& unit_stats(const model::Model& model, std::optional<std::string_view> unit);

// with_unit_stats (char_stats/with_unit_stats.hpp) hands that record to a reader with the model
// borrowed for reading.

// The slot a unit token names (see Model::inv_slot), with the model borrowed for reading; none for
// no text or a negative id.
[[nodiscard]] std::optional<InvSlotView> player_inv_slot(lua_State* L, std::optional<std::string_view> unit,
                                                         int64_t slot);

// Whether the item template map holds the item as a weapon (item class 2); false while its
// template is not known.
[[nodiscard]] bool template_is_weapon(const model::Model& model, uint32_t item_id);

// Recomputes the twelve alert levels from the stored equipment slots.
void recompute_inventory_alerts(model::Model& model);
// The alert levels the equipment slots call for.
[[nodiscard]] std::array<uint8_t, alert_count> inventory_alerts(const EquipmentSlots& equipment);

// For a slot id less one (as unsigned 32-bit): whether GetInventoryItemCount accepts the id
// (0-23, 40-69, 82-113), and whether it is one of 0-23 and 40-69.
[[nodiscard]] std::pair<bool, bool> inventory_slot_reader_accepts(uint32_t slot_less_one);

}  // namespace quarnel_ui::script::char_stats
