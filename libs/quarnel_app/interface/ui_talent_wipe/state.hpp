// A trainer's pending offer to reset the player's talents for a price, and its place among the NPC
// windows: walking away from the trainer drops the offer without telling the server.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/ui_session/session.hpp"

namespace quarnel_app::ui_talent_wipe {

struct TalentWipeState {
    std::optional<uint64_t> trainer;  // the trainer whose offer is pending
    uint32_t cost = 0;                // in copper
    bool pending = false;             // a new offer the interface has not been told of
    bool operator==(const TalentWipeState&) const = default;
};

}  // namespace quarnel_app::ui_talent_wipe

namespace quarnel_app::ui_session {

template <>
struct NpcSession<ui_talent_wipe::TalentWipeState> {
    static std::optional<uint64_t> npc(const ui_talent_wipe::TalentWipeState& s) { return s.trainer; }
    static void close(ui_talent_wipe::TalentWipeState& s) { s = ui_talent_wipe::TalentWipeState{}; }
};

}  // namespace quarnel_app::ui_session
