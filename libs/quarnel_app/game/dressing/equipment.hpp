// Equipment resolution: the update fields of players, creatures and corpses turned, only where
// something changed, into what the drawing and animation code works from: the worn set
// (`Equipment`), the eight held slots (`HeldItems` with `HandGrip`), what each hand holds
// (`Wielded`), and the bookkeeping of the disarm, the last inputs and what was dressed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/items/changes.hpp"

namespace quarnel_app::dressing {

// The attachment a hand item hangs on, or none when it does not show.
// hand: 0 main, 1 off, 2 ranged; state: the hand's sheath state (1 melee drawn, 2 ranged drawn).
std::optional<uint16_t> hand_attachment(uint8_t hand, uint8_t state, uint8_t sheath_type, uint32_t inventory_type);

// 0 when absent, then ×31 + each present later index, wrapping.
int32_t enchant_hash(const std::array<std::optional<uint32_t>, 7>& enchantments);

// What the resolution remembers between runs: the item template and guild identity revisions it
// last saw (none while their resource is missing), whether the tabard design existed, the reader of
// item moves, and the corpses' own guild revision.
struct ResolveRevisions {
    bool ran = false;
    std::optional<uint64_t> items;
    std::optional<uint64_t> guilds;
    bool tabard = false;
    items::ItemChanges item_changes;
    bool corpses_ran = false;
    std::optional<uint64_t> corpse_guilds;
};

void resolve_equipment(engine::World& world);
void resolve_corpse_equipment(engine::World& world);

}  // namespace quarnel_app::dressing
