// The player's party or raid as the server last described it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "quarnel_protocol/messages/group.hpp"

namespace quarnel_app::ui_party {

struct GroupState {
    // The members of the last group list in server order, the player not among them; each member's
    // `flags` byte carries its sub-group in bits 0-6.
    std::vector<quarnel_protocol::messages::group::GroupMemberEntry> roster;
    uint8_t group_type = 0;  // 0 party, 1 raid
    uint8_t own_flags = 0;   // the player's sub-group in bits 0-6, bit 7 raid assistant
    // The unit each raid target icon (0–7) marks; 0 where the icon is not set.
    std::array<uint64_t, 8> raid_targets{};
};

}  // namespace quarnel_app::ui_party
