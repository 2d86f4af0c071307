// Whether a spell could be cast now, without sending anything: what it costs, whether the player
// can pay it, and whether the weapon it asks for is equipped. The cast ladder and the action-bar
// greying read these answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_protocol::messages::items {
struct ItemUseSpell;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::spell::cooldowns {
class Cooldowns;
}
namespace quarnel_app::spell::mods {
class SpellModifiers;
}

namespace quarnel_app::spell::usable {

using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The spell's cost in its own power units for this player, after the cost modifiers; never below 0.
uint32_t power_cost(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers);
// The same for a caster of that level and those base values (a pet's spells cost by its own), the
// per-level cost counted from `from_level`: the player's cost counts from the spell's base level.
uint32_t power_cost_at(const SpellDisplay& spell, int64_t level, int64_t from_level, uint32_t base_mana,
                       uint32_t base_health, const mods::SpellModifiers& modifiers);
// The player holds at least the cost (health for a negative power type); an unknown amount is 0.
bool can_afford(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers);

// An item's store by GUID, null when the item is not known.
using StoreOf = std::function<const ObjectFields*(uint64_t guid)>;

// The equipped-item requirement from the held templates only; missing data (an unknown item, a
// template not cached yet) never refuses. The slot a disarm takes away does not count as equipped.
bool equipped_item_fits_cached(const SpellDisplay& spell, const ObjectFields& player, const StoreOf& store_of,
                               const items::Items& items);
// The same, asking the item query cache once for a template it does not hold (and fitting meanwhile).
bool equipped_item_fits(const SpellDisplay& spell, const ObjectFields& player, const StoreOf& store_of,
                        const items::Items& items, quarnel_app::net::NetCommands* commands);

// What the usability answer is decided on besides the spell. The target's relation to the player
// comes in already ranked: its reaction rung and whether the player may attack it.
struct UsableInputs {
    const ObjectFields* player = nullptr;
    // Item template id → how many the player carries.
    const std::unordered_map<uint32_t, uint32_t>* carried = nullptr;
    const ObjectFields* target = nullptr;
    std::optional<uint8_t> target_reaction;
    bool target_attackable = false;
    // The player's form counts as a stance (its shapeshift-form flags have 0x1).
    bool form_is_stance = false;
    const cooldowns::Cooldowns* cooldowns = nullptr;
    const mods::SpellModifiers* modifiers = nullptr;
    StoreOf store_of;
    quarnel_app::net::NetCommands* commands = nullptr;
};

// (usable, short of power): the second is true only when power alone is missing.
using Usability = std::pair<bool, bool>;

Usability spell_usable(uint32_t spell_id, const SpellDisplay& spell, const UsableInputs& inputs,
                       const items::Items& items);
// An item's use: without a use-spell slot usable; held cooldowns of the spell on this item or of its
// category refuse; otherwise the slot's spell decides (a spell missing from the catalog: not usable).
Usability item_usable(uint32_t item_entry, const quarnel_protocol::messages::items::ItemUseSpell* slot,
                      bool usable_at_all, const UsableInputs& inputs,
                      const quarnel_formats::spells::SpellCatalog* catalog, const items::Items& items);

}  // namespace quarnel_app::spell::usable
