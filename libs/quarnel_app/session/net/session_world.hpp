// The session handlers of the world's own state: reputations, the own mover's teleports and
// knock-backs, client control, and the far teleport that prunes the replicated world.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/fwd.hpp"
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

// What the floors above the session do with a standing delta, called by the session's handler in its
// own turn so that the delta's chat lines stand among the frame's other chat lines in the order the
// server sent them. The owner of each part installs it when its plug-in is built (the chat log its
// lines, the quest dialog its refresh); a part nobody installed does nothing.
struct StandingsSeam {
    // Writes the chat lines of the changes, compared with the standings as they were before the delta.
    using Lines = void (*)(engine::World& world, std::span<const quarnel_protocol::messages::FactionStanding> updates,
                           const Reputations& before);
    // Called once the delta is stored: what depends on standings is worth asking again.
    using Stored = void (*)(engine::World& world);
    Lines lines = nullptr;
    Stored stored = nullptr;
};

}  // namespace quarnel_app::net

namespace quarnel_app::net::session {

// The slot when it lies inside the faction list; nothing (with a warning naming the source) past it.
std::optional<uint32_t> reputation_slot(uint32_t slot, std::string_view source);

void register_world_handlers(engine::App& app);

}  // namespace quarnel_app::net::session
