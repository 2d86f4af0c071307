// The game side of the loot window as far as the rest of the client needs it today: which object's
// loot is open and with what, the object the player asked to loot, and whether the player kneels
// over it. The loot window's own code (its server events, feed and drain) keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ecs/label.hpp"
#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::ui_loot {

// The open loot window; closed while `looted` is none.
struct LootState {
    std::optional<uint64_t> looted;
    std::vector<quarnel_protocol::messages::loot::LootItem> items;

    [[nodiscard]] bool open_on(uint64_t guid) const { return looted == guid; }
    void close() { *this = LootState{}; }
};

// The object the player asked to loot and whose window is expected or open.
struct LootLatch {
    std::optional<uint64_t> guid;
};

// True while the player should kneel over the loot.
struct LootKneel {
    bool kneel = false;
};

// The system that keeps LootKneel up to date; the animation chain runs after it. Declared for the
// process: the loot window that registers it is not part of every application.
inline const engine::Label kResolveLootKneel = engine::declare_set("quarnel_app::ui_loot::resolve_loot_kneel");

}  // namespace quarnel_app::ui_loot
