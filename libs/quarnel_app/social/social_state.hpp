// The social panels' state as other modules read it: the ignore list of GUIDs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quarnel_app::social {

struct SocialState {
    std::vector<uint64_t> ignored;

    [[nodiscard]] bool is_ignored(uint64_t guid) const { return std::ranges::find(ignored, guid) != ignored.end(); }
};

}  // namespace quarnel_app::social
