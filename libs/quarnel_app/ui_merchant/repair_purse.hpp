// The local check before a repair goes out: whether the player can pay what it costs at the open
// vendor. Until the repair-cost tables are read, every repair costs nothing here, so the purse lets
// each one through and the server decides; a refusal would show its own interface line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/net/types.hpp"

namespace quarnel_app {
class UiScript;
}

namespace quarnel_app::ui_merchant {

struct RepairPurse {
    engine::World* world;

    // True when the repair of `items` at `vendor` must not be sent, after the refusal was shown.
    [[nodiscard]] bool refuses(UiScript& host, std::optional<uint64_t> vendor, const net::ObjectFields& player,
                               std::span<const uint64_t> items) const;
};

}  // namespace quarnel_app::ui_merchant
