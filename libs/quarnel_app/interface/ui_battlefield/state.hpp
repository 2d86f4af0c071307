// The battlemaster window as the game side keeps it: the battlemaster's list of instances, whether
// the window is shown and where the player stood when it was, and the group-join verdicts and
// team-mate arrivals still to be told to the player.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace quarnel_app::ui_battlefield {

// The last list of instances a battlemaster offered.
struct BattlemasterList {
    std::vector<uint32_t> instances;  // in the server's order
    uint64_t battlemaster = 0;        // 0: the list came without a battlemaster
    uint32_t map_id = 0;
    uint8_t bracket = 0;
    bool operator==(const BattlemasterList&) const = default;
};

struct Battlefield {
    std::vector<uint32_t> pending_verdicts;                  // group-join notices not yet shown
    std::vector<std::pair<uint64_t, bool>> pending_arrivals;  // (team-mate, joined) waiting for a name
    std::optional<BattlemasterList> list;
    glm::vec3 opened_at{0.0f};  // where the player stood when the window was shown
    bool window_open = false;   // "BATTLEFIELDS_SHOW" fired, "BATTLEFIELDS_CLOSED" not yet
    bool show_pending = false;  // a list arrived: the next feed shows the window
    bool list_changed = false;  // the next feed pushes the list view
    bool close_owed = false;    // closed from outside the feed: the next feed fires "BATTLEFIELDS_CLOSED"

    // The window closes on the client; the list stays for joins until the next list or world entry.
    void close() {
        if (!window_open) return;
        window_open = false;
        close_owed = true;
    }
};

}  // namespace quarnel_app::ui_battlefield
