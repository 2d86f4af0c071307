// The session handlers of the world's own state: reputations, the own mover's teleports and
// knock-backs, client control, and the far teleport that prunes the replicated world.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::net {

// The faction standings by reputation list id (at most 64 entries).
struct Reputations {
    struct Entry {
        uint8_t flags = 0;  // 0x01 visible, 0x04 hidden
        int32_t standing = 0;
    };
    std::vector<Entry> entries;
};

inline constexpr uint32_t kReputationSlots = 64;

// A standing delta the server sent, with every standing as it was before the delta was applied: the
// chat feed writes the player's lines from it (compared with `before`) and the quest givers ask their
// statuses again, since what a giver offers depends on standings.
struct StandingsChanged {
    std::vector<quarnel_protocol::messages::FactionStanding> updates;
    Reputations before;
};

}  // namespace quarnel_app::net

namespace quarnel_app::net::session {

// The slot when it lies inside the faction list; nothing (with a warning naming the source) past it.
std::optional<uint32_t> reputation_slot(uint32_t slot, std::string_view source);

void register_world_handlers(engine::App& app);

}  // namespace quarnel_app::net::session
