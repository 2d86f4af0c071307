// Honour and PvP: the player's and the inspected unit's honour statistics, and the flag toggles for the game side.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_ui::script::pvp {

// The player's honour snapshot, as the game side fills it.
struct HonorStats {
    uint16_t session_hk = 0;
    uint16_t session_dk = 0;
    uint16_t yesterday_hk = 0;
    uint16_t yesterday_dk = 0;
    uint32_t yesterday_contribution = 0;
    uint16_t this_week_hk = 0;
    uint32_t this_week_contribution = 0;
    uint16_t last_week_hk = 0;
    uint16_t last_week_dk = 0;
    uint32_t last_week_contribution = 0;
    uint32_t last_week_rank = 0;
    uint32_t lifetime_hk = 0;
    uint32_t lifetime_dk = 0;
    uint8_t lifetime_highest_rank = 0;
    uint8_t rank_bar = 0;  // progress toward the next rank, 0-255

    bool operator==(const HonorStats&) const = default;
};

// The inspected player's honour data.
struct InspectHonorStats {
    uint16_t today_hk = 0;
    uint16_t today_dk = 0;
    uint16_t yesterday_hk = 0;
    uint32_t yesterday_honor = 0;
    uint16_t this_week_hk = 0;
    uint32_t this_week_honor = 0;
    uint16_t last_week_hk = 0;
    uint32_t last_week_honor = 0;
    uint32_t last_week_standing = 0;
    uint32_t lifetime_hk = 0;
    uint32_t lifetime_dk = 0;
    uint8_t lifetime_highest_rank = 0;
    uint8_t rank_bar = 0;  // 0-255

    bool operator==(const InspectHonorStats&) const = default;
};

// The module's part of the model.
struct PvpState {
    std::optional<HonorStats> honor;
    std::optional<InspectHonorStats> inspect_honor;
    uint32_t pvp_toggles = 0;             // TogglePVP calls since the last take
    uint32_t inspect_honor_requests = 0;  // requests since the last take
    bool inspect_honor_pending = false;   // a request is out and no answer is stored
};

}  // namespace quarnel_ui::script::pvp
