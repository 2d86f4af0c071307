// The blob trace: every two seconds of engine time, one line per merged blob (and per placement
// whose uid is in the filter) with its centre, extents and visibility, to standard error.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace quarnel_world::placements {

// QUARNEL_BLOB_VIS present; read once.
bool blob_vis_enabled();
// Comma-separated decimal uids, each trimmed; a leading "+" is accepted, unreadable items skipped.
std::vector<uint32_t> parse_uid_filter(std::string_view text);

struct BlobVisClock {
    double last = 0;
};
// Returns the lines written this frame (empty inside the two-second gap).
std::vector<std::string> log_blob_vis(engine::World& w);

}  // namespace quarnel_world::placements
