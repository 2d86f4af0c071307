// Whether a spell could be cast now, without sending anything: what it costs, whether the player
// can pay it, and whether the weapon it asks for is equipped. The cast ladder and the action-bar
// greying read these answers.
#pragma once

#include <cstdint>
#include <functional>

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::spell::mods {
class SpellModifiers;
}

namespace quarnel_app::spell::usable {

using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The spell's cost in its own power units for this player, after the cost modifiers; never below 0.
uint32_t power_cost(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers);
// The player holds at least the cost (health for a negative power type); an unknown amount is 0.
bool can_afford(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers);

// An item's store by GUID, null when the item is not known.
using StoreOf = std::function<const ObjectFields*(uint64_t guid)>;

// The equipped-item requirement from the held templates only; missing data (an unknown item, a
// template not cached yet) never refuses. `disarmed` is the slot a disarm takes away, if any.
bool equipped_item_fits_cached(const SpellDisplay& spell, const ObjectFields& player, const StoreOf& store_of,
                               const items::Items& items, int disarmed = -1);

}  // namespace quarnel_app::spell::usable
