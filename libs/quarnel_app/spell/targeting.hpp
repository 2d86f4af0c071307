// The spell waiting for its target, and what the hover code sees of it: whether the player may pick himself,
// and the corpse and unit picks it admits. Only these facts exist so far; while nothing publishes
// a waiting spell every pick stays inactive and hovering follows its ordinary rules.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/spell/cast_send.hpp"

namespace quarnel_app::spell::targeting {

// The spell waiting for the player to pick its target, with the item whose use it is. Least form:
// the waiting state the cast ladder arms and clears; the cursor and the commits read it later.
struct SpellTargeting {
    bool active = false;
    std::optional<cast_send::ItemCast> item;
    uint32_t spell_id = 0;
    uint16_t mask = 0;  // the accepted-target mask

    [[nodiscard]] bool waiting() const { return active; }
    void arm(const std::optional<cast_send::ItemCast>& use, uint32_t spell, uint16_t accepted) {
        active = true;
        item = use;
        spell_id = spell;
        mask = accepted;
    }
    void clear() { *this = SpellTargeting{}; }
};

// A waiting spell may target the player himself.
struct PicksSelf {
    bool value = false;
    bool operator==(const PicksSelf&) const = default;
};

// A waiting spell wants a corpse; `mask` is its accepted-target mask.
struct CorpsePick {
    bool active = false;
    uint16_t mask = 0;
    bool operator==(const CorpsePick&) const = default;
};

// A waiting spell wants a unit; `mask` is the hover filter built from its accepted-target mask
// (0x08 | 0x10 units, 0x10000 party, 0x20000 friendly, 0x40000 hostile, 0x100000 living,
// 0x200000 dead).
struct UnitPick {
    bool active = false;
    uint32_t mask = 0;
    bool operator==(const UnitPick&) const = default;
};

}  // namespace quarnel_app::spell::targeting
