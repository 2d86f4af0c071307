// The spell waiting for its target as the hover code sees it: whether the player may pick himself,
// and the corpse and unit picks it admits. Only these facts exist so far; while nothing publishes
// a waiting spell every pick stays inactive and hovering follows its ordinary rules.
#pragma once

#include <cstdint>

namespace quarnel_app::spell::targeting {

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
