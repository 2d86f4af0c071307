// Keeps the trainer window's service states current between lists: what the player knows, their
// level and skills, and their pet decide whether a service is available, unavailable or used.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::net {
struct FieldChanged;
}

namespace quarnel_app::ui_trainer::reeval {

using quarnel_protocol::messages::gossip::TrainerSpell;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

struct SkillSlot {
    uint32_t line = 0;
    uint32_t step = 0;
    // The current value plus the permanent bonus (a signed 16-bit number); 0 while the value is 0.
    uint32_t effective = 0;
    bool operator==(const SkillSlot&) const = default;
};

struct PlayerView {
    bool pet_present = false;
    std::set<uint32_t> pet_known_spells;
    uint32_t pet_level = 0;
    std::vector<SkillSlot> skill_slots;  // slot order
    std::set<uint32_t> known_spells;
    uint32_t level = 0;
};

// The player's part of the view: level and the present skill slots with a skill id, from the local
// player's fields; nothing without a player.
void fill_player(PlayerView& view, const ObjectFields* player);

// The pet's part of the view: present when the pet's object is known; its spells are the spell
// entries of the pet's spellbook (ids from their low 16 bits).
void fill_pet(PlayerView& view, std::span<const uint32_t> pet_spellbook, const ObjectFields* pet);

// Whether a field change of the local player can change a service state: the level, the money, a
// skill's value and maximum, or the permanent half of a skill's bonus word.
[[nodiscard]] bool concerns_services(const net::FieldChanged& change);

// Rewrites the state byte of every listed service whose spell the catalog holds.
void re_derive_all(std::span<TrainerSpell> services, uint32_t trainer_type,
                   const quarnel_formats::spells::SpellCatalog& spells,
                   const quarnel_formats::skill_lines::SkillLineCatalog& lines, const PlayerView& view);

}  // namespace quarnel_app::ui_trainer::reeval
