// The world cursor: which action the cursor offers over what is under the mouse, and whether the
// hovered unit may be attacked at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel_app::target {

enum class CursorKind : uint8_t {
    Point = 0,
    Attack = 1,
    Speak = 2,
    Pickup = 3,
    LootAll = 4,
    Interact = 5,
    Buy = 6,
    Inspect = 7,
    Trainer = 8,
    Taxi = 9,
    Skin = 10,
    Repair = 11,
    Mail = 12,
    Mine = 13,
    GatherHerbs = 14,
    PickLock = 15,
    Cast = 16,
};

// The kind's texture stem, which is also its debug name ("Point", "LootAll" ...).
std::string_view kind_stem(CursorKind kind);

struct WorldCursor {
    bool unable = false;  // out of reach or refused: the cursor shows its "Unable" variant
    CursorKind kind = CursorKind::Point;
    bool operator==(const WorldCursor&) const = default;

    // The cursor texture stem: "Unable" + the kind's stem when unable, except that an unable Point
    // is plain "Point".
    [[nodiscard]] std::string stem() const;
};

// The hovered unit is one the player may attack, whether or not the player can swing now.
struct AttackFork {
    bool value = false;
    bool operator==(const AttackFork&) const = default;
};

}  // namespace quarnel_app::target
