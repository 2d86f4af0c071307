// The player's party or raid as the server last described it.
#pragma once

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
};

}  // namespace quarnel_app::ui_party
